// uint8_t DecodeReducedBytesDos()
//
// The decoding loop of unreduce in 16-bit code, on the record unreduceRun:
// it follows DecodeReducedBytes (unreduce.cpp) step for step, stops where
// it stops and leaves the same state. The compiled loop spends most of its
// instructions on 32-bit address arithmetic, on loading FS before every
// far access and on reloading what it keeps in memory; here the segments
// are loaded once, each state of the byte stream is a place in the code,
// and a copy is one or two REP MOVSB.
//
// FS holds the follower table, ES the output buffer and GS the input
// buffer (the window's segment for the length of a copy from it). EDX
// holds the unread bits, SI the input offset, DI the output offset, BP the
// reduced byte before; the bit count and the copy being read stay in the
// record. The layout of the table and of the record: unreduce_layout.h.

#include "extractor/unreduce_layout.h"

    .code16
    .text

#define RUN(field) unreduceRun + field

// The loop's own word on the stack, addressed through ESP.
#define INPUT_LIMIT_SLOT 0  // a word can be taken at an input offset below this, and one byte stays
#define SLOTS_BYTES 2

#define WINDOW_BYTES 4096
#define SHORTEST_COPY 3

// The next reduced byte into AL and BP, in the stream's state `state`
// (where the loop stops for bits): a literal where the byte before has no
// followers, else a flag, 1 for a literal, 0 for an index into the set.
.macro REDUCED_BYTE state
    cmpb $9, RUN(RR_AVAILABLE)
    jae 1f
    cmpw INPUT_LIMIT_SLOT(%esp), %si
    jae NeedBits\state
    movzwl %gs:(%si), %eax              // two bytes more: at most 8 bits wait, so 16 fit
    addw $2, %si
    movb RUN(RR_AVAILABLE), %cl
    shll %cl, %eax
    orl %eax, %edx
    addb $16, RUN(RR_AVAILABLE)
1:  movw %bp, %bx
    shlw $2, %bx                        // the header of the byte before
    movw %fs:UNREDUCE_HEADERS_AT + UNREDUCE_COUNT_AT(%bx), %ax  // AL its count, AH the bits an index takes
    testb %al, %al
    jz 2f
    testb $1, %dl
    jnz 3f
    movb %ah, %cl
    movb %dl, %ah
    shrb $1, %ah
    andb %fs:UNREDUCE_HEADERS_AT + UNREDUCE_MASK_AT(%bx), %ah   // the index
    shrl %cl, %edx
    subb %cl, RUN(RR_AVAILABLE)
    cmpb %al, %ah
    jae BadIndex
    movzbw %ah, %bx
    shlw $5, %bp                        // the set of the byte before
    addw %bp, %bx
    movb %fs:(%bx), %al
    jmp 4f
3:  shrl $1, %edx                       // the flag of a literal
    decb RUN(RR_AVAILABLE)
2:  movb %dl, %al                       // a literal
    shrl $8, %edx
    subb $8, RUN(RR_AVAILABLE)
4:  movzbw %al, %bp
.endm

    .globl DecodeReducedBytesDos
DecodeReducedBytesDos:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %es
    subl $SLOTS_BYTES, %esp
    movw RUN(RR_FOLLOWERS + 2), %fs
    movw RUN(RR_OUTPUT + 2), %es
    movw RUN(RR_INPUT + 2), %gs
    movl RUN(RR_BITS), %edx
    movw RUN(RR_INPUT_AT), %si
    movw RUN(RR_OUTPUT_AT), %di
    movzbw RUN(RR_PREVIOUS), %bp
    // inputEnd - 2, or 0 below 2: the run's last byte is never taken.
    movw RUN(RR_INPUT_END), %ax
    subw $2, %ax
    jnc 1f
    xorw %ax, %ax
1:  movw %ax, INPUT_LIMIT_SLOT(%esp)
    cld
    movb RUN(RR_STATE), %al
    cmpb $UNREDUCE_LITERAL, %al
    je Literal
    cmpb $UNREDUCE_AFTER_DLE, %al
    je AfterDle
    cmpb $UNREDUCE_LENGTH, %al
    je Length
    jmp Distance

Literal:
    REDUCED_BYTE 0
    cmpb $UNREDUCE_DLE, %al
    je AfterDle
Emit:
    stosb
    cmpw RUN(RR_OUTPUT_LIMIT), %di
    jb Literal
    movb $UNREDUCE_AT_LIMIT, %al
    jmp StopLiteral

AfterDle:
    REDUCED_BYTE 1
    testb %al, %al
    jnz CopyBegins
    movb $UNREDUCE_DLE, %al             // an escaped literal DLE
    jmp Emit
CopyBegins:
    movb %al, RUN(RR_MATCH_BYTE)
    andb RUN(RR_LENGTH_MASK), %al
    movb %al, RUN(RR_MATCH_LENGTH)
    movb $0, RUN(RR_MATCH_LENGTH + 1)
    cmpb RUN(RR_LENGTH_MASK), %al
    jne Distance

Length:
    REDUCED_BYTE 2
    addb %al, RUN(RR_MATCH_LENGTH)
    adcb $0, RUN(RR_MATCH_LENGTH + 1)

Distance:
    REDUCED_BYTE 3
    // The copy: the distance into AX, the length into CX. Source and
    // destination move together, so a distance shorter than the length
    // repeats what the copy has just written.
    movb RUN(RR_MATCH_BYTE), %ah
    movb RUN(RR_DISTANCE_SHIFT), %cl
    shrb %cl, %ah
    incw %ax
    movw RUN(RR_MATCH_LENGTH), %cx
    addw $SHORTEST_COPY, %cx
    movw RUN(RR_OUTPUT_LIMIT), %bx
    subw %di, %bx
    cmpw %bx, %cx
    ja SlowCopy                         // would pass the limit
    pushw %si
    movw %di, %si
    subw %ax, %si
    jb CopyFromWindow                   // it begins before the buffer
    rep movsb %es:(%si), %es:(%di)
CopyDone:
    popw %si
    cmpw RUN(RR_OUTPUT_LIMIT), %di
    jb Literal
    movb $UNREDUCE_AT_LIMIT, %al
    jmp StopLiteral

    // SI is the distance before the buffer's start, less 4096: the
    // window's part, then the buffer's from its start.
CopyFromWindow:
    addw $WINDOW_BYTES, %si
    movw $WINDOW_BYTES, %bx
    subw %si, %bx
    cmpw %cx, %bx
    jb 1f
    movw %cx, %bx
1:  subw %bx, %cx
    xchgw %bx, %cx
    movw RUN(RR_WINDOW + 2), %gs
    rep movsb %gs:(%si), %es:(%di)
    movw RUN(RR_INPUT + 2), %gs
    movw %bx, %cx
    xorw %si, %si
    rep movsb %es:(%si), %es:(%di)
    jmp CopyDone

SlowCopy:
    movw %ax, RUN(RR_COPY_DISTANCE)
    movw %cx, RUN(RR_COPY_LENGTH)
    movb $UNREDUCE_SLOW_COPY, %al
    jmp StopLiteral

BadIndex:
    movb $UNREDUCE_BAD_INDEX, %al
    jmp Stop

NeedBits0:
    movb $UNREDUCE_NEED_BITS, %al
StopLiteral:
    movb $UNREDUCE_LITERAL, RUN(RR_STATE)
    jmp Stop
NeedBits1:
    movb $UNREDUCE_AFTER_DLE, RUN(RR_STATE)
    jmp StopNeedingBits
NeedBits2:
    movb $UNREDUCE_LENGTH, RUN(RR_STATE)
    jmp StopNeedingBits
NeedBits3:
    movb $UNREDUCE_DISTANCE, RUN(RR_STATE)
StopNeedingBits:
    movb $UNREDUCE_NEED_BITS, %al
Stop:
    movl %edx, RUN(RR_BITS)
    movw %si, RUN(RR_INPUT_AT)
    movw %di, RUN(RR_OUTPUT_AT)
    movw %bp, %dx
    movb %dl, RUN(RR_PREVIOUS)
    movzbl %al, %eax
    addl $SLOTS_BYTES, %esp
    popw %es
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    .section .note.GNU-stack, "", @progbits
