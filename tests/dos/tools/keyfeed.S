/*
 * KEYFEED [/S] KEYFILE PROGRAM [arguments]
 *
 * The key-and-screen harness of the DOS scenarios. It loads KEYFILE (16-bit
 * BIOS key words, scan code high, character low), hooks interrupt 16h and
 * runs PROGRAM as its child. Every key read of the child (functions 00h and
 * 10h) is answered from the key file, and before each answer the text screen
 * is recorded into a numbered file beside KEYFILE: BASE.001, BASE.002, ...
 * When the keys are used up, one more record is written (flagged final) and
 * every read from then on gets Escape, so that a broken scenario ends
 * instead of waiting for ever. A key check (01h, 11h) reports the next key
 * without taking it (after the end: Escape, for the first 100 reads). At the end BASE.END gets the child's result and the
 * counts, and KEYFEED ends with the child's exit code. The key word FFFFh
 * is Ctrl+Break as the BIOS handles it: interrupt 1Bh is called, then the
 * key word 0000h is handed over. With /S it answers
 * the file-sharing installation check (interrupt 2Fh, AX = 1000h) with
 * AL = FFh, "installed". The record and end layouts are in
 * tests/dos/README.md; dosbox/keyfeed.py reads them.
 *
 * A record is written only while DOS is not busy (InDOS and the critical
 * error flag both zero); otherwise the wait is counted as skipped. While it
 * writes, KEYFEED works on its own stack with its own PSP, disk transfer
 * area and critical-error handler, saves the DOS extended error state, and
 * puts all of it back before the child sees the key.
 *
 * A .COM program: one segment, CS = DS = ES = SS = its PSP, code from 100h.
 */
    .code16
    .text
    .globl _start

    MaxKeys      = 4096
    HeaderBytes  = 32
    ScreenBytes  = 4000
    EndBytes     = 16
    OwnStackBytes = 768
    FlagFinal    = 1
    EscapeLimit  = 100
    BreakMark    = 0xFFFF

_start:
    jmp     Main

/* ---- resident part: data ------------------------------------------------ */

oldInt16:       .long 0
oldInt2F:       .long 0
oldInt24:       .long 0
callerPsp:      .word 0
callerDta:      .long 0
callerStack:    .long 0         /* SP, SS */
inDosFlag:      .long 0         /* offset, segment */
busy:           .byte 0
answerShare:    .byte 0
finalWritten:   .byte 0
askedFunction:  .byte 0         /* AH of the read being answered */
keyCount:       .word 0
keyIndex:       .word 0
recordCount:    .word 0
skippedWaits:   .word 0
escapesAfterEnd: .word 0
digitsAt:       .word 0         /* offset of the three digits in recordName */
handle:         .word 0

/* The saved extended error: AX, BX, CX, DX, SI, DI, DS, ES, and three words
 * DOS keeps (as function 5D0Ah takes them back). */
extendedError:  .fill 11, 2, 0

header:
                .ascii "KF"
                .byte 1                 /* layout version */
hdrFunction:    .byte 0
hdrKeysGiven:   .word 0
hdrMode:        .byte 0
hdrColumns:     .byte 0
hdrPage:        .byte 0
hdrCursorColumn: .byte 0
hdrCursorRow:   .byte 0
hdrCursorStart: .byte 0
hdrCursorEnd:   .byte 0
hdrBorder:      .byte 0
hdrDacRed:      .byte 0
hdrDacGreen:    .byte 0
hdrDacBlue:     .byte 0
hdrFlags:       .byte 0
hdrSkipped:     .word 0
hdrNumber:      .word 0
                .fill HeaderBytes - 22, 1, 0

recordName:     .fill 128, 1, 0

/* ---- resident part: interrupt handlers ---------------------------------- */

/* The file-sharing check answered as installed, when asked to. */
Int2FHandler:
    cmpw    $0x1000, %ax
    jne     1f
    cmpb    $0, %cs:answerShare
    je      1f
    movb    $0xFF, %al
    iret
1:  ljmp    *%cs:oldInt2F

/* Disk trouble while recording fails the call instead of asking anybody. */
Int24Handler:
    movb    $3, %al
    iret

Int16Handler:
    cmpb    $0, %cs:busy            /* our own DOS calls check the keyboard */
    jne     Chain16
    cmpb    $0x00, %ah
    je      ReadKey
    cmpb    $0x10, %ah
    je      ReadKey
    cmpb    $0x01, %ah
    je      CheckKey
    cmpb    $0x11, %ah
    je      CheckKey
Chain16:
    ljmp    *%cs:oldInt16

/* 01h, 11h: the next key, ZF clear. Once the keys are used up, Escape is
 * reported as waiting until EscapeLimit of them have been read, then none,
 * so that a loop emptying the keyboard buffer comes to an end. */
CheckKey:
    pushw   %bx
    movw    %cs:keyIndex, %bx
    cmpw    %cs:keyCount, %bx
    jb      1f
    cmpw    $EscapeLimit, %cs:escapesAfterEnd
    jb      1f
    popw    %bx
    pushw   %bp
    movw    %sp, %bp
    orw     $0x0040, 6(%bp)         /* the caller's flags: ZF set, no key */
    popw    %bp
    iret
1:  movb    %ah, %bl
    call    NextKey
    cmpw    $BreakMark, %ax         /* a check sees the key Ctrl+Break leaves */
    jne     2f
    xorw    %ax, %ax
2:  call    FoldForStandard
    popw    %bx
    pushw   %bp
    movw    %sp, %bp
    andw    $~0x0040, 6(%bp)        /* the caller's flags: ZF clear */
    popw    %bp
    iret

/* 00h, 10h: record the screen, then hand over the next key. */
ReadKey:
    sti
    pushw   %bx
    pushw   %cx
    pushw   %dx
    pushw   %si
    pushw   %di
    pushw   %bp
    pushw   %ds
    pushw   %es
    movb    %ah, %cs:askedFunction
    movb    $1, %cs:busy
    /* Our own stack: the caller's may be small. */
    cli
    movw    %sp, %cs:callerStack
    movw    %ss, %cs:callerStack+2
    movw    %cs, %ax
    movw    %ax, %ss
    movw    $ownStackTop, %sp
    sti
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cld

    movw    keyIndex, %ax
    cmpw    keyCount, %ax
    jb      1f
    cmpb    $0, finalWritten        /* used up: one last record */
    jne     2f
    movb    $1, finalWritten
    movb    $FlagFinal, hdrFlags
1:  call    RecordIfDosIsFree
2:  movb    askedFunction, %bl
    call    NextKey
    cmpw    $BreakMark, %ax
    jne     5f
    int     $0x1B                   /* what the keyboard interrupt does on Ctrl+Break */
    xorw    %ax, %ax
5:  call    FoldForStandard
    movw    keyIndex, %bx
    cmpw    keyCount, %bx
    jb      3f
    incw    escapesAfterEnd
    jmp     4f
3:  incw    keyIndex

4:  cli
    movw    callerStack+2, %ss
    movw    callerStack, %sp
    sti
    movb    $0, %cs:busy
    popw    %es
    popw    %ds
    popw    %bp
    popw    %di
    popw    %si
    popw    %dx
    popw    %cx
    popw    %bx
    iret

/* AX = the key at keyIndex, or Escape when the keys are used up. */
NextKey:
    pushw   %si
    movw    %cs:keyIndex, %si
    cmpw    %cs:keyCount, %si
    jb      1f
    movw    $0x011B, %ax
    popw    %si
    ret
1:  shlw    $1, %si
    movw    %cs:keys(%si), %ax
    popw    %si
    ret

/* BL = the function asked. The standard functions know no E0h mark: a grey
 * key comes to them with character 0, as the BIOS gives it. */
FoldForStandard:
    testb   $0x10, %bl
    jnz     1f
    cmpb    $0xE0, %al
    jne     1f
    orb     %ah, %ah
    jz      1f
    xorb    %al, %al
1:  ret

RecordIfDosIsFree:
    les     inDosFlag, %bx
    cmpb    $0, %es:(%bx)
    jne     1f
    cmpb    $0, %es:-1(%bx)         /* the critical error flag, just below */
    jne     1f
    call    Record
    ret
1:  incw    skippedWaits
    ret

/* DS = ES = CS. Writes BASE.nnn: the header and the 4000 bytes of the text
 * screen. */
Record:
    /* DOS state of the interrupted program, kept aside. */
    movb    $0x59, %ah
    xorw    %bx, %bx
    pushw   %ds
    int     $0x21
    movw    %ds, %cs:extendedError+12
    popw    %ds
    movw    %ax, extendedError
    movw    %bx, extendedError+2
    movw    %cx, extendedError+4
    movw    %dx, extendedError+6
    movw    %si, extendedError+8
    movw    %di, extendedError+10
    movw    %es, extendedError+14
    movw    %cs, %ax
    movw    %ax, %es

    movb    $0x51, %ah
    int     $0x21
    movw    %bx, callerPsp
    movb    $0x50, %ah
    movw    %cs, %bx
    int     $0x21

    movb    $0x2F, %ah
    int     $0x21
    movw    %bx, callerDta
    movw    %es, callerDta+2
    movw    %cs, %ax
    movw    %ax, %es
    movb    $0x1A, %ah
    movw    $ownDta, %dx
    int     $0x21

    movw    $0x3524, %ax
    int     $0x21
    movw    %bx, oldInt24
    movw    %es, oldInt24+2
    movw    %cs, %ax
    movw    %ax, %es
    movw    $0x2524, %ax
    movw    $Int24Handler, %dx
    int     $0x21

    call    FillHeader
    call    WriteRecordFile

    pushw   %ds
    movw    $0x2524, %ax
    lds    oldInt24, %dx
    int     $0x21
    popw    %ds
    pushw   %ds
    movb    $0x1A, %ah
    lds    callerDta, %dx
    int     $0x21
    popw    %ds
    movb    $0x50, %ah
    movw    callerPsp, %bx
    int     $0x21

    /* The extended error back as it was (DOS 3.1 and later). */
    movw    $0x5D0A, %ax
    movw    $extendedError, %dx
    int     $0x21
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    ret

FillHeader:
    movb    askedFunction, %al
    movb    %al, hdrFunction
    movw    keyIndex, %ax
    movw    %ax, hdrKeysGiven
    movw    skippedWaits, %ax
    movw    %ax, hdrSkipped
    movb    $0x0F, %ah              /* mode, columns, page */
    int     $0x10
    movb    %al, hdrMode
    movb    %ah, hdrColumns
    movb    %bh, hdrPage
    movb    $0x03, %ah              /* cursor of page 0 */
    xorb    %bh, %bh
    int     $0x10
    movb    %dl, hdrCursorColumn
    movb    %dh, hdrCursorRow
    movb    %ch, hdrCursorStart
    movb    %cl, hdrCursorEnd
    movw    $0x1008, %ax            /* overscan register */
    int     $0x10
    movb    %bh, hdrBorder
    movw    $0x1015, %ax            /* DAC register 4 */
    movw    $4, %bx
    int     $0x10
    movb    %dh, hdrDacRed
    movb    %ch, hdrDacGreen
    movb    %cl, hdrDacBlue
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    ret

WriteRecordFile:
    cmpw    $999, recordCount       /* three digits */
    jae     2f
    incw    recordCount
    movw    recordCount, %ax
    movw    %ax, hdrNumber
    call    PutDigits
    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    $recordName, %dx
    int     $0x21
    jc      2f
    movw    %ax, handle
    movw    %ax, %bx
    movb    $0x40, %ah
    movw    $HeaderBytes, %cx
    movw    $header, %dx
    int     $0x21
    movw    $0xB800, %ax            /* the text screen; mode 7 has it at B000h */
    cmpb    $7, hdrMode
    jne     1f
    movw    $0xB000, %ax
1:  pushw   %ds
    movw    %ax, %ds
    movb    $0x40, %ah
    movw    %cs:handle, %bx
    movw    $ScreenBytes, %cx
    xorw    %dx, %dx
    int     $0x21
    popw    %ds
    call    AppendFrame
    movb    $0x3E, %ah
    movw    handle, %bx
    int     $0x21
    movb    $0, hdrFlags
    ret
2:  incw    skippedWaits
    movb    $0, hdrFlags
    ret

/* DS = ES = CS, the record file open. In VESA mode 101h the picture
 * follows the text screen: its 640 x 480 bytes read through window A at
 * A000h, bank after bank, then the 768 bytes of the DAC (red, green, blue
 * of each register, 0 to 63). The window is put back where the program
 * left it. */
AppendFrame:
    movw    $0x4F03, %ax            /* the current VESA mode */
    int     $0x10
    cmpw    $0x004F, %ax
    jne     9f
    andw    $0x3FFF, %bx            /* without the keep-memory and linear bits */
    cmpw    $0x101, %bx
    jne     9f
    movw    $0x4F01, %ax            /* window A's granularity, in KiB */
    movw    $0x101, %cx
    movw    $modeInfo, %di
    int     $0x10
    cmpw    $0x004F, %ax
    jne     9f
    movw    modeInfo+4, %ax
    testw   %ax, %ax
    jz      9f
    movw    %ax, granularity
    movw    $0x4F05, %ax            /* where window A stands now */
    movw    $0x0100, %bx
    int     $0x10
    movw    %dx, savedWindow
    movw    $0, bankNumber
1:  movw    bankNumber, %ax         /* 64 KiB banks, in granularity units */
    movw    $64, %cx
    mulw    %cx
    divw    granularity
    movw    %ax, %dx
    movw    $0x4F05, %ax
    xorw    %bx, %bx
    int     $0x10
    movw    $0x8000, %cx
    xorw    %dx, %dx
    call    WriteFromWindow
    movw    $0x8000, %cx
    cmpw    $4, bankNumber
    jne     2f
    movw    $0x3000, %cx            /* 307200 = 4 banks + 32768 + 12288 */
2:  movw    $0x8000, %dx
    call    WriteFromWindow
    incw    bankNumber
    cmpw    $5, bankNumber
    jb      1b
    movw    $0x4F05, %ax
    xorw    %bx, %bx
    movw    savedWindow, %dx
    int     $0x10
    movw    $0x1017, %ax            /* the whole DAC into ES:DX */
    xorw    %bx, %bx
    movw    $256, %cx
    movw    $dacBuffer, %dx
    int     $0x10
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movb    $0x40, %ah
    movw    handle, %bx
    movw    $768, %cx
    movw    $dacBuffer, %dx
    int     $0x21
9:  movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    ret

/* CX bytes from A000h:DX into the record file. */
WriteFromWindow:
    pushw   %ds
    movw    $0xA000, %ax
    movw    %ax, %ds
    movb    $0x40, %ah
    movw    %cs:handle, %bx
    int     $0x21
    popw    %ds
    ret

/* AX (0 to 999) as three digits at digitsAt. */
PutDigits:
    movw    digitsAt, %di
    movb    $100, %cl
    divb    %cl                     /* AL hundreds, AH the rest */
    addb    $0x30, %al
    movb    %al, (%di)
    movb    %ah, %al
    xorb    %ah, %ah
    movb    $10, %cl
    divb    %cl
    addb    $0x30, %al
    addb    $0x30, %ah
    movb    %al, 1(%di)
    movb    %ah, 2(%di)
    ret

ownDta:         .fill 128, 1, 0
modeInfo:       .fill 256, 1, 0
dacBuffer:      .fill 768, 1, 0
granularity:    .word 0
savedWindow:    .word 0
bankNumber:     .word 0
keys:           .fill MaxKeys, 2, 0
ownStack:       .fill OwnStackBytes, 1, 0
ownStackTop:

/* ---- transient part: start-up, the child, the end --------------------- */
/* (it lies above the resident part but stays in memory, since KEYFEED is
 * the child's parent, not a resident program) */

keyFileName:    .fill 128, 1, 0
programName:    .fill 128, 1, 0
childTail:      .fill 128, 1, 0
blankFcb:       .byte 0
                .ascii "           "
                .fill 24, 1, 0
execBlock:
                .word 0                 /* our environment */
                .word childTail, 0      /* segment filled in */
                .word blankFcb, 0
                .word blankFcb, 0
endRecord:
                .ascii "KE"
endExitCode:    .byte 0
endHow:         .byte 0
endKeysGiven:   .word 0
endKeyCount:    .word 0
endRecords:     .word 0
endSkipped:     .word 0
endEscapes:     .word 0
                .word 0
usage:          .ascii "KEYFEED [/S] KEYFILE PROGRAM [arguments]\r\n$"
noKeyFile:      .ascii "KEYFEED: cannot read the key file\r\n$"
noProgram:      .ascii "KEYFEED: cannot run the program\r\n$"
mainStackPointer: .word 0

Fail:                               /* DX = message */
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4CFF, %ax
    int     $0x21

/* SI at the command tail: skips blanks. */
SkipBlanks:
1:  lodsb
    cmpb    $0x20, %al
    je      1b
    cmpb    $9, %al
    je      1b
    decw    %si
    ret

/* Copies the word at SI to DI, zero-terminated; SI stays after it. */
CopyWord:
1:  lodsb
    cmpb    $0x20, %al
    jbe     2f
    stosb
    jmp     1b
2:  decw    %si
    xorb    %al, %al
    stosb
    ret

Main:
    cld
    movw    $mainStackTop, %sp      /* inside what we keep: a .COM's stack is at the segment's top */
    /* The command tail: zero it after its carriage return, then read it. */
    movzbw  0x80, %bx
    movb    $0, 0x81(%bx)
    movw    $0x81, %si
    call    SkipBlanks
    cmpb    $0x2F, (%si)
    jne     1f
    movb    1(%si), %al
    orb     $0x20, %al
    cmpb    $0x73, %al
    jne     BadUsage
    movb    $1, answerShare
    addw    $2, %si
    call    SkipBlanks
1:  cmpb    $0x20, (%si)
    jbe     BadUsage
    movw    $keyFileName, %di
    call    CopyWord
    call    SkipBlanks
    cmpb    $0x20, (%si)
    jbe     BadUsage
    movw    $programName, %di
    call    CopyWord
    /* The rest, blank included, is the child's command tail. */
    movw    $childTail+1, %di
    xorw    %cx, %cx
2:  lodsb
    orb     %al, %al
    jz      3f
    cmpb    $13, %al
    je      3f
    stosb
    incw    %cx
    jmp     2b
3:  movb    $13, %al
    stosb
    movb    %cl, childTail

    /* Records go beside the key file, named after it; its name is made
     * absolute, since the child may change drive and directory. */
    movb    $0x60, %ah
    movw    $keyFileName, %si
    movw    $recordName, %di
    int     $0x21
    jnc     4f
    movw    $keyFileName, %si
    movw    $recordName, %di
    movw    $128, %cx
    rep movsb
4:  movw    $recordName, %si        /* the dot of the last name, if any */
    xorw    %bx, %bx
5:  lodsb
    orb     %al, %al
    jz      7f
    cmpb    $0x5C, %al
    jne     6f
    xorw    %bx, %bx
6:  cmpb    $0x2E, %al
    jne     5b
    movw    %si, %bx
    decw    %bx
    jmp     5b
7:  orw     %bx, %bx
    jnz     8f
    movw    %si, %bx
    decw    %bx
8:  movb    $0x2E, (%bx)
    incw    %bx
    movw    %bx, digitsAt
    movb    $0, 3(%bx)

    /* The keys. */
    movw    $0x3D00, %ax
    movw    $keyFileName, %dx
    int     $0x21
    jc      NoKeyFile
    movw    %ax, %bx
    movb    $0x3F, %ah
    movw    $MaxKeys*2, %cx
    movw    $keys, %dx
    int     $0x21
    jc      NoKeyFile
    shrw    $1, %ax
    movw    %ax, keyCount
    movb    $0x3E, %ah
    int     $0x21

    movb    $0x34, %ah              /* where DOS keeps its InDOS flag */
    int     $0x21
    movw    %bx, inDosFlag
    movw    %es, inDosFlag+2
    movw    %cs, %ax
    movw    %ax, %es

    /* Give the child all memory above us. */
    movw    $programEnd+15, %bx
    shrw    $4, %bx
    movb    $0x4A, %ah
    int     $0x21

    movw    $0x3516, %ax
    int     $0x21
    movw    %bx, oldInt16
    movw    %es, oldInt16+2
    movw    $0x352F, %ax
    int     $0x21
    movw    %bx, oldInt2F
    movw    %es, oldInt2F+2
    movw    %cs, %ax
    movw    %ax, %es
    movw    $0x2516, %ax
    movw    $Int16Handler, %dx
    int     $0x21
    movw    $0x252F, %ax
    movw    $Int2FHandler, %dx
    int     $0x21

    movw    %cs, execBlock+4
    movw    %cs, execBlock+8
    movw    %cs, execBlock+12
    movw    %sp, mainStackPointer   /* DOS 2 kept no registers over an exec */
    movw    $0x4B00, %ax
    movw    $programName, %dx
    movw    $execBlock, %bx
    int     $0x21
    cli
    movw    %cs, %bx
    movw    %bx, %ss
    movw    %cs:mainStackPointer, %sp
    sti
    movw    %bx, %ds
    movw    %bx, %es
    cld
    pushf
    call    Unhook
    popf
    jnc     9f
    movw    $noProgram, %dx
    jmp     Fail
9:  movb    $0x4D, %ah
    int     $0x21
    movw    %ax, endExitCode        /* AL the code, AH how it ended */
    call    WriteEnd
    movb    endExitCode, %al
    movb    $0x4C, %ah
    int     $0x21

Unhook:
    pushw   %ds
    movw    $0x2516, %ax
    lds    oldInt16, %dx
    int     $0x21
    popw    %ds
    pushw   %ds
    movw    $0x252F, %ax
    lds    oldInt2F, %dx
    int     $0x21
    popw    %ds
    ret

WriteEnd:
    movw    keyIndex, %ax
    movw    %ax, endKeysGiven
    movw    keyCount, %ax
    movw    %ax, endKeyCount
    movw    recordCount, %ax
    movw    %ax, endRecords
    movw    skippedWaits, %ax
    movw    %ax, endSkipped
    movw    escapesAfterEnd, %ax
    movw    %ax, endEscapes
    movw    digitsAt, %di
    movw    $0x4E45, (%di)          /* "EN" */
    movb    $0x44, 2(%di)
    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    $recordName, %dx
    int     $0x21
    jc      1f
    movw    %ax, %bx
    movb    $0x40, %ah
    movw    $EndBytes, %cx
    movw    $endRecord, %dx
    int     $0x21
    movb    $0x3E, %ah
    int     $0x21
1:  ret

BadUsage:
    movw    $usage, %dx
    jmp     Fail
NoKeyFile:
    movw    $noKeyFile, %dx
    jmp     Fail

mainStack:      .fill 256, 1, 0
mainStackTop:
programEnd:
