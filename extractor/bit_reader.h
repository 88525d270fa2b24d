// The bit reader that both decoders share: bits come from the low end of each
// compressed byte first, and earlier bits form the low end of the value.
#pragma once
#include <stdint.h>

struct BitReader {
    uint8_t bitBuffer;       // unread bits of the current byte, next bit in bit 0
    uint8_t bitsAvailable;   // unread bits in bitBuffer
    uint16_t lastInputByte;  // byte most recently fetched, 0xFFFF once the data is spent
    bool bitReaderFresh;     // the member's first byte has not been fetched yet
};

extern BitReader bitReader;

// The next `width` bits (1 to 16), or 0xFFFF when fewer than that remain.
uint16_t ReadBits(uint8_t width);
