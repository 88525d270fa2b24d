// Host side of the far-memory helpers: a far pointer is an ordinary pointer.
#pragma once
#include <stdint.h>
#include <string.h>

// Being a plain pointer, it does not wrap at 64 KiB: base plus offset simply runs on through
// memory.
typedef uint8_t* FarPointer;

inline FarPointer NullFarPointer() { return nullptr; }
inline bool IsNullFarPointer(FarPointer p) { return p == nullptr; }
// Drops const so that one pointer type serves reading and writing. A pointer made from a constant
// object must only be read through.
inline FarPointer NearToFar(const void* p) { return static_cast<FarPointer>(const_cast<void*>(p)); }

inline FarPointer FarPointerAt(FarPointer base, uint16_t offset) { return base + offset; }

inline uint8_t FarReadByte(FarPointer base, uint16_t offset) { return base[offset]; }
inline void FarWriteByte(FarPointer base, uint16_t offset, uint8_t value) { base[offset] = value; }
// Whole 16-bit accesses: the tables are laid out little-endian, as the host is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "far words are little-endian");
// Copies through memcpy because the offset may be odd, where a direct 16-bit load could be
// misaligned. The bytes 34 12 read as 0x1234.
inline uint16_t FarReadWord(FarPointer base, uint16_t offset) {
    uint16_t value;
    memcpy(&value, base + offset, sizeof value);
    return value;
}
inline void FarWriteWord(FarPointer base, uint16_t offset, uint16_t value) {
    memcpy(base + offset, &value, sizeof value);
}
inline void FarFill(FarPointer base, uint16_t offset, uint8_t value, uint16_t count) {
    memset(base + offset, value, count);
}
inline void FarCopyIn(void* nearDest, FarPointer base, uint16_t offset, uint16_t count) {
    memcpy(nearDest, base + offset, count);
}
inline void FarCopyOut(FarPointer base, uint16_t offset, const void* nearSource, uint16_t count) {
    memcpy(base + offset, nearSource, count);
}
// `count` is in bytes here too, despite the name, so a table of 256 words needs 512.
inline void FarCopyOutWords(FarPointer base, uint16_t offset, const void* nearSource, uint16_t count) {
    memcpy(base + offset, nearSource, count);
}
// The two ranges must not overlap, since memcpy gives no defined result then.
inline void FarCopy(FarPointer destination, uint16_t destinationOffset, FarPointer source, uint16_t sourceOffset,
                    uint16_t count) {
    memcpy(destination + destinationOffset, source + sourceOffset, count);
}
// One table step a byte: what the DOS loop computes, written plainly.
inline uint32_t FarTableCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc, const uint32_t* table) {
    // The table needs 256 entries for a CRC that shifts right. `crc` is taken and returned as it
    // is, so any inversion before or after is up to the caller, and a block can be done in pieces
    // by passing the result on. A count of 0 returns `crc` unchanged.
    for (uint16_t i = 0; i < count; ++i) crc = table[(crc ^ base[offset + i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
