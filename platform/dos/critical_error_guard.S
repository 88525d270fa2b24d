// The critical-error handlers (interrupt 24h) of platform/critical_error.h.
// They run with DS DOS's own, so the guard's note lives in the code segment.

    .code16
    .text

// The guard: notes that DOS signalled a critical error and answers
// "ignore" (AL = 0), so that no prompt appears and the failing call returns
// to the program.
    .globl CriticalErrorHandler
CriticalErrorHandler:
    movb $1, %cs:criticalErrorSeen
    movb $0, %al
    iret

    .globl criticalErrorSeen
criticalErrorSeen:
    .byte 0

// The failing handler: answers "fail" (AL = 3), and the call returns to the
// program with carry set and error 83.
    .globl CriticalErrorFailsCall
CriticalErrorFailsCall:
    movb $3, %al
    iret

    .section .note.GNU-stack, "", @progbits
