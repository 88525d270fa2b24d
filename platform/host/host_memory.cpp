#include <stdlib.h>

#include <map>

#include "platform/host/host_seams.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/memory.h"

namespace {

std::map<uint8_t*, uint32_t> blocks;
uint32_t inUse = 0;

// DOS hands out whole paragraphs; count them the same way.
uint32_t Paragraphs(uint32_t bytes) { return (bytes + 15) / 16 * 16; }

}  // namespace

void HostFreeAllMemory() {
    for (auto& entry : blocks) free(entry.first);
    blocks.clear();
    inUse = 0;
}

uint16_t AllocateMemory(uint32_t bytes, FarPointer& block) {
    block = nullptr;
    uint32_t size = Paragraphs(bytes);
    uint32_t limit = HostMemoryLimit();
    if (limit != 0 && inUse + size > limit) return DosErrorNotEnoughMemory;
    block = static_cast<uint8_t*>(malloc(size ? size : 16));
    if (!block) return DosErrorNotEnoughMemory;
    blocks[block] = size;
    inUse += size;
    HostNoteMemoryInUse(inUse);
    return 0;
}

uint16_t FreeMemory(FarPointer& block) {
    auto found = blocks.find(block);
    if (found == blocks.end()) return 9;  // invalid memory block address
    inUse -= found->second;
    free(found->first);
    blocks.erase(found);
    block = nullptr;
    return 0;
}

uint16_t LargestFreeParagraphs() {
    uint32_t limit = HostMemoryLimit();
    if (limit == 0) return 0xFFFF;
    uint32_t left = limit > inUse ? (limit - inUse) / 16 : 0;
    return static_cast<uint16_t>(left > 0xFFFF ? 0xFFFF : left);
}
