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
// program with carry set and error 83. It keeps what the error was (the low
// byte of DI: 0 write-protected, 2 drive not ready, ...), plus one, so that
// 0 is none.
    .globl CriticalErrorFailsCall
CriticalErrorFailsCall:
    pushw %ax
    movw %di, %ax
    incb %al
    movb %al, %cs:failedCriticalError
    popw %ax
    movb $3, %al
    iret

    .globl failedCriticalError
failedCriticalError:
    .byte 0

    .section .note.GNU-stack, "", @progbits
