// Small helpers the stand-ins of the package's programs share: the words of
// the command tail and lines on the screen.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// The n-th blank-separated word of the command tail (1-based); empty when
// there are fewer words.
void CommandWord(uint8_t n, CountedString& word);
// A line on the console at the cursor, then a line end.
void ShowLine(const char* text);
void ShowLine(const CountedString& text);
// Waits for one key; an extended key's second code is taken too.
void WaitForKey();
