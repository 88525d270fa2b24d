#include "install/command_line_safety.h"

#include <stdint.h>

const char UnsafeCommandCharacters[] = "<>|*?/+,;=\"";

bool IsSafeCommandWord(const CountedString& word) {
    for (uint16_t i = 0; i < word.length; ++i) {
        uint8_t c = static_cast<uint8_t>(word.text[i]);
        if (c <= ' ' || c == 127) return false;
        for (const char* u = UnsafeCommandCharacters; *u; ++u)
            if (c == static_cast<uint8_t>(*u)) return false;
    }
    return true;
}
