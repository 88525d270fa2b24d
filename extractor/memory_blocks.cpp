#include "extractor/memory_blocks.h"

#include "platform/memory.h"

uint16_t AllocateBlock(FarPointer& block, uint16_t size) {
    uint16_t error = AllocateMemory(size, block);
    if (error != 0) block = NullFarPointer();
    return error;
}

uint16_t FreeBlock(FarPointer& block) {
    if (IsNullFarPointer(block)) return 0;
    return FreeMemory(block);
}
