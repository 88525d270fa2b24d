// CRC-32 of the archive format (and of IEEE 802.3): reflected polynomial
// 0xEDB88320, register preset to 0xFFFFFFFF and complemented at the end.
#pragma once
#include <stdint.h>

enum : uint32_t { Crc32Polynomial = 0xEDB88320u };

extern const uint32_t Crc32Table[256];

inline uint32_t UpdateCrc32(uint8_t byte, uint32_t crc) {
    return Crc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}
