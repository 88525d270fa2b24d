// The CRC register over far bytes, written for the 16-bit machine: the
// compiled loop spends nine instructions a byte (the byte through a near
// copy first, 32-bit index arithmetic, a compare), this one four. Sixteen
// bytes a round, each read at a fixed displacement from SI through FS (16-bit
// addressing, so the offset wraps inside the segment as every far access
// does), then the bytes left over one at a time. EBX holds the table index
// with its upper bits kept clear, EDX the register.
#include "platform/far_memory.h"

uint32_t FarTableCrc32(FarPointer base, uint16_t offset, uint16_t count, uint32_t crc, const uint32_t* table) {
    uint32_t source = static_cast<uint16_t>(base.offset + offset);
    uint32_t rounds = count >> 4;
    uint32_t rest = count & 15;
    uint32_t index = 0;
    asm volatile(
        "movw %w[segment], %%fs\n\t"
        "testw %%cx, %%cx\n\t"
        "jz 2f\n"
        "1:\n\t"
        ".irp k,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n\t"
        "movb %%dl, %%bl\n\t"
        "xorb %%fs:\\k(%%si), %%bl\n\t"
        "shrl $8, %%edx\n\t"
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
        : "+d"(crc), "+S"(source), "+c"(rounds), "+b"(index)
        : [segment] "rm"(base.segment), [table] "D"(table), [rest] "a"(rest)
        : "memory", "cc");
    return crc;
}
