// CountedString: the text type of both programs. One length byte, then up to
// 255 characters of code page 437 text. Positions are 1-based. Every operation
// keeps a zero byte right after the last character, so text can be handed to
// DOS (or to the host's C library) as it stands. Results that would grow past
// 255 characters keep their first 255.
#pragma once
#include <stdint.h>

enum : uint16_t { MaxStringLength = 255 };

struct CountedString {
    uint8_t length;
    char text[MaxStringLength + 1];  // text[length] is always 0
};

// Position 1 is text[0]; positions outside 1..length read as 0.
char CharAt(const CountedString& s, uint16_t position);
char LastChar(const CountedString& s);  // 0 for the empty string

void Clear(CountedString& s);
void Assign(CountedString& s, const char* zeroTerminated);
void AssignBytes(CountedString& s, const char* bytes, uint16_t count);
void Append(CountedString& s, const CountedString& tail);
void AppendText(CountedString& s, const char* zeroTerminated);
void AppendChar(CountedString& s, char c);
void AppendDecimal(CountedString& s, uint32_t value);

// The part of s that starts at position and holds at most count characters.
void CopyPart(CountedString& result, const CountedString& s, uint16_t position, uint16_t count);
// Removes count characters starting at position (nothing outside the text).
void DeletePart(CountedString& s, uint16_t position, uint16_t count);
// Keeps the first count characters.
void Truncate(CountedString& s, uint16_t count);
// Position of the first c in s, 0 when there is none.
uint16_t FindChar(const CountedString& s, char c);
// Position of the last c in s, 0 when there is none.
uint16_t FindLastChar(const CountedString& s, char c);

bool Equal(const CountedString& a, const CountedString& b);
bool EqualText(const CountedString& a, const char* zeroTerminated);

char UpperCaseChar(char c);  // a..z only; everything else unchanged
void UpperCase(CountedString& s);

// A CountedString from a zero-terminated constant.
inline CountedString MakeText(const char* zeroTerminated) {
    CountedString s;
    Assign(s, zeroTerminated);
    return s;
}

// The blanks that separate words in a command line, an environment value or
// typed text: the space and the tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
