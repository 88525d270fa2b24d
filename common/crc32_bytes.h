// CRC-32 over a run of bytes. The native tools take runs of 64 bytes and
// more by carry-less multiplication where the processor has it
// (common/crc32_fold.cpp), and shorter runs sixteen bytes a step through
// sixteen derived tables (16 KiB, computed by the compiler); the DOS
// programs one byte a step through the one table, so that their data
// segment does not grow for it (the extractor's loop over far memory is the
// platform's, FarTableCrc32).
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
// sixteen table entries together advance the register by sixteen bytes.
struct Crc32Slices {
    uint32_t slice[16][256];
};

constexpr Crc32Slices MakeCrc32Slices() {
    Crc32Slices s{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ Crc32Polynomial : c >> 1;
        s.slice[0][n] = c;
    }
    for (int k = 1; k < 16; ++k)
        for (uint32_t n = 0; n < 256; ++n)
            s.slice[k][n] = (s.slice[k - 1][n] >> 8) ^ s.slice[0][s.slice[k - 1][n] & 0xFF];
    return s;
}

inline constexpr Crc32Slices Crc32SliceTables = MakeCrc32Slices();

inline uint32_t UpdateCrc32Sliced(const uint8_t* bytes, size_t count, uint32_t crc) {
    const auto& t = Crc32SliceTables.slice;
    while (count >= 16) {
        uint32_t a, b, c, d;
        memcpy(&a, bytes, 4);  // little-endian, as the host is
        memcpy(&b, bytes + 4, 4);
        memcpy(&c, bytes + 8, 4);
        memcpy(&d, bytes + 12, 4);
        a ^= crc;
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        bytes += 16;
        count -= 16;
    }
    while (count--) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
    return crc;
}

// True when the processor can multiply without carries (x86-64's PCLMULQDQ).
extern const bool Crc32FoldAvailable;
// At least 64 bytes, and only where Crc32FoldAvailable (else it is the sliced loop).
uint32_t UpdateCrc32Folded(const uint8_t* bytes, size_t count, uint32_t crc);

inline uint32_t UpdateCrc32Bytes(const uint8_t* bytes, size_t count, uint32_t crc) {
    if (count >= 64 && Crc32FoldAvailable) return UpdateCrc32Folded(bytes, count, crc);
    return UpdateCrc32Sliced(bytes, count, crc);
}

#endif
