// A line of text being put together for a result file: text and numbers
// appended, then written through a DOS handle with CR LF.
#pragma once
#include <stdint.h>

#include "platform/files.h"

enum : uint16_t { LineBufferSize = 160 };

struct LineBuffer {
    char text[LineBufferSize];
    uint16_t length;
};

void ClearLine(LineBuffer& line);
void AppendText(LineBuffer& line, const char* zeroTerminated);
void AppendBytes(LineBuffer& line, const char* bytes, uint16_t count);
void AppendDecimal(LineBuffer& line, uint32_t value);
void AppendHex(LineBuffer& line, uint32_t value, uint8_t digits);
// Writes the line and CR LF, then clears it; 0 or the DOS error.
uint16_t WriteLine(FileHandle handle, LineBuffer& line);
