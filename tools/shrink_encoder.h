// Shrinking (method 1): LZW codes of 9 to 13 bits over a table of 8192
// codes that the reader only ever clears in part. ShrinkBytes tries a few
// code widths and ways of parsing and keeps the shortest stream;
// ShrinkWithOptions runs one of them.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

struct ShrinkOptions {
    // 9 to 13: codes never grow wider; once every code of this width is in
    // use, the encoder asks for a partial clear at the next safe moment.
    uint8_t maxWidth = 13;
    // 0: always the longest string in the table. From 1 on: look one code
    // ahead, and take a shorter string when the next code then ends at
    // least this many bytes further on than it would after the longest.
    uint8_t lookaheadMargin = 0;
};

struct ShrinkStats {
    uint32_t codes = 0;  // control codes included
    uint32_t partialClears = 0;
    uint8_t finalWidth = 9;
};

std::vector<uint8_t> ShrinkWithOptions(const uint8_t* data, size_t size, const ShrinkOptions& options,
                                       ShrinkStats* stats = nullptr);
std::vector<uint8_t> ShrinkBytes(const uint8_t* data, size_t size);
