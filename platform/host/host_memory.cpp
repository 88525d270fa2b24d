#include <stdlib.h>

#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"
#include "platform/memory.h"

HostMemory hostMemory;

namespace {

// DOS hands out whole paragraphs; count them the same way.
uint32_t Paragraphs(uint32_t bytes) { return (bytes + 15) / 16 * 16; }

}  // namespace

uint16_t AllocateMemory(uint32_t bytes, FarPointer& block) {
    block = nullptr;
    uint32_t size = Paragraphs(bytes);
    uint32_t limit = HostMemoryLimit();
    if (limit != 0 && hostMemory.inUse + size > limit) return DosErrorNotEnoughMemory;
    block = static_cast<uint8_t*>(malloc(size ? size : 16));
    if (!block) return DosErrorNotEnoughMemory;
    hostMemory.blocks[block] = size;
    hostMemory.inUse += size;
    HostNoteMemoryInUse(hostMemory.inUse);
    return 0;
}

uint16_t FreeMemory(FarPointer& block) {
    auto found = hostMemory.blocks.find(block);
    if (found == hostMemory.blocks.end()) return 9;  // invalid memory block address
    hostMemory.inUse -= found->second;
    free(found->first);
    hostMemory.blocks.erase(found);
    block = nullptr;
    return 0;
}

uint16_t LargestFreeParagraphs() {
    uint32_t limit = HostMemoryLimit();
    if (limit == 0) return 0xFFFF;
    uint32_t left = limit > hostMemory.inUse ? (limit - hostMemory.inUse) / 16 : 0;
    return static_cast<uint16_t>(left > 0xFFFF ? 0xFFFF : left);
}
