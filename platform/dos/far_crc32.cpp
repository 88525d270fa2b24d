// The CRC register over far bytes, written for the 16-bit machine. The
// compiled byte loop spends nine instructions a byte (the byte through a
// near copy first, 32-bit index arithmetic, a compare); this one takes four
// bytes a step, xored into the register at once, and looks each of them up
// in a table of its own: the given one for the last byte, and three derived
// from it (the entry advanced through one, two, three more zero bytes) for
// the bytes before, built on first use. Eleven instructions for four bytes,
// sixteen bytes a round read at fixed displacements from SI through FS (16-
// bit addressing, as every far access here), then the bytes left over one at
// a time. A run that wraps past the end of the segment is taken as its two
// pieces, so that no double word is read across the end (real mode faults).
#include "platform/far_memory.h"

namespace {

// slices[k][n]: table entry n advanced through k + 1 more zero bytes.
uint32_t slices[3][256];
const uint32_t* slicedFrom;

void DeriveSlices(const uint32_t* table) {
    for (uint16_t n = 0; n < 256; ++n) {
        uint32_t entry = table[n];
        for (uint8_t k = 0; k < 3; ++k) {
            entry = table[entry & 0xFF] ^ (entry >> 8);
            slices[k][n] = entry;
        }
    }
    slicedFrom = table;
}

// A run that ends at the segment's end at the latest.
uint32_t CrcRun(uint16_t segment, uint16_t start, uint32_t count, uint32_t crc, const uint32_t* table) {
    uint32_t source = start;
    uint32_t rounds = count >> 4;
    uint32_t rest = count & 15;
    uint32_t index = 0;
    uint32_t word;
    asm volatile(
        "movw %w[segment], %%fs\n\t"
        "testw %%cx, %%cx\n\t"
        "jz 2f\n"
        "1:\n\t"
        ".irp k,0,4,8,12\n\t"
        "movl %%fs:\\k(%%si), %[word]\n\t"
        "xorl %%edx, %[word]\n\t"
        "movb %b[word], %%bl\n\t"
        "movl %c[third](,%%ebx,4), %%edx\n\t"
        "movb %h[word], %%bl\n\t"
        "xorl %c[second](,%%ebx,4), %%edx\n\t"
        "shrl $16, %[word]\n\t"
        "movb %b[word], %%bl\n\t"
        "xorl %c[first](,%%ebx,4), %%edx\n\t"
        "movb %h[word], %%bl\n\t"
        "xorl (%[table],%%ebx,4), %%edx\n\t"
        ".endr\n\t"
        "addw $16, %%si\n\t"
        "decw %%cx\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "movw %w[rest], %%cx\n\t"
        "jcxz 4f\n"
        "3:\n\t"
        "movb %%dl, %%bl\n\t"
        "xorb %%fs:(%%si), %%bl\n\t"
        "incw %%si\n\t"
        "shrl $8, %%edx\n\t"
        "xorl (%[table],%%ebx,4), %%edx\n\t"
        "loop 3b\n"
        "4:"
        : "+d"(crc), "+S"(source), "+c"(rounds), "+b"(index), [word] "=&a"(word)
        : [segment] "rm"(segment), [table] "D"(table), [rest] "rm"(rest), [first] "i"(slices[0]),
          [second] "i"(slices[1]), [third] "i"(slices[2])
        : "memory", "cc");
    return crc;
}

}  // namespace

uint32_t FarTableCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc, const uint32_t* table) {
    if (count == 0) return crc;
    if (slicedFrom != table) DeriveSlices(table);
    uint16_t start = static_cast<uint16_t>(base.offset + offset);
    uint32_t toEnd = 0x10000u - start;
    if (count <= toEnd) return CrcRun(base.segment, start, count, crc, table);
    crc = CrcRun(base.segment, start, toEnd, crc, table);
    return CrcRun(base.segment, 0, count - toEnd, crc, table);
}
