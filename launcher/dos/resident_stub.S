// The resident stub and the read-back routines, as master copies that the
// launcher copies into the resident area (resident_layout.h: the first 88
// paragraphs of the main block, offsets from the PSP), and the launcher's
// way in and out of them. Only relative jumps and fixed offsets in the PSP's
// segment: nothing here may need the program's code or data, which are gone
// while the stub runs.
//
//   RES_STUB               RecreateBlock, the critical-error answer "fail", the releases
//   RES_STUB_RETURN        IRET (interrupt 00h and, after the child, 23h point here)
//   RES_STUB_ENTRY         the entry: release the memory, run the child, take it back
//   RES_READ_BACK          the read-back routine of the medium in use
//   RES_READ_BACK_RELEASE  its release of the medium

#include "launcher/dos/resident_layout.h"
#include "platform/dos/dos_records.h"

    .code16

// Where a label of the master copy lies in the resident area, and where a
// place in the resident area lies in the master copy (the section begins
// with it).
#define AT(label) ((label) - ResidentStubMaster + RES_STUB)
#define MASTER(offset) ((offset) - RES_STUB)
// A field of the resident copies of the SwapControlBlock, the current
// BlockDescriptor and the extended-memory move record.
#define SCB(field) (RES_CONTROL_BLOCK + SCB_##field)
#define DESC(field) (RES_DESCRIPTOR + DESC_##field)
#define MOVE(field) (RES_XMS_MOVE + XMS_MOVE_##field)

// The linker script keeps the program's code out of the resident area.
    .globl ResidentAreaBytes
    .set ResidentAreaBytes, RESIDENT_AREA_BYTES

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

// Makes a free block of exactly DESC(BLOCK_SIZE) paragraphs begin at the
// MCB DESC(BLOCK_SEGMENT), walking the chain from the scan position
// (SCB(FIRST_BLOCK), which then becomes the target, so that blocks are
// re-created in chain order). Carry set when the memory there is not free.
// DS = PSP; keeps the general registers.
RecreateBlock:
    pushaw
    xorw %si, %si                   // a zero base: MCB fields as %es:n(%si)
    movw DESC(BLOCK_SEGMENT), %di
    movw SCB(FIRST_BLOCK), %ax
1:  movw %ax, %es
    cmpw %di, %ax
    jae 3f
    movw %es:MCB_SIZE(%si), %dx
    addw %ax, %dx
    incw %dx                        // the next MCB
    cmpw %di, %dx
    ja 2f                           // the target lies inside this block
    cmpb $MCB_LAST, %es:MCB_TYPE(%si)
    je 9f
    xchgw %dx, %ax
    jmp 1b
2:  cmpw %si, %es:MCB_OWNER(%si)    // split a free block at the target
    jne 9f
    movw %dx, %bx
    subw %di, %bx
    decw %bx                        // the part from the target on, less its MCB
    movw %di, %bp
    subw %ax, %bp
    decw %bp
    movw %bp, %es:MCB_SIZE(%si)
    movb $MCB_MIDDLE, %cl
    xchgb %cl, %es:MCB_TYPE(%si)
    movw %di, %es
    call 7f
    jmp 4f
3:  jne 9f                          // the walk has passed the target
4:  cmpw %si, %es:MCB_OWNER(%si)    // the block at the target must be free
    jne 9f
5:  movw %es:MCB_SIZE(%si), %bx     // merge free blocks until it is big enough
    movw DESC(BLOCK_SIZE), %cx
    cmpw %cx, %bx
    jae 6f
    cmpb $MCB_LAST, %es:MCB_TYPE(%si)
    je 9f
    leaw 1(%bx,%di), %dx
    movw %dx, %fs
    cmpw %si, %fs:MCB_OWNER(%si)
    jne 9f
    addw %fs:MCB_SIZE(%si), %bx
    incw %bx
    movw %bx, %es:MCB_SIZE(%si)
    movb %fs:MCB_TYPE(%si), %al
    movb %al, %es:MCB_TYPE(%si)
    jmp 5b
6:  je 8f                           // larger: the rest becomes a free block
    subw %cx, %bx
    decw %bx
    movw %cx, %es:MCB_SIZE(%si)
    movb $MCB_MIDDLE, %cl
    xchgb %cl, %es:MCB_TYPE(%si)
    leaw 1(%di), %dx
    addw %es:MCB_SIZE(%si), %dx
    movw %dx, %es
    call 7f
8:  movw %di, SCB(FIRST_BLOCK)
    popaw
    clc
    ret
9:  popaw
    stc
    ret
7:  movb %cl, %es:MCB_TYPE(%si)     // a free MCB at ES: type CL, size BX
    movw %si, %es:MCB_OWNER(%si)
    movw %bx, %es:MCB_SIZE(%si)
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
// read-back routine's release), give DOS back the job file table (so that
// it closes the program's files) and the divide-error vector, and end with
// exit code 255.
ReleaseAndExit:
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    cld
    movw $RES_READ_BACK_RELEASE, %ax
    call *%ax
    movw $RES_SAVED_JOB_FILE_TABLE, %si
    movw $PSP_JOB_FILE_TABLE, %di
    movw $PSP_JOB_FILE_ENTRIES, %cx
    rep movsb                       // SI is now at the saved handle-table words
    movw $PSP_HANDLE_TABLE_SIZE, %di
    movb $PSP_HANDLE_TABLE_BYTES, %cl
    rep movsb
    movw $RES_SAVED_DIVIDE_VECTOR, %si
    movb $0x00, %al
    call SetVectorFrom
    movw $0x4CFF, %ax
    int $0x21

    .org MASTER(RES_STUB_RETURN)
    iret

// The entry (RES_STUB_ENTRY). DS = ES = SS = CS = PSP; the launcher's
// continuation is on top of the resident stack.
    .org MASTER(RES_STUB_ENTRY)
StubEntry:
    cld
    movw $RESIDENT_PARAGRAPHS, %bx  // shrink the main block to the resident area
    movb $0x4A, %ah
    int $0x21
    movw SCB(FIRST_BLOCK), %ax      // release every other block of ours
1:  movw %ax, %es
    movb %es:MCB_TYPE, %cl
    movw %es:MCB_SIZE, %dx
    movw %cs, %bx
    cmpw %bx, %es:MCB_OWNER
    jne 2f
    cmpw SCB(MAIN_BLOCK), %ax
    je 2f
    cmpw SCB(KEPT_ENV_BLOCK), %ax
    je 2f
    pushw %ax
    incw %ax
    movw %ax, %es
    movb $0x49, %ah
    int $0x21
    popw %ax
2:  cmpb $MCB_LAST, %cl
    je 3f
    addw %dx, %ax
    incw %ax
    jmp 1b
3:  movw $RES_SAVED_DIVIDE_VECTOR, %si // the child runs with the start-up vectors
    movb $0x00, %al
    call SetVectorFrom
    movw $RES_CHILD_BREAK_VECTOR, %si
    movb $0x23, %al
    call SetVectorFrom
    movw $RES_CHILD_CRITICAL_VECTOR, %si
    movb $0x24, %al
    call SetVectorFrom
    pushw %cs
    popw %es
    movw $RES_PROGRAM_PATH, %dx
    movw $RES_EXEC_PARAMETERS, %bx
    movw $0x4B00, %ax
    int $0x21
    // DOS 2 keeps no register across the call: only CS is known.
    movw %ax, %cs:RES_EXEC_RESULT
    sbbw %ax, %ax                   // bit 0 set: the call failed
    movw %ax, %cs:RES_EXEC_FLAGS
    cli
    movw %cs, %ax
    movw %ax, %ss
    movw %cs:RES_STUB_STACK_POINTER, %sp
    sti
    movw %ax, %ds
    movw %ax, %es
    cld
    movw $RES_STUB_RETURN, %dx      // our own vectors for our own DOS calls
    movw $0x2500, %ax
    int $0x21
    movw $0x2523, %ax
    int $0x21
    movw $AT(CriticalErrorFails), %dx
    movw $0x2524, %ax
    int $0x21
    movw $RES_HIDDEN_HANDLES, %si   // handles 5 to 10 as they were after redirection
    movw $PSP_JOB_FILE_TABLE + FIRST_HIDDEN_HANDLE, %di
    movw $HIDDEN_HANDLES, %cx
    rep movsb
    xorw %cx, %cx                   // standard handles back, duplicates closed
    movw $RES_DUPLICATES, %si
4:  lodsw
    cmpw $0xFFFF, %ax
    je 5f
    xchgw %ax, %bx
    movb $0x46, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
5:  incw %cx
    cmpw $STANDARD_HANDLES, %cx
    jb 4b
    movw DESC(BLOCK_SIZE), %bx      // grow the main block back
    movb $0x4A, %ah
    int $0x21
    jc ReleaseAndExit
    movw $RES_READ_BACK, %ax
    jmp *%ax

// Each read-back routine starts with a short jump over its release, which
// ReleaseAndExit calls too at RES_READ_BACK_RELEASE (the .org after the
// jump fails the assembly should the jump ever grow over that place); it
// returns to the continuation with a far return once all blocks are back
// and the medium is released. The three master copies lie one after
// another.
#define READ_BACK_MASTER(n) (MASTER(RES_READ_BACK) + (n) * RES_READ_BACK_BYTES)
#define RELEASE_IN_MASTER(n) (READ_BACK_MASTER(n) + RES_READ_BACK_RELEASE - RES_READ_BACK)

    .org READ_BACK_MASTER(0)
    .globl ReadBackEmsMaster
ReadBackEmsMaster:
    jmp 1f
    .org RELEASE_IN_MASTER(0)
EmsRelease:
    movb $0x45, %ah                 // release: deallocate the pages
    movw SCB(MEDIUM_HANDLE), %dx
    int $0x67
    ret
1:  xorw %bp, %bp                   // the next logical page
    movw $EMS_PAGE_PARAGRAPHS, %di  // paragraphs used of the mapped page: full
2:  movw DESC(FIRST_BYTE), %ax
    shrw $4, %ax
    addw DESC(BLOCK_SEGMENT), %ax
    movw %ax, %es
    movw DESC(SAVED_PARAGRAPHS), %si
3:  testw %si, %si
    jz 4f
    call 6f
    jc 9f
    movw $EMS_PAGE_PARAGRAPHS, %cx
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
    movw SCB(EMS_FRAME), %ds
    rep movsw
    popw %ds
    popaw
    addw %cx, %di
    subw %cx, %si
    movw %es, %ax
    addw %cx, %ax
    movw %ax, %es
    jmp 3b
4:  cmpw $0, DESC(BLOCKS_FOLLOWING)
    je 5f
    call 6f
    jc 9f
    pushaw
    pushw %ds
    pushw %cs
    popw %es
    movw %di, %si
    shlw $4, %si
    movw $RES_DESCRIPTOR, %di
    movw $BLOCK_DESCRIPTOR_BYTES / 2, %cx
    movw SCB(EMS_FRAME), %ds
    rep movsw
    popw %ds
    popaw
    incw %di
    call *RES_RECREATE_BLOCK_WORD
    jc 9f
    jmp 2b
5:  call EmsRelease
    lretw
6:  cmpw $EMS_PAGE_PARAGRAPHS, %di  // maps the next page when this one is full
    cmc
    jnc 7f
    movw $0x4400, %ax
    movw %bp, %bx
    movw SCB(MEDIUM_HANDLE), %dx
    int $0x67
    incw %bp
    xorw %di, %di
    cmpb $1, %ah
    cmc
7:  ret
9:  FailExit

    .org READ_BACK_MASTER(1)
    .globl ReadBackXmsMaster
ReadBackXmsMaster:
    jmp 1f
    .org RELEASE_IN_MASTER(1)
XmsRelease:
    movb $0x0A, %ah                 // release: free the extended block
    movw SCB(MEDIUM_HANDLE), %dx
    lcallw *SCB(XMS_ENTRY)
    ret
1:  movw SCB(MEDIUM_HANDLE), %ax
    movw %ax, MOVE(SOURCE_HANDLE)
    movl $0, MOVE(SOURCE_OFFSET)
    movw $0, MOVE(DESTINATION_HANDLE)
2:  movzwl DESC(SAVED_PARAGRAPHS), %eax
    shll $4, %eax
    movl %eax, MOVE(LENGTH)
    movw DESC(FIRST_BYTE), %ax
    movw %ax, MOVE(DESTINATION_OFFSET)
    movw DESC(BLOCK_SEGMENT), %ax
    movw %ax, MOVE(DESTINATION_SEGMENT)
    call 7f
    jc 9f
    cmpw $0, DESC(BLOCKS_FOLLOWING)
    je 5f
    movl $BLOCK_DESCRIPTOR_BYTES, MOVE(LENGTH)
    movw $RES_DESCRIPTOR, MOVE(DESTINATION_OFFSET)
    movw %cs, MOVE(DESTINATION_SEGMENT)
    call 7f
    jc 9f
    call *RES_RECREATE_BLOCK_WORD
    jc 9f
    jmp 2b
5:  call XmsRelease
    lretw
7:  movw $RES_XMS_MOVE, %si         // one move; the source offset moves on
    movb $0x0B, %ah
    lcallw *SCB(XMS_ENTRY)
    movl MOVE(LENGTH), %edx
    addl %edx, MOVE(SOURCE_OFFSET)
    cmpw $1, %ax                    // 1 = moved
    je 8f
    stc
8:  ret
9:  FailExit

    .org READ_BACK_MASTER(2)
    .globl ReadBackFileMaster
ReadBackFileMaster:
    jmp 1f
    .org RELEASE_IN_MASTER(2)
FileRelease:
    movw SCB(MEDIUM_HANDLE), %bx    // release: close the file if open, delete it
    cmpw $0xFFFF, %bx
    je 11f
    movb $0x3E, %ah
    int $0x21
11: movw $SCB(SWAP_FILE_NAME), %dx
    movb $0x41, %ah
    int $0x21
    ret
1:  movw $SCB(SWAP_FILE_NAME), %dx
    movw $0x3D00, %ax
    int $0x21
    jc 9f
    movw %ax, SCB(MEDIUM_HANDLE)
2:  movw DESC(FIRST_BYTE), %bp
    shrw $4, %bp
    addw DESC(BLOCK_SEGMENT), %bp   // segment of the first byte saved
    movw DESC(SAVED_PARAGRAPHS), %si
3:  testw %si, %si
    jz 4f
    movw %si, %di                   // in the pieces the file was written in
    cmpw $FILE_LAST_PIECE_PARAGRAPHS, %di
    jbe 31f
    movw $FILE_PIECE_PARAGRAPHS, %di
31: movw %di, %cx
    shlw $4, %cx
    movw SCB(MEDIUM_HANDLE), %bx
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
4:  cmpw $0, DESC(BLOCKS_FOLLOWING)
    je 5f
    movw SCB(MEDIUM_HANDLE), %bx
    movw $BLOCK_DESCRIPTOR_BYTES, %cx
    movw $RES_DESCRIPTOR, %dx
    movb $0x3F, %ah
    int $0x21
    jc 9f
    cmpw %cx, %ax
    jne 9f
    call *RES_RECREATE_BLOCK_WORD
    jc 9f
    jmp 2b
5:  call FileRelease
    lretw
9:  FailExit

    .org READ_BACK_MASTER(3)
    .globl ResidentStubMasterEnd
ResidentStubMasterEnd:

// uint16_t EnterResidentStub(uint16_t psp, uint16_t (*writeMainBlock)())
//
// Called with the resident area built. Saves the caller's registers on its
// own stack, then calls writeMainBlock, which writes the main block to the
// medium: that write is the moment the program's memory is captured, so the
// stack as it stands then (this routine's frame included) is what comes
// back after the child. A failure comes back as writeMainBlock's result.
// Otherwise the stack goes into the resident area (RES_LAUNCHER_STACK_*),
// the stack switches to the resident one, the continuation's address is
// pushed and the stub runs; the read-back routine returns to the
// continuation, which finds the stack again there and returns 0.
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
    movw %ss, %es:RES_LAUNCHER_STACK_SEGMENT
    movw %sp, %es:RES_LAUNCHER_STACK_POINTER
    cli
    movw %ax, %ss
    movl $RES_STACK_TOP, %esp
    sti
    movw %ax, %ds
    pushw %cs
    pushw $ResidentContinuation
    movw %sp, RES_STUB_STACK_POINTER
    pushw %ax
    pushw $RES_STUB_ENTRY
    lretw
ResidentContinuation:
    // SS is the PSP: the read-back routine returned on the resident stack.
    movw %ss:RES_LAUNCHER_STACK_POINTER, %bx
    movw %ss:RES_LAUNCHER_STACK_SEGMENT, %ax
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
