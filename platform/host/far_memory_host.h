// Host side of the far-memory helpers: a far pointer is an ordinary pointer.
#pragma once
#include <stdint.h>
#include <string.h>

typedef uint8_t* FarPointer;

inline FarPointer NullFarPointer() { return nullptr; }
inline bool IsNullFarPointer(FarPointer p) { return p == nullptr; }
inline FarPointer NearToFar(const void* p) { return static_cast<FarPointer>(const_cast<void*>(p)); }

inline uint8_t FarReadByte(FarPointer base, uint16_t offset) { return base[offset]; }
inline void FarWriteByte(FarPointer base, uint16_t offset, uint8_t value) { base[offset] = value; }
inline uint16_t FarReadWord(FarPointer base, uint16_t offset) {
    return static_cast<uint16_t>(base[offset] | (base[offset + 1] << 8));
}
inline void FarWriteWord(FarPointer base, uint16_t offset, uint16_t value) {
    base[offset] = static_cast<uint8_t>(value);
    base[offset + 1] = static_cast<uint8_t>(value >> 8);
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
