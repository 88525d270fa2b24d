// Memory blocks from the system (DOS function 48h, 49h, 4Ah). Sizes are in
// bytes here; DOS rounds them up to whole paragraphs. Every call returns 0 or
// the DOS error code (8: not enough memory).
#pragma once
#include <stdint.h>
#include "platform/far_memory.h"

enum : uint16_t { DosErrorNotEnoughMemory = 8 };

// On success block points at offset 0 of a new block of at least `bytes`
// bytes; on failure block is null.
uint16_t AllocateMemory(uint32_t bytes, FarPointer& block);
// Returns the block to the system; block becomes null.
uint16_t FreeMemory(FarPointer& block);
// Paragraphs in the largest block the system could hand out now.
uint16_t LargestFreeParagraphs();
