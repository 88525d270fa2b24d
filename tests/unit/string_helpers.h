// CountedString to and from std::string, for assertions.
#pragma once
#include <string>

#include "common/counted_string.h"

inline CountedString Make(const std::string& text) {
    CountedString s;
    AssignBytes(s, text.data(), static_cast<uint16_t>(text.size()));
    return s;
}

inline std::string Text(const CountedString& s) { return std::string(s.text, s.length); }
