// The line editor: one line of text edited in place inside the coloured
// field, starting from a default. Overwrite mode with an Insert key, the
// cursor keys Left, Right, Home and End, Backspace, Escape (gives up and
// returns the default) and Enter (accepts); it beeps at its limits.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

struct EditResult {
    CountedString text;  // the default itself after Escape
    uint8_t key;         // 13 (Enter) or 27 (Escape)
};

// The cursor must stand where the field is to begin. `width` is the field's
// width as drawn; characters are accepted up to position 75 whatever it is,
// and Insert works up to 80 characters. With newlineAfter the line is ended
// afterwards.
EditResult EditLine(const CountedString& text, uint8_t width, bool newlineAfter);
