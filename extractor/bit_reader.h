// The bit reader that both decoders share: bits come from the low end of each
// compressed byte first, and earlier bits form the low end of the value.
#pragma once
#include <stdint.h>
#include "extractor/archive_input.h"

struct BitReader {
    uint8_t bitBuffer;       // unread bits of the current byte, next bit in bit 0
    uint8_t bitsAvailable;   // unread bits in bitBuffer
    uint16_t lastInputByte;  // byte most recently fetched, 0xFFFF once the data is spent
    bool bitReaderFresh;     // the member's first byte has not been fetched yet
};

extern BitReader bitReader;

// The next `width` bits (1 to 16), or 0xFFFF when fewer than that remain.
//
// A new byte is fetched as soon as the current one is used up, so the code
// that takes the very last bits of the data is still returned whole, only
// the call after it gets 0xFFFF, and no byte is fetched before its bits are
// wanted: the decoders' end, and where the next header is read, depend on
// exactly that. Between calls 1 to 8 unread bits wait in bitBuffer. Inline,
// with the state in locals, since the decoders call it for every code.
inline uint16_t ReadBits(uint8_t width) {
    if (bitReader.bitReaderFresh) {
        bitReader.lastInputByte = ReadCompressedByte();
        if (bitReader.lastInputByte == 0xFFFF) return 0xFFFF;
        bitReader.bitBuffer = static_cast<uint8_t>(bitReader.lastInputByte);
        bitReader.bitsAvailable = 8;
        bitReader.bitReaderFresh = false;
    }
    if (bitReader.lastInputByte == 0xFFFF) return 0xFFFF;
    uint32_t bits = bitReader.bitBuffer;
    uint8_t available = bitReader.bitsAvailable;
    while (available < width) {
        uint16_t next = ReadCompressedByte();
        bitReader.lastInputByte = next;
        if (next == 0xFFFF) return 0xFFFF;
        bits |= static_cast<uint32_t>(next) << available;
        available = static_cast<uint8_t>(available + 8);
    }
    uint16_t value = static_cast<uint16_t>(bits & ((1u << width) - 1));
    bits >>= width;
    available = static_cast<uint8_t>(available - width);
    if (available == 0) {
        uint16_t next = ReadCompressedByte();
        bitReader.lastInputByte = next;
        bits = next;
        available = next == 0xFFFF ? 0 : 8;
    }
    bitReader.bitBuffer = static_cast<uint8_t>(bits);
    bitReader.bitsAvailable = available;
    return value;
}
