// Memory blocks from DOS (functions 48h, 49h). A block is always reached at
// offset 0 of its own segment.
#include "platform/memory.h"

#include "platform/dos/interrupt.h"

enum : uint16_t { DosErrorInvalidBlock = 9 };

uint16_t AllocateMemory(uint32_t bytes, FarPointer& block) {
    block = NullFarPointer();
    uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs > 0xFFFF) return DosErrorNotEnoughMemory;
    Registers r = RegistersFor(0x4800);
    r.bx = static_cast<uint16_t>(paragraphs);
    uint16_t error = CallDos(r);
    if (error == 0) block = MakeFarPointer(r.ax, 0);
    return error;
}

uint16_t FreeMemory(FarPointer& block) {
    // DOS would read a memory control block at FFFF:0 for a null pointer.
    if (IsNullFarPointer(block)) return DosErrorInvalidBlock;
    Registers r = RegistersFor(0x4900);
    r.es = block.segment;
    uint16_t error = CallDos(r);
    if (error == 0) block = NullFarPointer();
    return error;
}

uint16_t LargestFreeParagraphs() {
    // Asking for all of memory fails and tells the largest block in BX.
    Registers r = RegistersFor(0x4800);
    r.bx = 0xFFFF;
    if (CallDos(r) == 0) {
        FarPointer block = MakeFarPointer(r.ax, 0);
        FreeMemory(block);
        return 0xFFFF;
    }
    return r.bx;
}
