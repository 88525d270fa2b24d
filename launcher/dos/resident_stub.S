// The resident stub and the read-back routines, as master copies that the
// launcher copies into the resident area (the first 88 paragraphs of the
// main block, offsets from the PSP), and the launcher's way in and out of
// them. Only relative jumps and fixed offsets in the PSP's segment: nothing
// here may need the program's code or data, which are gone while the stub
// runs.
//
//   031Ah  RecreateBlock, the critical-error answer "fail", the releases
//   0405h  IRET (interrupt 00h and, after the child, 23h point here)
//   0406h  the entry: release the memory, run the child, take it back
//   04D0h  the read-back routine of the medium in use (168 bytes)

    .code16

#define AT(label) ((label) - ResidentStubMaster + 0x31A)

// Resident area.
#define STUB_STACK_POINTER 0x90
#define SAVED_DIVIDE 0x92
#define SAVED_JOB_FILES 0x96
#define SAVED_HANDLE_TABLE 0xAA
#define HIDDEN_HANDLES 0xB0
#define DUPLICATES 0xB6
#define PROGRAM_PATH 0xBC
#define EXEC_PARAMETERS 0x82
#define EXEC_RESULT 0x313
#define EXEC_FLAGS 0x315
#define RECREATE_WORD 0x317
#define CHILD_BREAK 0x578
#define CHILD_CRITICAL 0x57C
#define JOB_FILES 0x18
#define HANDLE_TABLE 0x32
// The SwapControlBlock copy.
#define SCB 0x28F
#define SCB_XMS_ENTRY (SCB + 0)
#define SCB_FIRST (SCB + 4)
#define SCB_MAIN (SCB + 6)
#define SCB_KEPT_ENV (SCB + 10)
#define SCB_EMS_FRAME (SCB + 12)
#define SCB_HANDLE (SCB + 14)
#define SCB_METHOD (SCB + 18)
#define SCB_FILE_NAME (SCB + 19)
// The current BlockDescriptor.
#define DESC 0x2F3
#define DESC_SEGMENT (DESC + 0)
#define DESC_SIZE (DESC + 2)
#define DESC_FIRST_BYTE (DESC + 4)
#define DESC_SAVED (DESC + 6)
#define DESC_FOLLOWING (DESC + 8)
// The extended-memory move record.
#define MOVE 0x303
#define MOVE_LENGTH (MOVE + 0)
#define MOVE_SOURCE_HANDLE (MOVE + 4)
#define MOVE_SOURCE_OFFSET (MOVE + 6)
#define MOVE_DESTINATION_HANDLE (MOVE + 10)
#define MOVE_DESTINATION_OFFSET (MOVE + 12)
#define MOVE_DESTINATION_SEGMENT (MOVE + 14)

// On failure the read-back routines go to ReleaseAndExit through its
// offset in the PSP, since they run at a place of their own.
.macro FailExit
    movw $AT(ReleaseAndExit), %ax
    jmp *%ax
.endm

    .section .resident_stub, "ax"
    .balign 16
    .globl ResidentStubMaster
ResidentStubMaster:

// Makes a free block of exactly DESC_SIZE paragraphs begin at the MCB
// DESC_SEGMENT, walking the chain from the scan position (SCB_FIRST, which
// then becomes the target, so that blocks are re-created in chain order).
// Carry set when the memory there is not free. DS = PSP; keeps the general
// registers.
RecreateBlock:
    pushaw
    xorw %si, %si                   // a zero base: MCB fields as %es:n(%si)
    movw DESC_SEGMENT, %di
    movw SCB_FIRST, %ax
1:  movw %ax, %es
    cmpw %di, %ax
    jae 3f
    movw %es:3(%si), %dx
    addw %ax, %dx
    incw %dx                        // the next MCB
    cmpw %di, %dx
    ja 2f                           // the target lies inside this block
    cmpb $'Z', %es:(%si)
    je 9f
    xchgw %dx, %ax
    jmp 1b
2:  cmpw %si, %es:1(%si)            // split a free block at the target
    jne 9f
    movw %dx, %bx
    subw %di, %bx
    decw %bx                        // the part from the target on, less its MCB
    movw %di, %bp
    subw %ax, %bp
    decw %bp
    movw %bp, %es:3(%si)
    movb $'M', %cl
    xchgb %cl, %es:(%si)
    movw %di, %es
    call 7f
    jmp 4f
3:  jne 9f                          // the walk has passed the target
4:  cmpw %si, %es:1(%si)            // the block at the target must be free
    jne 9f
5:  movw %es:3(%si), %bx            // merge free blocks until it is big enough
    movw DESC_SIZE, %cx
    cmpw %cx, %bx
    jae 6f
    cmpb $'Z', %es:(%si)
    je 9f
    leaw 1(%bx,%di), %dx
    movw %dx, %fs
    cmpw %si, %fs:1(%si)
    jne 9f
    addw %fs:3(%si), %bx
    incw %bx
    movw %bx, %es:3(%si)
    movb %fs:(%si), %al
    movb %al, %es:(%si)
    jmp 5b
6:  je 8f                           // larger: the rest becomes a free block
    subw %cx, %bx
    decw %bx
    movw %cx, %es:3(%si)
    movb $'M', %cl
    xchgb %cl, %es:(%si)
    leaw 1(%di), %dx
    addw %es:3(%si), %dx
    movw %dx, %es
    call 7f
8:  movw %di, SCB_FIRST
    popaw
    clc
    ret
9:  popaw
    stc
    ret
7:  movb %cl, %es:(%si)             // a free MCB at ES: type CL, size BX
    movw %si, %es:1(%si)
    movw %bx, %es:3(%si)
    ret

// Interrupt 24h while the stub's own DOS calls run: fail the call.
    .globl CriticalErrorFails
CriticalErrorFails:
    movb $3, %al
    iret

// Sets interrupt AL to the far pointer at DS:SI.
SetVectorFrom:
    pushw %ds
    ldsw (%si), %dx
    movb $0x25, %ah
    int $0x21
    popw %ds
    ret

// The program's memory cannot be brought back: release the medium (the
// read-back routine's release at 04D2h), give DOS back the job file table
// (so that it closes the program's files) and the divide-error vector, and
// end with exit code 255.
ReleaseAndExit:
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    cld
    movw $0x4D2, %ax
    call *%ax
    movw $SAVED_JOB_FILES, %si
    movw $JOB_FILES, %di
    movw $20, %cx
    rep movsb                       // SI is now at the saved handle-table words
    movw $HANDLE_TABLE, %di
    movb $6, %cl
    rep movsb
    movw $SAVED_DIVIDE, %si
    movb $0x00, %al
    call SetVectorFrom
    movw $0x4CFF, %ax
    int $0x21

    .org 0x405 - 0x31A
    iret

// The entry (0406h). DS = ES = SS = CS = PSP; the launcher's continuation
// is on top of the resident stack.
StubEntry:
    cld
    movw $88, %bx                   // shrink the main block to the resident area
    movb $0x4A, %ah
    int $0x21
    movw SCB_FIRST, %ax             // release every other block of ours
1:  movw %ax, %es
    movb %es:0, %cl
    movw %es:3, %dx
    movw %cs, %bx
    cmpw %bx, %es:1
    jne 2f
    cmpw SCB_MAIN, %ax
    je 2f
    cmpw SCB_KEPT_ENV, %ax
    je 2f
    pushw %ax
    incw %ax
    movw %ax, %es
    movb $0x49, %ah
    int $0x21
    popw %ax
2:  cmpb $'Z', %cl
    je 3f
    addw %dx, %ax
    incw %ax
    jmp 1b
3:  movw $SAVED_DIVIDE, %si         // the child runs with the start-up vectors
    movb $0x00, %al
    call SetVectorFrom
    movw $CHILD_BREAK, %si
    movb $0x23, %al
    call SetVectorFrom
    movw $CHILD_CRITICAL, %si
    movb $0x24, %al
    call SetVectorFrom
    pushw %cs
    popw %es
    movw $PROGRAM_PATH, %dx
    movw $EXEC_PARAMETERS, %bx
    movw $0x4B00, %ax
    int $0x21
    // DOS 2 keeps no register across the call: only CS is known.
    movw %ax, %cs:EXEC_RESULT
    sbbw %ax, %ax                   // bit 0 set: the call failed
    movw %ax, %cs:EXEC_FLAGS
    cli
    movw %cs, %ax
    movw %ax, %ss
    movw %cs:STUB_STACK_POINTER, %sp
    sti
    movw %ax, %ds
    movw %ax, %es
    cld
    movw $0x405, %dx                // our own vectors for our own DOS calls
    movw $0x2500, %ax
    int $0x21
    movw $0x2523, %ax
    int $0x21
    movw $AT(CriticalErrorFails), %dx
    movw $0x2524, %ax
    int $0x21
    movw $HIDDEN_HANDLES, %si       // handles 5 to 10 as they were after redirection
    movw $JOB_FILES + 5, %di
    movw $6, %cx
    rep movsb
    xorw %cx, %cx                   // standard handles back, duplicates closed
    movw $DUPLICATES, %si
4:  lodsw
    cmpw $0xFFFF, %ax
    je 5f
    xchgw %ax, %bx
    movb $0x46, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
5:  incw %cx
    cmpw $3, %cx
    jb 4b
    movw DESC_SIZE, %bx             // grow the main block back
    movb $0x4A, %ah
    int $0x21
    jc ReleaseAndExit
    movw $0x4D0, %ax
    jmp *%ax

// Each read-back routine starts with a jump over its release (at 04D2h),
// which ReleaseAndExit calls too; it returns to the continuation with a far
// return once all blocks are back and the medium is released.
    .org 0x4D0 - 0x31A
    .globl ReadBackEmsMaster
ReadBackEmsMaster:
    jmp 1f
    movb $0x45, %ah                 // release: deallocate the pages
    movw SCB_HANDLE, %dx
    int $0x67
    ret
1:  xorw %bp, %bp                   // the next logical page
    movw $1024, %di                 // paragraphs used of the mapped page: full
2:  movw DESC_FIRST_BYTE, %ax
    shrw $4, %ax
    addw DESC_SEGMENT, %ax
    movw %ax, %es
    movw DESC_SAVED, %si
3:  testw %si, %si
    jz 4f
    call 6f
    jc 9f
    movw $1024, %cx
    subw %di, %cx
    cmpw %si, %cx
    jbe 31f
    movw %si, %cx
31: pushaw
    pushw %ds
    movw %di, %si
    shlw $4, %si
    xorw %di, %di
    shlw $3, %cx
    movw SCB_EMS_FRAME, %ds
    rep movsw
    popw %ds
    popaw
    addw %cx, %di
    subw %cx, %si
    movw %es, %ax
    addw %cx, %ax
    movw %ax, %es
    jmp 3b
4:  cmpw $0, DESC_FOLLOWING
    je 5f
    call 6f
    jc 9f
    pushaw
    pushw %ds
    pushw %cs
    popw %es
    movw %di, %si
    shlw $4, %si
    movw $DESC, %di
    movw $8, %cx
    movw SCB_EMS_FRAME, %ds
    rep movsw
    popw %ds
    popaw
    incw %di
    call *RECREATE_WORD
    jc 9f
    jmp 2b
5:  call ReadBackEmsMaster + 2
    lretw
6:  cmpw $1024, %di                 // maps the next page when this one is full
    cmc
    jnc 7f
    movw $0x4400, %ax
    movw %bp, %bx
    movw SCB_HANDLE, %dx
    int $0x67
    incw %bp
    xorw %di, %di
    cmpb $1, %ah
    cmc
7:  ret
9:  FailExit

    .org 0x4D0 - 0x31A + 168
    .globl ReadBackXmsMaster
ReadBackXmsMaster:
    jmp 1f
    movb $0x0A, %ah                 // release: free the extended block
    movw SCB_HANDLE, %dx
    lcallw *SCB_XMS_ENTRY
    ret
1:  movw SCB_HANDLE, %ax
    movw %ax, MOVE_SOURCE_HANDLE
    movl $0, MOVE_SOURCE_OFFSET
    movw $0, MOVE_DESTINATION_HANDLE
2:  movzwl DESC_SAVED, %eax
    shll $4, %eax
    movl %eax, MOVE_LENGTH
    movw DESC_FIRST_BYTE, %ax
    movw %ax, MOVE_DESTINATION_OFFSET
    movw DESC_SEGMENT, %ax
    movw %ax, MOVE_DESTINATION_SEGMENT
    call 7f
    jc 9f
    cmpw $0, DESC_FOLLOWING
    je 5f
    movl $16, MOVE_LENGTH
    movw $DESC, MOVE_DESTINATION_OFFSET
    movw %cs, MOVE_DESTINATION_SEGMENT
    call 7f
    jc 9f
    call *RECREATE_WORD
    jc 9f
    jmp 2b
5:  call ReadBackXmsMaster + 2
    lretw
7:  movw $MOVE, %si                 // one move; the source offset moves on
    movb $0x0B, %ah
    lcallw *SCB_XMS_ENTRY
    movl MOVE_LENGTH, %edx
    addl %edx, MOVE_SOURCE_OFFSET
    cmpw $1, %ax                    // 1 = moved
    je 8f
    stc
8:  ret
9:  FailExit

    .org 0x4D0 - 0x31A + 2 * 168
    .globl ReadBackFileMaster
ReadBackFileMaster:
    jmp 1f
    movw SCB_HANDLE, %bx            // release: close the file if open, delete it
    cmpw $0xFFFF, %bx
    je 11f
    movb $0x3E, %ah
    int $0x21
11: movw $SCB_FILE_NAME, %dx
    movb $0x41, %ah
    int $0x21
    ret
1:  movw $SCB_FILE_NAME, %dx
    movw $0x3D00, %ax
    int $0x21
    jc 9f
    movw %ax, SCB_HANDLE
2:  movw DESC_FIRST_BYTE, %bp
    shrw $4, %bp
    addw DESC_SEGMENT, %bp          // segment of the first byte saved
    movw DESC_SAVED, %si
3:  testw %si, %si
    jz 4f
    movw %si, %di                   // 32 KiB pieces, the last up to 8FFh paragraphs
    cmpw $0x8FF, %di
    jbe 31f
    movw $0x800, %di
31: movw %di, %cx
    shlw $4, %cx
    movw SCB_HANDLE, %bx
    pushw %ds
    movw %bp, %ds
    xorw %dx, %dx
    movb $0x3F, %ah
    int $0x21
    popw %ds
    jc 9f
    cmpw %cx, %ax
    jne 9f
    addw %di, %bp
    subw %di, %si
    jmp 3b
4:  cmpw $0, DESC_FOLLOWING
    je 5f
    movw SCB_HANDLE, %bx
    movw $16, %cx
    movw $DESC, %dx
    movb $0x3F, %ah
    int $0x21
    jc 9f
    cmpw %cx, %ax
    jne 9f
    call *RECREATE_WORD
    jc 9f
    jmp 2b
5:  call ReadBackFileMaster + 2
    lretw
9:  FailExit

    .org 0x4D0 - 0x31A + 3 * 168
    .globl ResidentStubMasterEnd
ResidentStubMasterEnd:

// uint16_t EnterResidentStub(uint16_t psp, uint16_t (*writeMainBlock)())
//
// Called with the resident area built. Saves the caller's registers on its
// own stack, then calls writeMainBlock, which writes the main block to the
// medium: that write is the moment the program's memory is captured, so the
// stack as it stands then (this routine's frame included) is what comes
// back after the child. A failure comes back as writeMainBlock's result.
// Otherwise the stack pointer goes into the resident area (PSP:005Ch), the
// stack switches to the resident one, the continuation's address is pushed
// and the stub runs; the read-back routine returns to the continuation,
// which finds the stack again through PSP:005Ch and returns 0.
    .globl EnterResidentStub
EnterResidentStub:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    calll *28(%esp)                 // 20 bytes pushed, the return address, psp
    testw %ax, %ax
    jnz 1f
    movw 24(%esp), %ax              // the PSP
    movw %ax, %es
    movw %ss, %es:0x5C
    movw %sp, %es:0x5E
    cli
    movw %ax, %ss
    movl $0x28E, %esp
    sti
    movw %ax, %ds
    pushw %cs
    pushw $ResidentContinuation
    movw %sp, STUB_STACK_POINTER
    pushw %ax
    pushw $0x406
    lretw
ResidentContinuation:
    // SS is the PSP: the read-back routine returned on the resident stack.
    movw %ss:0x5E, %bx
    movw %ss:0x5C, %ax
    cli
    movw %ax, %ss
    movzwl %bx, %esp
    sti
    cld
    xorl %eax, %eax
1:  popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

// Interrupt 23h while the launcher itself swaps out: Ctrl-Break is ignored
// (a critical error fails the call: the platform's failing handler).
    .globl LauncherBreakHandler
LauncherBreakHandler:
    iret

    .section .note.GNU-stack, "", @progbits
