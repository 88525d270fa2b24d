#include "install/text_helpers.h"

namespace {

enum : uint8_t { CentredTextLimit = 79 };

CountedString Fit(const CountedString& text, int16_t width, bool pad, char filler) {
    CountedString result = text;
    if (result.length > width) {
        Truncate(result, width < 0 ? 0 : static_cast<uint16_t>(width));
    } else if (pad) {
        while (result.length < width && result.length < MaxStringLength) AppendChar(result, filler);
    }
    return result;
}

void AppendSpaces(CountedString& s, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) AppendChar(s, ' ');
}

}  // namespace

CountedString CentreText(const CountedString& text, uint8_t width) {
    uint16_t left = 0, right = 0;
    if (text.length <= width) {
        left = static_cast<uint16_t>((width - text.length) / 2);
        right = static_cast<uint16_t>((width - text.length + 1) / 2);
    }
    CountedString result;
    Clear(result);
    AppendSpaces(result, left);
    Append(result, FitText(text, CentredTextLimit, false));
    AppendSpaces(result, right);
    return result;
}

CountedString FitText(const CountedString& text, int16_t width, bool pad) { return Fit(text, width, pad, ' '); }

CountedString FitTextDotted(const CountedString& text, int16_t width, bool pad) {
    return Fit(text, width, pad, static_cast<char>(DotCharacter));
}

CountedString StripTrailingBackslash(const CountedString& path) {
    CountedString result = path;
    if (LastChar(result) == '\\') Truncate(result, result.length - 1);
    return result;
}

CountedString UpperCaseText(const CountedString& text) {
    CountedString result = text;
    UpperCase(result);
    return result;
}

CountedString NumberToText(int16_t value, int16_t width) {
    // The magnitude in 32 bits, so that -32768 has one too.
    int32_t magnitude = value < 0 ? -static_cast<int32_t>(value) : value;
    char digits[6];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint8_t length = static_cast<uint8_t>(count + (value < 0 ? 1 : 0));
    CountedString result;
    Clear(result);
    if (width > length) AppendSpaces(result, static_cast<uint16_t>(width < MaxStringLength ? width - length : MaxStringLength - length));
    if (value < 0) AppendChar(result, '-');
    while (count > 0) AppendChar(result, digits[--count]);
    return result;
}
