// CRC-32 over a run of bytes. The native tools take eight bytes a step
// through eight derived tables (8 KiB, computed by the compiler); the DOS
// programs one byte a step through the one table, so that their data
// segment does not grow by 8 KiB for it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "common/crc32.h"

#ifdef TARGET_DOS

inline uint32_t UpdateCrc32Bytes(const uint8_t* bytes, uint16_t count, uint32_t crc) {
    for (uint16_t i = 0; i < count; ++i) crc = UpdateCrc32(bytes[i], crc);
    return crc;
}

#else

#include <string.h>

// Slice k, entry n: the register after n and k zero bytes more, so that
// eight table entries together advance the register by eight bytes.
struct Crc32Slices {
    uint32_t slice[8][256];
};

constexpr Crc32Slices MakeCrc32Slices() {
    Crc32Slices s{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        s.slice[0][n] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t n = 0; n < 256; ++n)
            s.slice[k][n] = (s.slice[k - 1][n] >> 8) ^ s.slice[0][s.slice[k - 1][n] & 0xFF];
    return s;
}

inline constexpr Crc32Slices Crc32SliceTables = MakeCrc32Slices();

inline uint32_t UpdateCrc32Bytes(const uint8_t* bytes, size_t count, uint32_t crc) {
    const auto& t = Crc32SliceTables.slice;
    while (count >= 8) {
        uint32_t low, high;
        memcpy(&low, bytes, 4);  // little-endian, as the host is
        memcpy(&high, bytes + 4, 4);
        low ^= crc;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        bytes += 8;
        count -= 8;
    }
    while (count--) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#endif
