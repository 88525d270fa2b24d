// SHARE.COM, for a person trying the installer in DOSBox, whose DOS has no
// file sharing and says so: stays resident and answers the file-sharing
// installation check (interrupt 2Fh, AX = 1000h) with AL = FFh, "loaded",
// when a program asks. Every other multiplex call goes on to the handler
// that was there before. Not part of the distribution disk: `make dosbox`
// starts it.
//
// It answers programs only, never the DOS kernel. A kernel that asks the
// check itself does so from inside one of its own services, to learn whether
// it may call the sharing services at its next open, read or write; told
// "loaded", it would call services that nobody answers and hang. Inside a
// DOS service the InDOS flag is above zero (or, inside a critical-error
// call, the critical-error flag just below it is set), while a program that
// asks on its own runs with both at zero: DOS sets InDOS back to zero when it
// starts a program. So the check is answered only while both flags are zero;
// otherwise it goes on to the previous handler, which gives the kernel the
// answer it would get without this program.

    .code16
    .section .text
    .globl _start
_start:
    jmp     Install

previousHandler: .long 0
inDosFlag:       .long 0        // offset, segment

Handler:
    cmpw    $0x1000, %ax
    jne     Chain
    pushw   %ds
    pushw   %bx
    ldsw    %cs:inDosFlag, %bx
    cmpb    $0, (%bx)
    jne     1f
    cmpb    $0, -1(%bx)         // the critical-error flag, just below
1:  popw    %bx
    popw    %ds
    jne     Chain               // DOS is inside a service: the kernel asks
    movb    $0xFF, %al
    iret
Chain:
    ljmp    *%cs:previousHandler

ResidentEnd:

Install:
    movb    $0x34, %ah              // where DOS keeps its InDOS flag
    int     $0x21
    movw    %bx, inDosFlag
    movw    %es, inDosFlag+2
    movw    $0x352F, %ax
    int     $0x21
    movw    %bx, previousHandler
    movw    %es, previousHandler+2
    movw    $0x252F, %ax
    movw    $Handler, %dx
    int     $0x21
    movb    $0x09, %ah
    movw    $Loaded, %dx
    int     $0x21
    movw    $ResidentEnd + 15, %dx          // the PSP and the handler, in paragraphs
    shrw    $4, %dx
    movw    $0x3100, %ax
    int     $0x21

Loaded: .ascii "File sharing answered as loaded to programs (a stand-in for DOSBox).\r\n$"

    .section .note.GNU-stack, "", @progbits
