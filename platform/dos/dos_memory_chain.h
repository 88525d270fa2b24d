// The DOS memory chain: the memory control blocks (one paragraph in front
// of every block: type "M", or "Z" for the last; owner PSP, 0 = free; size
// in paragraphs), where the chain starts (the word before the address the
// list-of-lists service 52h returns), and resizing a block (4Ah).
#pragma once
#include <stdint.h>

#include "platform/dos/dos_records.h"
#include "platform/far_memory.h"

enum : uint8_t { BlockTypeMiddle = MCB_MIDDLE, BlockTypeLast = MCB_LAST };
enum : uint16_t { OwnerFree = 0 };

struct MemoryControlBlock {
    uint8_t type;
    uint16_t owner;
    uint16_t size;
};

MemoryControlBlock ReadMemoryControlBlock(uint16_t segment);
// The segment of the first MCB, or 0 when DOS returns a null list of lists.
uint16_t GetFirstMemoryControlBlock();
// `blockSegment` is the block itself (the paragraph after its MCB). On
// failure `largest` is the most the block could have.
uint16_t ResizeMemoryBlock(uint16_t blockSegment, uint16_t paragraphs, uint16_t& largest);
