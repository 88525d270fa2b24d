// Lines of text put together for a result file: CountedStrings (text and
// numbers appended with their own operations), written through a DOS handle
// with CR LF.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "platform/files.h"

void AppendHex(CountedString& line, uint32_t value, uint8_t digits);
// Writes the line and CR LF, then clears it; 0 or the DOS error.
uint16_t WriteLine(FileHandle handle, CountedString& line);
