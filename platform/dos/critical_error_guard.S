// The critical-error handler of the guard (interrupt 24h): it notes that DOS
// signalled a critical error and answers "ignore" (AL = 0), so that no prompt
// appears and the failing call returns to the program. The note lives in the
// code segment, because DS is DOS's own when the handler runs.

    .code16
    .text

    .globl CriticalErrorHandler
CriticalErrorHandler:
    movb $1, %cs:criticalErrorSeen
    movb $0, %al
    iret

    .globl criticalErrorSeen
criticalErrorSeen:
    .byte 0

    .section .note.GNU-stack, "", @progbits
