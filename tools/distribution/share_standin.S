// SHARE.COM, for a person trying the installer in DOSBox, whose DOS has no
// file sharing and says so: stays resident and answers the file-sharing
// installation check (interrupt 2Fh, AX = 1000h) with AL = FFh, "loaded".
// Every other multiplex call goes on to the handler that was there before.
// Not part of the distribution disk: `make dosbox` starts it.

    .code16
    .section .text
    .globl _start
_start:
    jmp     Install

previousHandler: .long 0

Handler:
    cmpw    $0x1000, %ax
    jne     1f
    movb    $0xFF, %al
    iret
1:  ljmp    *%cs:previousHandler

ResidentEnd:

Install:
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

Loaded: .ascii "File sharing answered as loaded (a stand-in for DOSBox).\r\n$"

    .section .note.GNU-stack, "", @progbits
