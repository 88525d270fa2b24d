#include "tests/dos/tools/line_buffer.h"

enum : uint16_t { DiskFull = 101 };  // a write that could not write every byte

void ClearLine(LineBuffer& line) { line.length = 0; }

void AppendBytes(LineBuffer& line, const char* bytes, uint16_t count) {
    // Two bytes stay free for the line end.
    for (uint16_t i = 0; i < count && line.length < LineBufferSize - 2; ++i) line.text[line.length++] = bytes[i];
}

void AppendText(LineBuffer& line, const char* zeroTerminated) {
    uint16_t count = 0;
    while (zeroTerminated[count]) ++count;
    AppendBytes(line, zeroTerminated, count);
}

void AppendDecimal(LineBuffer& line, uint32_t value) {
    char digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) AppendBytes(line, &digits[--count], 1);
}

void AppendHex(LineBuffer& line, uint32_t value, uint8_t digits) {
    static const char Hex[] = "0123456789ABCDEF";
    while (digits > 0) {
        --digits;
        AppendBytes(line, &Hex[(value >> (digits * 4)) & 0xF], 1);
    }
}

uint16_t WriteLine(FileHandle handle, LineBuffer& line) {
    line.text[line.length++] = '\r';
    line.text[line.length++] = '\n';
    uint16_t count = line.length;
    uint16_t done;
    uint16_t error = WriteFile(handle, NearToFar(line.text), count, done);
    ClearLine(line);
    if (error == 0 && done != count) error = DiskFull;
    return error;
}
