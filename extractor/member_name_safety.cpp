#include "extractor/member_name_safety.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "..", and "..." which some DOS versions take as two levels up.
bool ClimbsUp(const char* component, uint16_t length) {
    if (length < 2) return false;
    for (uint16_t i = 0; i < length; ++i)
        if (component[i] != '.') return false;
    return true;
}

}  // namespace

bool NameStaysInTarget(const CountedString& memberName) {
    if (memberName.length > 0 && IsSeparator(memberName.text[0])) return false;  // from the root
    if (FindChar(memberName, ':') != 0) return false;                            // a drive, "C:X" too
    uint16_t start = 0;
    for (uint16_t i = 0; i <= memberName.length; ++i) {
        if (i == memberName.length || IsSeparator(memberName.text[i])) {
            if (ClimbsUp(memberName.text + start, i - start)) return false;
            start = i + 1;
        }
    }
    return true;
}
