#include "extractor/bit_reader.h"

#include "extractor/archive_input.h"

BitReader bitReader;

static const uint8_t BitMask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

uint16_t ReadBits(uint8_t width) {
    if (bitReader.bitReaderFresh) {
        bitReader.lastInputByte = ReadCompressedByte();
        if (bitReader.lastInputByte == 0xFFFF) return 0xFFFF;
        bitReader.bitBuffer = static_cast<uint8_t>(bitReader.lastInputByte);
        bitReader.bitsAvailable = 8;
        bitReader.bitReaderFresh = false;
    }
    uint8_t wanted = width;
    uint16_t value = 0;
    while (wanted > 0 && bitReader.lastInputByte != 0xFFFF) {
        uint8_t take = wanted < bitReader.bitsAvailable ? wanted : bitReader.bitsAvailable;
        value = static_cast<uint16_t>(value | ((bitReader.bitBuffer & BitMask[take]) << (width - wanted)));
        bitReader.bitBuffer = static_cast<uint8_t>(bitReader.bitBuffer >> take);
        wanted = static_cast<uint8_t>(wanted - take);
        bitReader.bitsAvailable = static_cast<uint8_t>(bitReader.bitsAvailable - take);
        if (bitReader.bitsAvailable == 0) {
            // Fetch at once, so that the code using the very last bits is
            // still returned whole and only the call after it gets 0xFFFF.
            bitReader.lastInputByte = ReadCompressedByte();
            if (bitReader.lastInputByte == 0xFFFF) break;
            bitReader.bitBuffer = static_cast<uint8_t>(bitReader.lastInputByte);
            bitReader.bitsAvailable = 8;
        }
    }
    return wanted == 0 ? value : 0xFFFF;
}
