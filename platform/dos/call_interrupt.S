// void CallInterrupt(uint8_t number, const Registers& in, Registers& out)
// void CallFarProcedure(FarPointer entry, const Registers& in, Registers& out)
//
// INT takes its number as an immediate and a direct far call its target, so
// both are written into the instruction itself (code is writable in real
// mode); the near jump after the write empties the prefetch queue, so the
// processor sees the new bytes. A far procedure (a driver's entry point, the
// VESA window function) must end with a 16-bit RETF.
//
// The Registers record: registers_layout.h.

#include "platform/dos/registers_layout.h"

    .code16
    .text

// StoreRegistersAndReturn builds the record on the stack by pushing its
// fields last first: they must follow each other in this order.
.if REG_EBX != REG_EAX + 4 || REG_ECX != REG_EBX + 4 || REG_EDX != REG_ECX + 4 || REG_ESI != REG_EDX + 4
.error "the Registers record is not pushed in its order"
.endif
.if REG_EDI != REG_ESI + 4 || REG_EBP != REG_EDI + 4 || REG_DS != REG_EBP + 4 || REG_ES != REG_DS + 2
.error "the Registers record is not pushed in its order"
.endif
.if REG_FLAGS != REG_ES + 2 || REGISTERS_BYTES != REG_FLAGS + 2 || REG_EAX != 0
.error "the Registers record is not pushed in its order"
.endif

// Saves the caller's registers; afterwards the stack holds es ds edi esi
// ebx ebp, the return address, the first argument (+24), in (+28), out (+32),
// and EBP addresses it.
.macro EnterCall
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl %esp, %ebp
.endm

// Loads every register from `in`, keeping `out` on the stack.
.macro LoadRegisters
    pushl 32(%ebp)                  // `out`, needed after the call
    movl 28(%ebp), %esi
    movl REG_EAX(%esi), %eax
    movl REG_EBX(%esi), %ebx
    movl REG_ECX(%esi), %ecx
    movl REG_EDX(%esi), %edx
    movl REG_EDI(%esi), %edi
    movl REG_EBP(%esi), %ebp
    movw REG_ES(%esi), %es
    pushw REG_DS(%esi)
    movl REG_ESI(%esi), %esi
    popw %ds
    clc
.endm

// Stores the registers as the service left them into `out` and returns.
// The results go through the stack: SS is the one segment register a
// service gives back unchanged.
.macro StoreRegistersAndReturn
    pushfw
    pushw %es
    pushw %ds
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %edx
    pushl %ecx
    pushl %ebx
    pushl %eax
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp                // a BIOS may leave the upper half dirty
    movw %sp, %si
    movl REGISTERS_BYTES(%esp), %edi // `out`
    movw $REGISTERS_BYTES, %cx
    cld
    rep movsb
    addw $REGISTERS_BYTES + 4, %sp  // the results and `out`

    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
.endm

    .globl _Z13CallInterrupthRK9RegistersRS_
_Z13CallInterrupthRK9RegistersRS_:
    EnterCall
    movb 24(%ebp), %al
    movb %al, %cs:interruptNumber
    jmp 1f
1:
    LoadRegisters
    .byte 0xCD                      // INT imm8
interruptNumber:
    .byte 0x00
    StoreRegistersAndReturn

    .globl _Z16CallFarProcedure10FarPointerRK9RegistersRS0_
_Z16CallFarProcedure10FarPointerRK9RegistersRS0_:
    EnterCall
    movl 24(%ebp), %eax             // offset, then segment
    movl %eax, %cs:farTarget
    jmp 1f
1:
    LoadRegisters
    .byte 0x9A                      // CALL FAR ptr16:16
    .globl callFarTarget            // for checks of the code: it changes
callFarTarget:
farTarget:
    .long 0
    StoreRegistersAndReturn

    .section .note.GNU-stack, "", @progbits
