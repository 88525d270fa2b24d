// The loops of unshrink in 16-bit code, on the record unshrinkRun: each
// follows its portable model in unshrink.cpp step for step, stops where it
// stops and leaves the same state. The compiled loops spend most of their
// instructions on 32-bit address arithmetic, on loading FS before every far
// access and on reloading what they keep in memory; here the segments are
// loaded once, and entries are reached by the entry offsets the table
// keeps, so that no address is computed but code * 4.
//
// The layout of the table and of the record: unshrink_layout.h.

#include "extractor/unshrink_layout.h"

    .code16
    .text

#define RUN(field) unshrinkRun + field

// uint8_t DecodeShrunkCodesDos()
//
// DecodeShrunkCodes. FS holds the code table, ES the output buffer and GS
// the input buffer. EDX holds the unread bits, SI the input offset, BP the
// previous code's entry; BX the entry, DI the output offset and CX the
// steps while a string is written; the bit count, the output offset and
// the free-list slot stay in the record. A string of known length is
// written from its end down with STOSB, the direction flag set for the
// loop's length.

// The loop's own words on the stack, addressed through ESP.
#define ENTRY_SLOT 0        // entry of the code being decoded
#define INPUT_LIMIT_SLOT 2  // a word can be read at an input offset below this
#define SLOTS_BYTES 4

    .globl DecodeShrunkCodesDos
DecodeShrunkCodesDos:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %es
    subl $SLOTS_BYTES, %esp
    movw RUN(UR_TABLE + 2), %fs
    movw RUN(UR_OUTPUT + 2), %es
    movw RUN(UR_INPUT + 2), %gs
    movl RUN(UR_BITS), %edx
    movw RUN(UR_INPUT_AT), %si
    movw RUN(UR_PREVIOUS), %bp
    // inputEnd - 1, or 0 for an empty run at 0: a word lies below it.
    movw RUN(UR_INPUT_END), %ax
    subw $1, %ax
    adcw $0, %ax
    movw %ax, INPUT_LIMIT_SLOT(%esp)
    std
    movb RUN(UR_WIDTH), %cl
    cmpb %cl, RUN(UR_AVAILABLE)
    jae HaveBits
    jmp Refill
ToSlowCode:                             // within reach of JCXZ
    jmp SlowCode

HaveBits:
    movw %dx, %ax
    andw RUN(UR_MASK), %ax              // the code
    shrl %cl, %edx
    subb %cl, RUN(UR_AVAILABLE)
    movw %ax, %bx                       // its entry
    shlw $2, %bx
    movw %bx, ENTRY_SLOT(%esp)
    movzbw %fs:UNSHRINK_LENGTH_AT(%bx), %cx
    cmpw $UNSHRINK_NO_CODE, %fs:UNSHRINK_PREFIX_AT(%bx)
    je FreeCode
    jcxz ToSlowCode                     // length unknown, or the control code
    movw RUN(UR_OUTPUT_AT), %di
    addw %cx, %di
    cmpw RUN(UR_OUTPUT_END), %di
    jae ToSlowCode                      // would fill the buffer
    movw %di, RUN(UR_OUTPUT_AT)
    decw %di                            // its last byte goes here
    decw %cx                            // the steps: one for each byte but the first
    jcxz FirstByte
Walk:
    movb %fs:UNSHRINK_SUFFIX_AT(%bx), %al
    stosb
    movw %fs:UNSHRINK_PREFIX_AT(%bx), %bx
    loop Walk
FirstByte:
    movb %fs:UNSHRINK_SUFFIX_AT(%bx), %al
    stosb
    movb %al, RUN(UR_FIRST_BYTE)

    // AddCode: the next free code becomes the previous string followed
    // by this string's first byte (in AL).
    movw RUN(UR_NEXT_FREE_AT), %bx
    cmpw $UNSHRINK_FREE_LIST_END, %bx
    je Added                            // full until the next partial clear
    movw %fs:(%bx), %bx                 // the code handed out
    addw $2, RUN(UR_NEXT_FREE_AT)
    movw %bp, %fs:UNSHRINK_PREFIX_AT(%bx)
    movb %al, %fs:UNSHRINK_SUFFIX_AT(%bx)
    movb %fs:UNSHRINK_LENGTH_AT(%bp), %ah
    testb %ah, %ah                      // unknown stays unknown,
    jz 1f
    incb %ah                            // and 255 + 1 wraps to unknown
1:  movb %ah, %fs:UNSHRINK_LENGTH_AT(%bx)
    shrw $1, %bp                        // the prefix's child count
    incw %fs:UNSHRINK_COUNTS_AT(%bp)
Added:
    movw ENTRY_SLOT(%esp), %bp          // the previous code from now on
    movb RUN(UR_WIDTH), %cl
    cmpb %cl, RUN(UR_AVAILABLE)
    jae HaveBits

    // Two bytes more while the run has them (at most 12 bits wait, so 28
    // fit); the run's last byte and the next run are the C++ side's.
Refill:
    cmpw INPUT_LIMIT_SLOT(%esp), %si
    jae NeedBits
    movzwl %gs:(%si), %eax
    addw $2, %si
    movb RUN(UR_AVAILABLE), %cl
    shll %cl, %eax
    orl %eax, %edx
    addb $16, RUN(UR_AVAILABLE)
    movb RUN(UR_WIDTH), %cl
    jmp HaveBits

    // A free code: the very code about to be assigned, the previous
    // string followed by its first byte. It is touched: the next entry is
    // made on it.
FreeCode:
    cmpw RUN(UR_HIGHEST_TOUCHED), %bx
    jbe 2f
    movw %bx, RUN(UR_HIGHEST_TOUCHED)
2:  movw %bp, %bx
    movzbw %fs:UNSHRINK_LENGTH_AT(%bx), %cx
    jcxz SlowCode
    incb %cl
    jz SlowCode                         // 255 + 1: not kept
    movw RUN(UR_OUTPUT_AT), %di
    addw %cx, %di
    cmpw RUN(UR_OUTPUT_END), %di
    jae SlowCode
    movw %di, RUN(UR_OUTPUT_AT)
    decw %di
    movb RUN(UR_FIRST_BYTE), %al
    stosb
    subw $2, %cx
    jz FirstByte
    jmp Walk

NeedBits:
    movb $UNSHRINK_NEED_BITS, %al
    jmp Stop
SlowCode:
    movw ENTRY_SLOT(%esp), %ax          // the code: its entry / 4
    shrw $2, %ax
    movw %ax, RUN(UR_CODE)
    movb $UNSHRINK_SLOW_CODE, %al
Stop:
    movl %edx, RUN(UR_BITS)
    movw %si, RUN(UR_INPUT_AT)
    movw %bp, RUN(UR_PREVIOUS)
    cld
    movzbl %al, %eax
    addl $SLOTS_BYTES, %esp
    popw %es
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

// uint16_t ClearCodeTableDos(uint16_t highest)
//
// ClearCodeTable: REPNE SCASW finds the childless codes from `highest`
// down, one instruction a code passed over. It passes the Emptied marks
// over too, so a second search, when there are any, makes them 0 (the
// portable pass does it as it comes to them). ES and FS hold the table; DI
// the count the search is at, CX the codes left to search, BX the entry
// found, DX its prefix, BP the prefix's count, SI the free-list slot; the
// codes left childless and whether one was marked Emptied on the stack.
#define LEFT_CHILDLESS_SLOT 0
#define MARKED_SLOT 2
#define TOP_SLOT 4          // where the search began, and how many codes it had
#define CODES_SLOT 6
#define CLEAR_SLOTS_BYTES 8
    .globl ClearCodeTableDos
ClearCodeTableDos:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %es
    movw 4 * 4 + 2 + 4(%esp), %bx       // highest
    subl $CLEAR_SLOTS_BYTES, %esp
    movw $0, LEFT_CHILDLESS_SLOT(%esp)
    movw $0, MARKED_SLOT(%esp)
    movw RUN(UR_TABLE + 2), %ax
    movw %ax, %fs
    movw %ax, %es
    // The slot above the highest code's, the count of the highest code,
    // and the codes from there down to 257.
    movw %bx, %si
    shrw $1, %si
    addw $UNSHRINK_FREE_LIST_AT - 2 * 257 + 2, %si
    movw %bx, %di
    shrw $1, %di
    addw $UNSHRINK_COUNTS_AT, %di
    movw %bx, %cx
    subw $UNSHRINK_FIRST_ASSIGNED_ENTRY - UNSHRINK_ENTRY_BYTES, %cx
    jbe Cleared                         // nothing above 256 was ever touched
    shrw $2, %cx
    movw %di, TOP_SLOT(%esp)
    movw %cx, CODES_SLOT(%esp)
    std
    xorw %ax, %ax
FindLeaf:
    jcxz Leaves
    repne scasw
    jne Leaves
    leaw 2 - UNSHRINK_COUNTS_AT(%di), %bx   // the entry: (its count's offset - counts) * 2
    addw %bx, %bx
    movw %fs:UNSHRINK_PREFIX_AT(%bx), %dx
    cmpw $UNSHRINK_NO_CODE, %dx
    je FreeLeaf
    movw %dx, %bp
    shrw $1, %bp
    decw %fs:UNSHRINK_COUNTS_AT(%bp)
    jnz FreeLeaf
    cmpw $UNSHRINK_FIRST_ASSIGNED_ENTRY, %dx
    jb FreeLeaf
    incw LEFT_CHILDLESS_SLOT(%esp)
    cmpw %bx, %dx
    ja FreeLeaf                         // above: the search has been there
    movw $UNSHRINK_EMPTIED, %fs:UNSHRINK_COUNTS_AT(%bp)
    movw $1, MARKED_SLOT(%esp)
FreeLeaf:
    movl $UNSHRINK_NO_CODE, %fs:UNSHRINK_PREFIX_AT(%bx)    // no prefix, suffix and length 0
    subw $2, %si
    movw %bx, %fs:(%si)
    jmp FindLeaf

    // The second search: the marks back to 0.
Leaves:
    cmpw $0, MARKED_SLOT(%esp)
    je Cleared
    movw TOP_SLOT(%esp), %di
    movw CODES_SLOT(%esp), %cx
    movw $UNSHRINK_EMPTIED, %ax
FindMark:
    jcxz Cleared
    repne scasw
    jne Cleared
    movw $0, %es:2(%di)
    jmp FindMark

Cleared:
    cld
    movw %si, RUN(UR_NEXT_FREE_AT)
    movzwl LEFT_CHILDLESS_SLOT(%esp), %eax
    addl $CLEAR_SLOTS_BYTES, %esp
    popw %es
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

// void SetUpCodeTableDos(uint16_t tableSegment)
//
// SetUpCodeTable: the entries, the counts and the free list, with string
// stores.
    .globl SetUpCodeTableDos
SetUpCodeTableDos:
    pushl %edi
    pushw %es
    movw 4 + 2 + 4(%esp), %es
    cld
    xorw %di, %di
    movl $0x01000000, %eax              // prefix 0, suffix 0, length 1
    movw $256, %cx
1:  stosl                               // the bytes
    addl $0x00010000, %eax              // the next suffix
    loop 1b
    xorl %eax, %eax                     // the control code: a 0 of unknown length
    stosl
    movl $UNSHRINK_NO_CODE, %eax        // the free codes: no prefix, suffix and length 0
    movw $8191 - 257 + 1, %cx
    rep stosl
    xorw %ax, %ax                       // no children
    movw $8192, %cx
    rep stosw
    movw $UNSHRINK_FIRST_ASSIGNED_ENTRY, %ax   // the free list in code order
    movw $8191 - 257 + 1, %cx
2:  stosw
    addw $UNSHRINK_ENTRY_BYTES, %ax
    loop 2b
    popw %es
    popl %edi
    retl

    .section .note.GNU-stack, "", @progbits
