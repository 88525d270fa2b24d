// DOS side of the far-memory helpers: a far pointer is a segment:offset pair,
// reached through FS, which the compiler never uses. The compiler's own
// addressing is 32-bit; real mode faults on an effective address above FFFFh,
// so every offset here is computed in 16 bits and zero-extended before use
// (an offset wraps inside its segment rather than running off its end).
#pragma once
#include <stdint.h>

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

inline FarPointer MakeFarPointer(uint16_t segment, uint16_t offset) {
    FarPointer p;
    p.offset = offset;
    p.segment = segment;
    return p;
}

inline FarPointer NullFarPointer() { return MakeFarPointer(0, 0); }
inline bool IsNullFarPointer(FarPointer p) { return p.segment == 0 && p.offset == 0; }

// DS = ES = SS: the segment of every near pointer, stack included.
inline uint16_t DataSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline FarPointer NearToFar(const void* p) {
    return MakeFarPointer(DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)));
}

// CS: the segment of the code, and of the handlers and flags that live in it.
inline uint16_t CodeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// A label in the code segment (a handler, a flag a handler sets).
inline FarPointer InCode(const void* label) {
    return MakeFarPointer(CodeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(label)));
}

// base + offset as a pointer of its own; the offset wraps inside the segment.
inline FarPointer FarPointerAt(FarPointer base, uint16_t offset) {
    return MakeFarPointer(base.segment, static_cast<uint16_t>(base.offset + offset));
}

// The effective offset of base + offset, zero-extended for 32-bit addressing.
inline uint32_t FarOffset(FarPointer base, uint16_t offset) {
    return static_cast<uint16_t>(base.offset + offset);
}

inline uint8_t FarReadByte(FarPointer base, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(base.segment), "r"(FarOffset(base, offset))
                 : "memory");
    return value;
}

inline void FarWriteByte(FarPointer base, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(base.segment), "r"(FarOffset(base, offset)), "q"(value)
                 : "memory");
}

// A word at offset FFFFh of a segment would fault: callers keep words inside.
inline uint16_t FarReadWord(FarPointer base, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(base.segment), "r"(FarOffset(base, offset))
                 : "memory");
    return value;
}

inline void FarWriteWord(FarPointer base, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
                 :
                 : "r"(base.segment), "r"(FarOffset(base, offset)), "r"(value)
                 : "memory");
}

// The string instructions below run with 16-bit addressing (SI, DI, CX), so
// they too stay inside their segments. ES is switched only for the length of
// one instruction and put back: the compiled code relies on ES = DS.
inline void FarFill(FarPointer base, uint16_t offset, uint8_t value, uint16_t count) {
    uint32_t destination = FarOffset(base, offset);
    uint32_t left = count;
    uint16_t savedEs;
    asm volatile("movw %%es, %w0\n\tmovw %w4, %%es\n\trep stosb\n\tmovw %w0, %%es"
                 : "=&r"(savedEs), "+D"(destination), "+c"(left)
                 : "a"(value), "r"(base.segment)
                 : "memory");
}

inline void FarCopyIn(void* nearDest, FarPointer base, uint16_t offset, uint16_t count) {
    uint32_t source = FarOffset(base, offset);
    uint32_t destination = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nearDest));
    uint32_t left = count;
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%si), %%es:(%%di)"
                 : "+S"(source), "+D"(destination), "+c"(left)
                 : "r"(base.segment)
                 : "memory");
}

inline void FarCopyOut(FarPointer base, uint16_t offset, const void* nearSource, uint16_t count) {
    uint32_t source = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nearSource));
    uint32_t destination = FarOffset(base, offset);
    uint32_t left = count;
    uint16_t savedEs;
    asm volatile("movw %%es, %w0\n\tmovw %w4, %%es\n\trep movsb\n\tmovw %w0, %%es"
                 : "=&r"(savedEs), "+S"(source), "+D"(destination), "+c"(left)
                 : "r"(base.segment)
                 : "memory");
}

// The same as 16-bit words and one last byte when count is odd: a row into
// the video window with ES loaded once, in half the bus cycles of bytes.
inline void FarCopyOutWords(FarPointer base, uint16_t offset, const void* nearSource, uint16_t count) {
    uint32_t source = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nearSource));
    uint32_t destination = FarOffset(base, offset);
    uint32_t words = count >> 1;
    uint16_t savedEs;
    asm volatile("movw %%es, %w0\n\tmovw %w4, %%es\n\trep movsw\n\ttestb $1, %b5\n\tjz 1f\n\tmovsb\n1:\n\t"
                 "movw %w0, %%es"
                 : "=&r"(savedEs), "+S"(source), "+D"(destination), "+c"(words)
                 : "r"(base.segment), "q"(static_cast<uint8_t>(count))
                 : "memory", "cc");
}

// Far to far (code into the PSP, a block into the EMS frame and back). The
// two areas must not overlap.
inline void FarCopy(FarPointer destination, uint16_t destinationOffset, FarPointer source, uint16_t sourceOffset,
                    uint16_t count) {
    uint32_t s = FarOffset(source, sourceOffset);
    uint32_t d = FarOffset(destination, destinationOffset);
    uint32_t left = count;
    uint16_t savedEs;
    asm volatile("movw %%es, %w0\n\tmovw %w4, %%es\n\tmovw %w5, %%fs\n\trep movsb %%fs:(%%si), %%es:(%%di)\n\tmovw %w0, %%es"
                 : "=&r"(savedEs), "+S"(s), "+D"(d), "+c"(left)
                 : "r"(destination.segment), "r"(source.segment)
                 : "memory");
}

// The CRC register taken over `count` far bytes, one table step a byte,
// the offsets wrapping inside the segment (platform/dos/far_crc32.cpp).
uint32_t FarTableCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc, const uint32_t* table);
