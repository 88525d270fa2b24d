// The records of the swap-out and the read-back, and the layout of the resident area: the first 88 paragraphs of the program's
// main block, which stay in memory while the child runs. The resident stub
// and the read-back routines (resident_stub.S) use the same offsets.
#pragma once
#include <stdint.h>

#include "platform/far_memory.h"

enum : int8_t { MethodEms = 1, MethodXms = 2, MethodFile = 4, NoMedium = -1, LayoutError = -2 };

enum : uint16_t { SwapPathCapacity = 81 };

struct SwapControlBlock {
    FarPointer xmsEntry;
    uint16_t firstBlock;    // MCB where every walk over the chain begins
    uint16_t mainBlock;     // MCB of the main block (PSP - 1)
    uint16_t envBlock;      // MCB of the environment block
    uint16_t keptEnvBlock;  // neither swapped nor released; 0 = none
    uint16_t emsFrame;
    uint16_t mediumHandle;  // EMS, XMS or file handle; FFFFh once the file is closed
    uint16_t otherBlockCount;
    int8_t swapMethod;
    char swapFileName[SwapPathCapacity];
} __attribute__((packed));

struct BlockDescriptor {
    uint16_t blockSegment;  // the block's MCB
    uint16_t blockSize;     // paragraphs, as in the MCB
    uint16_t firstByte;     // from the MCB: 0590h for the main block, 0 for the others
    uint16_t savedParagraphs;
    uint16_t blocksFollowing;
    uint8_t reserved[6];
} __attribute__((packed));

static_assert(sizeof(SwapControlBlock) == 100, "SwapControlBlock is 100 bytes");
static_assert(sizeof(BlockDescriptor) == 16, "BlockDescriptor is 16 bytes");

// Offsets in the resident area, from the PSP.
enum : uint16_t {
    ResidentParagraphs = 88,
    MainBlockFirstByte = 0x0590,     // the MCB and the 88 resident paragraphs
    PspJobFileTable = 0x18,          // handles 0 to 19, one byte each
    PspEnvironment = 0x2C,
    PspHandleTableSize = 0x32,
    PspHandleTablePointer = 0x34,
    ResidentSaveStart = 0x5C,        // 5Ch to 57Fh is saved and put back
    ResidentSaveBytes = 0x580 - 0x5C,
    ResLauncherStack = 0x5C,         // SS, SP
    ResFcb1 = 0x60,
    ResFcb2 = 0x70,
    ResEmptyTail = 0x80,
    ResExecParameters = 0x82,
    ResStubStackPointer = 0x90,
    ResSavedDivideVector = 0x92,
    ResSavedJobFileTable = 0x96,
    ResSavedHandleTableSize = 0xAA,
    ResSavedHandleTablePointer = 0xAC,
    ResHiddenHandles = 0xB0,         // job-file-table entries 5 to 10 after redirection
    ResDuplicates = 0xB6,            // three words, FFFFh = not redirected
    ResProgramPath = 0xBC,
    ResProgramPathBytes = 82,
    ResCommandTail = 0x10E,
    ResStackTop = 0x28E,
    ResControlBlock = 0x28F,
    ResDescriptor = 0x2F3,
    ResXmsMove = 0x303,
    ResExecResult = 0x313,
    ResExecFlags = 0x315,
    ResRecreateBlockWord = 0x317,
    ResStub = 0x31A,
    ResStubBytes = 438,
    ResStubEntry = 0x406,
    ResStubReturn = 0x405,           // an IRET
    ResReadBack = 0x4D0,
    ResReadBackBytes = 168,
    ResChildBreakVector = 0x578,     // interrupts 23h and 24h as the child is to get them
    ResChildCriticalVector = 0x57C,
};
