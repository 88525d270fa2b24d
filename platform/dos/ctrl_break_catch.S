// The break catch of platform/ctrl_break.h: one handler for both
// interrupt 1Bh (the BIOS's Ctrl-Break) and interrupt 23h (DOS's Ctrl-C
// exit). It notes the request in the code segment (DS is not ours when it
// runs) and returns with IRET: the BIOS goes on with its keyboard
// interrupt, DOS with the call it was making.

    .code16
    .text

    .globl BreakCatchHandler
BreakCatchHandler:
    movb $1, %cs:breakRequested
    iret

    .globl breakRequested
breakRequested:
    .byte 0

    .section .note.GNU-stack, "", @progbits
