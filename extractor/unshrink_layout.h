/* The code table of unshrink and the record of a decoding run, as both the
   C++ decoder and its DOS assembly loops (unshrink_dos.S) read them: plain
   defines, so that the assembler can include this header too.

   The table is one block. Codes are reached by their entry offsets, the
   code times 4, everywhere in it: in the prefix fields, in the free list,
   in the record. An entry:
     prefix       the entry offset of the prefix code (16 bits); for a code
                  of 257 or more that is free, NO_CODE; 0 for the bytes and
                  the control code, whose prefix is never read
     suffix       the last byte of the code's string
     length       the length of its string, 1 to 255, where it is known for
                  good: 0 where it is not, and for the control code (see
                  unshrink.cpp)
   The child counts follow the entries, one word a code (the entries whose
   prefix the code is; at COUNTS_AT + entry / 2), so that a partial clear
   can look for the childless codes with a string instruction; then the
   free list: for each slot 257 to 8191, the entry offset of the code it
   hands out. */
#ifndef EXTRACTOR_UNSHRINK_LAYOUT_H
#define EXTRACTOR_UNSHRINK_LAYOUT_H

#define UNSHRINK_ENTRY_BYTES 4
#define UNSHRINK_PREFIX_AT 0
#define UNSHRINK_SUFFIX_AT 2
#define UNSHRINK_LENGTH_AT 3
#define UNSHRINK_NO_CODE 0xFFFF
#define UNSHRINK_FIRST_ASSIGNED_ENTRY (257 * UNSHRINK_ENTRY_BYTES)
#define UNSHRINK_COUNTS_AT (8192 * UNSHRINK_ENTRY_BYTES)
#define UNSHRINK_FREE_LIST_AT (UNSHRINK_COUNTS_AT + 8192 * 2)
#define UNSHRINK_FREE_LIST_END (UNSHRINK_FREE_LIST_AT + (8191 - 257 + 1) * 2)
#define UNSHRINK_TABLE_BYTES UNSHRINK_FREE_LIST_END
/* The child count of a code that a partial clear has taken the last child
   from, until the clear is over. */
#define UNSHRINK_EMPTIED 0x8000

/* The record of a decoding run on DOS (UnshrinkRun): byte offsets. A far
   pointer there is its offset (always 0: each is a block of its own) and
   then its segment. */
#define UR_BITS 0
#define UR_AVAILABLE 4
#define UR_WIDTH 5
#define UR_MASK 6
#define UR_INPUT 8
#define UR_INPUT_AT 12
#define UR_INPUT_END 14
#define UR_TABLE 16
#define UR_OUTPUT 20
#define UR_OUTPUT_AT 24
#define UR_OUTPUT_END 26
#define UR_PREVIOUS 28
#define UR_NEXT_FREE_AT 30
#define UR_HIGHEST_TOUCHED 32
#define UR_CODE 34
#define UR_FIRST_BYTE 36

/* Where a decoding loop hands the run back (DecodeShrunkCodes). */
#define UNSHRINK_NEED_BITS 0
#define UNSHRINK_SLOW_CODE 1

#endif
