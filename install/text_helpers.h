// Small pure operations on texts that the installer's screens and paths are
// built with. None of them touches the screen or the disk; every result keeps
// at most 255 characters.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

enum : uint8_t { DotCharacter = 250 };  // the middle dot of code page 437: field filler, bullets

// The text centred in `width` columns with spaces, the odd column going to
// the right; a text longer than 79 characters keeps its first 79.
CountedString CentreText(const CountedString& text, uint8_t width);
// Cut to `width` characters; with pad, filled with spaces up to `width`.
CountedString FitText(const CountedString& text, int16_t width, bool pad);
// The same with the dot character as filler.
CountedString FitTextDotted(const CountedString& text, int16_t width, bool pad);
CountedString StripTrailingBackslash(const CountedString& path);
// "a" to "z" only; codes 128 to 255 stay as they are.
CountedString UpperCaseText(const CountedString& text);
// Decimal digits, "-" first when negative, right-aligned with spaces to at
// least `width` characters.
CountedString NumberToText(int16_t value, int16_t width);
