// Entry point of every DOS program. DOS enters here with DS = ES = the PSP,
// CS:IP and SS:SP as the MZ header gives them, and the program's block holding
// all free memory. CodeParagraphs, BssStart, ProgramParagraphs and the other
// layout symbols are computed by dos.ld.

    .code16
    .section .text.start, "ax"
    .globl Start
    .globl Is386                    // in the link map, for the CPU check's test
Start:
    // The compiled code is 386 code: on an 8086 or a 286 its first 32-bit
    // instruction would hang the machine. Before any of it runs, the flags
    // tell: an 8086 keeps bits 12-15 of FLAGS set, a 286 in real mode keeps
    // bits 12-14 clear, a 386 lets them change. Every other flag keeps its
    // value throughout, and the flags are put back as DOS gave them.
    pushfw
    popw %cx                        // the flags as DOS gave them
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je NotA386                      // 8086 or 8088
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jz NotA386                      // 286
    jmp Is386

NotA386:
    pushw %cs
    popw %ds
    movw $NeedsA386Text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4CFF, %ax               // exit code 255
    int $0x21

NeedsA386Text:
    .ascii "This program needs an 80386 processor or later.\r\n$"

Is386:
    movw %ds, %bx                   // the PSP, kept until the bss is clear

    // Data segment = the paragraph after the code; the header already put
    // SS there, set it anyway so nothing depends on the loader.
    movw %cs, %ax
    addw $CodeParagraphs, %ax
    cli
    movw %ax, %ss
    movl $InitialStackPointer, %esp // compiled code addresses the stack through
                                    // all of ESP: its upper half must be zero
    sti
    movw %ax, %ds
    movw %ax, %es
    cld

    // DOS does not clear memory beyond the loaded image.
    movw $BssStart, %di
    movw $BssBytes, %cx
    xorb %al, %al
    rep stosb

    movw %bx, programSegmentPrefix

    // Give back everything beyond the image, so DOS can hand out blocks and
    // run children. Shrinking a block cannot fail while the chain is sound.
    movw %bx, %es
    movw $ProgramParagraphs, %bx
    movb $0x4A, %ah
    int $0x21
    movw %ds, %ax
    movw %ax, %es

    // Dynamic initialisers of statics, if the compiler emitted any.
    movw $InitArrayStart, %si
1:  cmpw $InitArrayEnd, %si
    jae 2f
    calll *(%si)                    // entries are 32-bit code offsets
    addw $4, %si
    jmp 1b
2:
    calll _Z11ProgramMainv
    movw $0x4C00, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
