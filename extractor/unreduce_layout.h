/* The follower table of unreduce and the record of a decoding run, as both
   the C++ decoder and its DOS assembly loop (unreduce_dos.S) read them:
   plain defines, so that the assembler can include this header too.

   The follower table is one block: the followers of byte value v at
   v * 32, then a header of four bytes for each value at HEADERS_AT + v * 4:
   how many followers it has, and for a set of one or more the bits a byte
   coded as an index into it takes (the flag and the index) and the mask of
   the index's bits. */
#ifndef EXTRACTOR_UNREDUCE_LAYOUT_H
#define EXTRACTOR_UNREDUCE_LAYOUT_H

#define UNREDUCE_SET_BYTES 32
#define UNREDUCE_HEADERS_AT (256 * UNREDUCE_SET_BYTES)
#define UNREDUCE_HEADER_BYTES 4
#define UNREDUCE_COUNT_AT 0
#define UNREDUCE_TAKEN_AT 1
#define UNREDUCE_MASK_AT 2
#define UNREDUCE_FOLLOWERS_BYTES (UNREDUCE_HEADERS_AT + 256 * UNREDUCE_HEADER_BYTES)
#define UNREDUCE_DLE 0x90

/* The record of a decoding run on DOS (UnreduceRun): byte offsets. A far
   pointer there is its offset (always 0: each is a block of its own) and
   then its segment. */
#define RR_BITS 0
#define RR_AVAILABLE 4
#define RR_STATE 5
#define RR_MATCH_BYTE 6
#define RR_PREVIOUS 7
#define RR_INPUT 8
#define RR_INPUT_AT 12
#define RR_INPUT_END 14
#define RR_FOLLOWERS 16
#define RR_OUTPUT 20
#define RR_OUTPUT_AT 24
#define RR_OUTPUT_LIMIT 26
#define RR_WINDOW 28
#define RR_MATCH_LENGTH 32
#define RR_LENGTH_MASK 34
#define RR_DISTANCE_SHIFT 35
#define RR_COPY_DISTANCE 36
#define RR_COPY_LENGTH 38

/* The states of the byte stream between reduced bytes. */
#define UNREDUCE_LITERAL 0      /* a byte stands for itself, or DLE starts a copy */
#define UNREDUCE_AFTER_DLE 1    /* 0: an escaped DLE; else the copy's length and distance top */
#define UNREDUCE_LENGTH 2       /* more length */
#define UNREDUCE_DISTANCE 3     /* the distance's low byte: the copy */

/* Where a decoding loop hands the run back (DecodeReducedBytes). */
#define UNREDUCE_NEED_BITS 0
#define UNREDUCE_AT_LIMIT 1
#define UNREDUCE_SLOW_COPY 2
#define UNREDUCE_BAD_INDEX 3

#endif
