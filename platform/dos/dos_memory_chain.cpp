#include "platform/dos/dos_memory_chain.h"

#include "platform/dos/interrupt.h"

MemoryControlBlock ReadMemoryControlBlock(uint16_t segment) {
    FarPointer mcb = MakeFarPointer(segment, 0);
    MemoryControlBlock block;
    block.type = FarReadByte(mcb, McbType);
    block.owner = FarReadWord(mcb, McbOwner);
    block.size = FarReadWord(mcb, McbSize);
    return block;
}

uint16_t GetFirstMemoryControlBlock() {
    Registers r = RegistersFor(0x5200);
    r.bx = 0;
    r.es = 0;
    CallInterrupt(0x21, r, r);
    uint16_t offset = r.bx;
    if (r.es == 0 && offset == 0) return 0;
    // The word just before the list; an offset below 2 would reach into the
    // previous segment, which the far helpers cannot do: step back 1 paragraph.
    FarPointer list = offset >= 2 ? MakeFarPointer(r.es, offset - 2) : MakeFarPointer(r.es - 1, offset + 14);
    return FarReadWord(list, 0);
}

uint16_t ResizeMemoryBlock(uint16_t blockSegment, uint16_t paragraphs, uint16_t& largest) {
    Registers r = RegistersFor(0x4A00);
    r.bx = paragraphs;
    r.es = blockSegment;
    uint16_t error = CallDos(r);
    largest = error ? r.bx : paragraphs;
    return error;
}
