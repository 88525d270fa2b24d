#include "common/counted_string.h"

char CharAt(const CountedString& s, uint16_t position) {
    if (position < 1 || position > s.length) return 0;
    return s.text[position - 1];
}

char LastChar(const CountedString& s) { return s.length ? s.text[s.length - 1] : 0; }

void Clear(CountedString& s) {
    s.length = 0;
    s.text[0] = 0;
}

void AssignBytes(CountedString& s, const char* bytes, uint16_t count) {
    if (count > MaxStringLength) count = MaxStringLength;
    for (uint16_t i = 0; i < count; ++i) s.text[i] = bytes[i];
    s.length = static_cast<uint8_t>(count);
    s.text[count] = 0;
}

void Assign(CountedString& s, const char* zeroTerminated) {
    Clear(s);
    AppendText(s, zeroTerminated);
}

void AppendChar(CountedString& s, char c) {
    if (s.length == MaxStringLength) return;
    s.text[s.length++] = c;
    s.text[s.length] = 0;
}

void Append(CountedString& s, const CountedString& tail) {
    for (uint16_t i = 0; i < tail.length && s.length < MaxStringLength; ++i) s.text[s.length++] = tail.text[i];
    s.text[s.length] = 0;
}

void AppendText(CountedString& s, const char* zeroTerminated) {
    while (*zeroTerminated && s.length < MaxStringLength) s.text[s.length++] = *zeroTerminated++;
    s.text[s.length] = 0;
}

void AppendDecimal(CountedString& s, uint32_t value) {
    char digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) AppendChar(s, digits[--count]);
}

void CopyPart(CountedString& result, const CountedString& s, uint16_t position, uint16_t count) {
    Clear(result);
    if (position < 1) position = 1;
    for (uint16_t p = position; p <= s.length && count > 0; ++p, --count) AppendChar(result, s.text[p - 1]);
}

void DeletePart(CountedString& s, uint16_t position, uint16_t count) {
    if (position < 1 || position > s.length || count == 0) return;
    uint16_t available = s.length - position + 1;
    if (count > available) count = available;
    for (uint16_t p = position + count; p <= s.length; ++p) s.text[p - 1 - count] = s.text[p - 1];
    s.length = static_cast<uint8_t>(s.length - count);
    s.text[s.length] = 0;
}

void Truncate(CountedString& s, uint16_t count) {
    if (count < s.length) {
        s.length = static_cast<uint8_t>(count);
        s.text[count] = 0;
    }
}

uint16_t FindChar(const CountedString& s, char c) {
    for (uint16_t i = 0; i < s.length; ++i)
        if (s.text[i] == c) return i + 1;
    return 0;
}

uint16_t FindLastChar(const CountedString& s, char c) {
    for (uint16_t i = s.length; i > 0; --i)
        if (s.text[i - 1] == c) return i;
    return 0;
}

bool Equal(const CountedString& a, const CountedString& b) {
    if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i)
        if (a.text[i] != b.text[i]) return false;
    return true;
}

bool EqualText(const CountedString& a, const char* zeroTerminated) {
    uint16_t i = 0;
    for (; i < a.length; ++i)
        if (zeroTerminated[i] == 0 || zeroTerminated[i] != a.text[i]) return false;  // the text may hold zero bytes
    return zeroTerminated[i] == 0;
}

char UpperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void UpperCase(CountedString& s) {
    for (uint16_t i = 0; i < s.length; ++i) s.text[i] = UpperCaseChar(s.text[i]);
}
