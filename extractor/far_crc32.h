// CRC-32 of bytes in far memory (the output buffer). On the host far memory
// is ordinary memory and the run goes straight through the fast CRC of
// common/crc32_bytes.h; on DOS through the platform's loop over far bytes
// (four bytes a step, platform/dos/far_crc32.cpp), which gives what one step
// of the one table a byte would.
#pragma once
#include <stdint.h>

#include "common/crc32_bytes.h"
#include "platform/far_memory.h"

inline uint32_t FarUpdateCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc) {
#ifdef TARGET_DOS
    return FarTableCrc32(base, offset, count, crc, Crc32Table);
#else
    return UpdateCrc32Bytes(base + offset, count, crc);
#endif
}
