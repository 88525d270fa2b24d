// The extractor's memory blocks: the I/O buffers and the decoder tables, each
// a separate block of at most 64 KiB obtained from the system.
#pragma once
#include <stdint.h>
#include "platform/far_memory.h"

// Size of the input and of the output buffer: 8192 bytes on DOS, as the
// design gives; the native tool moves blocks four times as large, which
// halves its system calls' share of the time (larger blocks pay no more).
#ifdef TARGET_DOS
enum : uint16_t { IoBufferSize = 8192 };
#else
enum : uint16_t { IoBufferSize = 32768 };
#endif

// Returns 0 and the block in `block`, or the system's error code with `block` null.
uint16_t AllocateBlock(FarPointer& block, uint16_t size);
// Returns the block and nulls the pointer; a null pointer is left alone.
uint16_t FreeBlock(FarPointer& block);
