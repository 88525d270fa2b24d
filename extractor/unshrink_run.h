// The loops of unshrink and the record they work on: the part of the
// decoder that runs for every code, and the partial clear's pass over the
// table. The portable loops are the decoder on the host and the reference
// for the DOS ones, in assembly over the same record and table
// (unshrink_dos.S); both stop at the same places and leave the same state.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "extractor/unshrink_layout.h"
#include "platform/far_memory.h"

struct UnshrinkRun {
    uint32_t bits;            // unread bits, the next one in bit 0
    uint8_t available;        // how many of them
    uint8_t width;            // of the codes now: 9 to 13
    uint16_t mask;            // the low `width` bits set
    FarPointer input;         // the input buffer
    uint16_t inputAt;         // the run of compressed bytes taken from it: its next byte,
    uint16_t inputEnd;        // and the offset just past it
    FarPointer table;         // the code table (unshrink_layout.h)
    FarPointer output;        // the output buffer
    uint16_t outputAt;        // offset of its next free byte
    uint16_t outputEnd;       // its size
    uint16_t previous;        // entry of the previous code
    uint16_t nextFreeAt;      // free-list slot handed out next; UNSHRINK_FREE_LIST_END when none is left
    // Every code assigned before the last partial clear, and every free
    // code decoded (it is the prefix of the next entry), is at or below
    // this entry. What was assigned since the clear is below the free-list
    // slot nextFreeAt, the highest just below it: the list ascends.
    uint16_t highestTouched;
    uint16_t code;            // the code an UNSHRINK_SLOW_CODE stop is about
    uint8_t firstByte;        // the first byte of the previous code's string
};

#if defined(TARGET_DOS)
static_assert(offsetof(UnshrinkRun, bits) == UR_BITS && offsetof(UnshrinkRun, available) == UR_AVAILABLE &&
                  offsetof(UnshrinkRun, width) == UR_WIDTH && offsetof(UnshrinkRun, mask) == UR_MASK,
              "UnshrinkRun: the bit reader");
static_assert(offsetof(UnshrinkRun, input) == UR_INPUT && offsetof(UnshrinkRun, inputAt) == UR_INPUT_AT &&
                  offsetof(UnshrinkRun, inputEnd) == UR_INPUT_END && offsetof(UnshrinkRun, table) == UR_TABLE,
              "UnshrinkRun: the input and the table");
static_assert(offsetof(UnshrinkRun, output) == UR_OUTPUT && offsetof(UnshrinkRun, outputAt) == UR_OUTPUT_AT &&
                  offsetof(UnshrinkRun, outputEnd) == UR_OUTPUT_END,
              "UnshrinkRun: the output");
static_assert(offsetof(UnshrinkRun, previous) == UR_PREVIOUS && offsetof(UnshrinkRun, nextFreeAt) == UR_NEXT_FREE_AT &&
                  offsetof(UnshrinkRun, highestTouched) == UR_HIGHEST_TOUCHED && offsetof(UnshrinkRun, code) == UR_CODE &&
                  offsetof(UnshrinkRun, firstByte) == UR_FIRST_BYTE,
              "UnshrinkRun: the assignment");
#endif

// The one run there is, for the assembly loops to find.
extern "C" UnshrinkRun unshrinkRun;

// Decodes codes into the output buffer until one of the stops of
// unshrink_layout.h, and answers it:
//   UNSHRINK_NEED_BITS  fewer bits wait than a code has, and fewer than two
//                       bytes are left in the run
//   UNSHRINK_SLOW_CODE  `code` was read, and it is the control code, or its
//                       string is not known to be short and sound, or it
//                       would reach the end of the output buffer
// Every code it decodes itself is whole: written, added to the table and
// made the previous code.
uint8_t DecodeShrunkCodes(UnshrinkRun& run);

// A partial clear's pass: frees every code at or below `highest` that had
// no child when it began, the free list from there down; answers how many
// codes it left childless without freeing them.
uint16_t ClearCodeTable(UnshrinkRun& run, uint16_t highest);

// The table as a member starts: the bytes, the control code, every other
// code free and the free list in code order.
void SetUpCodeTable(FarPointer table);

#if defined(TARGET_DOS)
// The same in assembly (unshrink_dos.S), on unshrinkRun: its input, table
// and output at offset 0 of their segments.
extern "C" uint8_t DecodeShrunkCodesDos();
extern "C" uint16_t ClearCodeTableDos(uint16_t highest);
extern "C" void SetUpCodeTableDos(uint16_t tableSegment);
#endif
