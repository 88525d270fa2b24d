// Reading the host's cell screen back in tests: characters and attributes.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"

// `count` characters of screen row `row` from `column` on (0-based).
inline std::string CellText(uint8_t column, uint8_t row, uint8_t count) {
    std::string text;
    for (uint8_t i = 0; i < count; ++i) text += static_cast<char>(ScreenGetCell(static_cast<uint8_t>(column + i), row) & 0xFF);
    return text;
}

inline uint8_t CellAttribute(uint8_t column, uint8_t row) { return static_cast<uint8_t>(ScreenGetCell(column, row) >> 8); }

// Runs of text and attribute, as a screen row is expected to hold them.
using CellRuns = std::vector<std::pair<std::string, uint8_t>>;

// The cells from (column, row) on, as runs of one attribute each, for as
// many cells as `expected` covers.
inline CellRuns ReadRuns(uint8_t column, uint8_t row, const CellRuns& expected) {
    size_t count = 0;
    for (const auto& run : expected) count += run.first.size();
    CellRuns runs;
    for (size_t i = 0; i < count; ++i) {
        uint16_t cell = ScreenGetCell(static_cast<uint8_t>(column + i), row);
        char character = static_cast<char>(cell & 0xFF);
        uint8_t attribute = static_cast<uint8_t>(cell >> 8);
        if (runs.empty() || runs.back().second != attribute) runs.push_back({"", attribute});
        runs.back().first += character;
    }
    return runs;
}
