// Bits go out least significant first: the first bit written lands in bit 0
// of the first byte, and a value's low bits come before its high bits. That
// is the order in which the extractor's bit reader takes them back.
#pragma once
#include <stdint.h>
#include <vector>

struct BitPacker {
    std::vector<uint8_t> bytes;
    uint32_t pendingBits = 0;   // bits not yet moved to bytes, next one in bit 0
    uint8_t pendingCount = 0;   // 0 to 7 between calls
    uint64_t bitsWritten = 0;
};

// Appends the low `width` bits of value (width 0 to 24).
inline void PutBits(BitPacker& writer, uint32_t value, uint8_t width) {
    writer.pendingBits |= (value & ((1u << width) - 1)) << writer.pendingCount;
    writer.pendingCount += width;
    writer.bitsWritten += width;
    while (writer.pendingCount >= 8) {
        writer.bytes.push_back(static_cast<uint8_t>(writer.pendingBits));
        writer.pendingBits >>= 8;
        writer.pendingCount -= 8;
    }
}

// Pads the last byte with zero bits. The readers ignore bits left over at
// the end of a member's data, so the padding carries no meaning.
inline std::vector<uint8_t> FinishBits(BitPacker& writer) {
    if (writer.pendingCount > 0) {
        writer.bytes.push_back(static_cast<uint8_t>(writer.pendingBits));
        writer.pendingBits = 0;
        writer.pendingCount = 0;
    }
    return std::move(writer.bytes);
}
