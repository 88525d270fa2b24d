// The shrunk method 1: LZW codes of 9 to 13 bits over a table of 8192
// codes, of which 0 to 255 are the bytes, 256 the control code and 257 on
// the strings assigned as the data goes. The control code is followed by
// a subcode: 1 makes the codes one bit wider, 2 frees every code that has
// no child (a partial clear). The extractor and the archive writer both
// read the format from here.
#pragma once
#include <stdint.h>

enum : uint16_t {
    ShrinkTableSize = 8192,
    ShrinkControlCode = 256,
    ShrinkWiden = 1,
    ShrinkPartialClear = 2,
    FirstAssignedCode = 257,
    LastAssignedCode = ShrinkTableSize - 1,
    ShrinkMinWidth = 9,
    ShrinkMaxWidth = 13,
};
