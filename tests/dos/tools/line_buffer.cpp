#include "tests/dos/tools/line_buffer.h"

enum : uint16_t { DiskFull = 101 };  // a write that could not write every byte

void AppendHex(CountedString& line, uint32_t value, uint8_t digits) {
    static const char Hex[] = "0123456789ABCDEF";
    while (digits > 0) {
        --digits;
        AppendChar(line, Hex[(value >> (digits * 4)) & 0xF]);
    }
}

uint16_t WriteLine(FileHandle handle, CountedString& line) {
    Truncate(line, MaxStringLength - 2);  // room for the line end
    AppendText(line, "\r\n");
    uint16_t count = line.length;
    uint16_t done;
    uint16_t error = WriteFile(handle, NearToFar(line.text), count, done);
    Clear(line);
    if (error == 0 && done != count) error = DiskFull;
    return error;
}
