// CRC-32 of bytes in far memory (the output buffer). On the host far memory
// is ordinary memory and the run goes straight through the sliced tables;
// on DOS it comes into a small near buffer a piece at a time first (one
// block move each), since the table loop can only read near bytes.
#pragma once
#include <stdint.h>

#include "common/crc32_bytes.h"
#include "platform/far_memory.h"

inline uint32_t FarUpdateCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc) {
#ifdef TARGET_DOS
    uint8_t piece[256];
    while (count > 0) {
        uint16_t size = count < sizeof piece ? count : sizeof piece;
        FarCopyIn(piece, base, offset, size);
        crc = UpdateCrc32Bytes(piece, size, crc);
        offset = static_cast<uint16_t>(offset + size);
        count = static_cast<uint16_t>(count - size);
    }
    return crc;
#else
    return UpdateCrc32Bytes(base + offset, count, crc);
#endif
}
