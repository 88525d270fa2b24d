#include "common/shown_name.h"

namespace {

// Characters that reorder the text around them (the embedding, override
// and isolate marks, and the direction marks): they can make a name read
// as another one ("txt.exe" shown as "exe.txt").
bool TurnsDirection(uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

uint8_t PrintableCharBytes(const uint8_t* text, size_t left) {
    uint8_t first = text[0];
    if (first >= 0x20 && first < 0x7F) return 1;
    // The C0 controls, DEL, a continuation byte on its own, the lead bytes
    // of overlong forms (C0, C1) and of nothing (F5 to FF).
    if (first < 0xC2 || first > 0xF4) return 0;
    uint8_t length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    if (left < length) return 0;
    uint32_t code = first & (0x7F >> length);
    for (uint8_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (text[i] & 0x3F);
    }
    static const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    // U+0080 to U+009F are the C1 controls: U+009B is an escape sequence's
    // start to some terminals.
    if (code < 0xA0 || TurnsDirection(code)) return 0;
    return length;
}

void EscapeByte(uint8_t byte, char* shown) {
    static const char Digits[] = "0123456789ABCDEF";
    shown[0] = '\\';
    shown[1] = 'x';
    shown[2] = Digits[byte >> 4];
    shown[3] = Digits[byte & 0x0F];
    shown[4] = 0;
}

std::string ShownName(const char* name, size_t length) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name);
    std::string shown;
    for (size_t i = 0; i < length;) {
        uint8_t printable = PrintableCharBytes(bytes + i, length - i);
        if (printable > 0) {
            shown.append(name + i, printable);
            i += printable;
        } else {
            char escaped[ShownByteLength + 1];
            EscapeByte(bytes[i++], escaped);
            shown += escaped;
        }
    }
    return shown;
}
