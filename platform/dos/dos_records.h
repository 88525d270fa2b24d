/* Records DOS keeps in memory that the programs read or fill in place: the
 * program segment prefix, the memory control block, the load-and-execute
 * parameter block. The offsets are plain #defines, so that assembly (the
 * launcher's resident stub) reads the same ones; the C++ records below are
 * checked against them. */
#pragma once

/* The program segment prefix, 256 bytes in front of the program. */
#define PSP_JOB_FILE_TABLE 0x18 /* handles 0 to 19, one byte each, FFh = closed */
#define PSP_JOB_FILE_ENTRIES 20
#define PSP_ENVIRONMENT 0x2C    /* segment of the environment block */
#define PSP_HANDLE_TABLE_SIZE 0x32
#define PSP_HANDLE_TABLE_POINTER 0x34
#define PSP_HANDLE_TABLE_BYTES 6 /* the size word and the far pointer */
#define PSP_COMMAND_TAIL 0x80   /* count byte, text, carriage return */
#define PSP_BYTES 0x100

/* The memory control block, the paragraph in front of every block. */
#define MCB_TYPE 0              /* MCB_MIDDLE, or MCB_LAST for the last block */
#define MCB_OWNER 1             /* its owner's PSP, 0 = free */
#define MCB_SIZE 3              /* paragraphs, the MCB not counted */
#define MCB_MIDDLE 'M'
#define MCB_LAST 'Z'

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/far_memory_dos.h"

struct ProgramSegmentPrefix {
    uint8_t exitCall[2];           // INT 20h
    uint16_t memoryTop;            // the first segment after the program's block
    uint8_t reserved1;
    uint8_t dosCall[5];            // a far call into DOS
    FarPointer terminateAddress;   // interrupts 22h, 23h and 24h as the program began
    FarPointer breakAddress;
    FarPointer criticalErrorAddress;
    uint16_t parent;
    uint8_t jobFileTable[PSP_JOB_FILE_ENTRIES];
    uint16_t environment;
    FarPointer lastStack;          // SS:SP at the last call into DOS
    uint16_t handleTableSize;
    FarPointer handleTable;
    FarPointer previousPsp;
    uint8_t reserved2[20];
    uint8_t dosEntry[3];           // INT 21h, RETF
    uint8_t reserved3[9];
    uint8_t fcb1[16];
    uint8_t fcb2[20];
    uint8_t commandTail[128];
} __attribute__((packed));

static_assert(offsetof(ProgramSegmentPrefix, jobFileTable) == PSP_JOB_FILE_TABLE, "PSP: job file table");
static_assert(offsetof(ProgramSegmentPrefix, environment) == PSP_ENVIRONMENT, "PSP: environment");
static_assert(offsetof(ProgramSegmentPrefix, handleTableSize) == PSP_HANDLE_TABLE_SIZE, "PSP: handle-table size");
static_assert(offsetof(ProgramSegmentPrefix, handleTable) == PSP_HANDLE_TABLE_POINTER, "PSP: handle-table pointer");
static_assert(sizeof(ProgramSegmentPrefix::handleTableSize) + sizeof(ProgramSegmentPrefix::handleTable) ==
                  PSP_HANDLE_TABLE_BYTES, "PSP: handle-table words");
static_assert(offsetof(ProgramSegmentPrefix, commandTail) == PSP_COMMAND_TAIL, "PSP: command tail");
static_assert(sizeof(ProgramSegmentPrefix) == PSP_BYTES, "the PSP is 256 bytes");

enum : uint16_t {
    PspJobFileTable = PSP_JOB_FILE_TABLE,
    PspJobFileEntries = PSP_JOB_FILE_ENTRIES,
    PspEnvironment = PSP_ENVIRONMENT,
    PspHandleTableSize = PSP_HANDLE_TABLE_SIZE,
    PspHandleTablePointer = PSP_HANDLE_TABLE_POINTER,
    PspCommandTail = PSP_COMMAND_TAIL,
};

enum : uint16_t { McbType = MCB_TYPE, McbOwner = MCB_OWNER, McbSize = MCB_SIZE };

// The load-and-execute parameter block (function 4B00h, ES:BX).
struct ExecParameterBlock {
    uint16_t environment;  // 0: the child gets a copy of the caller's
    FarPointer commandTail;
    FarPointer fcb1;
    FarPointer fcb2;
} __attribute__((packed));

static_assert(offsetof(ExecParameterBlock, commandTail) == 2, "exec block: command tail");
static_assert(offsetof(ExecParameterBlock, fcb1) == 6, "exec block: FCB 1");
static_assert(offsetof(ExecParameterBlock, fcb2) == 10, "exec block: FCB 2");
static_assert(sizeof(ExecParameterBlock) == 14, "the exec block is 14 bytes");
#endif
