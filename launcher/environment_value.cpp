// GetEnvValue: a plain walk over the environment block's "NAME=value"
// strings; the first one that starts with the name and "=" wins.
#include "launcher/launcher.h"

#include "platform/environment.h"

namespace {

// Counts the name alone; the "=" added later makes the compared text up to 32 characters.
enum : uint16_t { MaxNameLength = 31 };

}  // namespace

CountedString GetEnvValue(const CountedString& name) {
    CountedString wanted;
    CopyPart(wanted, name, 1, MaxNameLength);
    // Only the wanted name is upper-cased; the block's bytes are compared as they stand.
    UpperCase(wanted);
    // With "=" in the match, PATH cannot stop at "PATHEXT=".
    AppendChar(wanted, '=');

    CountedString value;
    Clear(value);
    FarPointer block = GetEnvironmentBlock();
    uint16_t at = 0;
    while (at < MaxEnvironmentBytes && FarReadByte(block, at) != 0) {
        uint16_t matched = 0;
        while (matched < wanted.length && FarReadByte(block, static_cast<uint16_t>(at + matched)) ==
                                              static_cast<uint8_t>(wanted.text[matched]))
            ++matched;
        uint16_t end = static_cast<uint16_t>(at + matched);
        while (end < MaxEnvironmentBytes && FarReadByte(block, end) != 0) ++end;
        if (matched == wanted.length) {
            // For "TMP=C:\T" at 0, matched is 4 and end 8, so bytes 4 to 7 are copied; a longer
            // value is cut at MaxStringLength.
            for (uint16_t i = static_cast<uint16_t>(at + matched); i < end && value.length < MaxStringLength; ++i)
                AppendChar(value, static_cast<char>(FarReadByte(block, i)));
            return value;
        }
        // Steps over the terminating zero; a second zero there ends the walk.
        at = static_cast<uint16_t>(end + 1);
    }
    return value;
}
