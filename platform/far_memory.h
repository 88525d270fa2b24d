// Memory outside the program's own data segment: blocks obtained from DOS,
// video memory, the program segment prefix. On DOS a FarPointer is a
// segment:offset pair reached through FS (which the compiler never uses); on
// the host it is an ordinary pointer. Code above the platform layer touches
// such memory only through these helpers, so it is the same on both sides.
#pragma once
#include <stdint.h>

#if defined(TARGET_DOS)
#include "platform/dos/far_memory_dos.h"
#else
#include "platform/host/far_memory_host.h"
#endif

// Each side provides, all inline:
//   FarPointer                       the pointer type
//   FarPointer NullFarPointer()
//   bool IsNullFarPointer(FarPointer p)
//   FarPointer NearToFar(const void* p)   a pointer into the program's own data
//   uint8_t  FarReadByte(FarPointer base, uint16_t offset)
//   void     FarWriteByte(FarPointer base, uint16_t offset, uint8_t value)
//   uint16_t FarReadWord(FarPointer base, uint16_t offset)    little-endian
//   void     FarWriteWord(FarPointer base, uint16_t offset, uint16_t value)
//   void     FarFill(FarPointer base, uint16_t offset, uint8_t value, uint16_t count)
//   void     FarCopyIn(void* nearDest, FarPointer base, uint16_t offset, uint16_t count)
//   void     FarCopyOut(FarPointer base, uint16_t offset, const void* nearSource, uint16_t count)
//   void     FarCopyOutWords(...)       the same as words and a last odd byte (video rows)
//   void     FarCopy(FarPointer dest, uint16_t destOffset, FarPointer source, uint16_t sourceOffset,
//                    uint16_t count)    far to far, the areas not overlapping
//   FarPointer FarPointerAt(FarPointer base, uint16_t offset)   base + offset (a file read into a block)
//   uint32_t FarTableCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc,
//                          const uint32_t* table)
//                                       a reflected 32-bit CRC register taken over the bytes, one
//                                       step of the 256-entry table a byte; no pre- or
//                                       post-inversion (DOS: a loop of its own, not inline)
