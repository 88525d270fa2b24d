// The decoding loop of unreduce and the record it works on: the part of
// the decoder that runs for every reduced byte. The portable loop is the
// decoder on the host and the reference for the DOS one, in assembly over
// the same record and tables (unreduce_dos.S); both stop at the same places
// and leave the same state.
//
// The loop writes into the output buffer only. The 4096 bytes before the
// buffer's start (zeros before the member's start) are kept in the window
// block: a copy takes its bytes from the buffer where it can reach them,
// else from the window, and each flush of a full buffer moves its last
// 4096 bytes there.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "extractor/unreduce_layout.h"
#include "platform/far_memory.h"

struct UnreduceRun {
    uint32_t bits;            // unread bits, the next one in bit 0
    uint8_t available;        // how many of them
    uint8_t state;            // of the byte stream: UNREDUCE_LITERAL ... UNREDUCE_DISTANCE
    uint8_t matchByte;        // the byte after DLE that began the copy
    uint8_t previous;         // the reduced byte before: its follower set codes the next
    FarPointer input;         // the input buffer
    uint16_t inputAt;         // the run of compressed bytes taken from it: its next byte,
    uint16_t inputEnd;        // and the offset just past it
    FarPointer followers;     // the follower table (unreduce_layout.h)
    FarPointer output;        // the output buffer
    uint16_t outputAt;        // offset of its next free byte
    uint16_t outputLimit;     // where the loop stops: the buffer's end, or the member's
    FarPointer window;        // the 4096 bytes before the buffer's start
    uint16_t matchLength;     // of the copy being read, less the shortest copy
    uint8_t lengthMask;       // of the factor: the length bits after DLE
    uint8_t distanceShift;    // 8 - factor: where the distance bits begin there
    uint16_t copyDistance;    // the copy of an UNREDUCE_SLOW_COPY stop
    uint16_t copyLength;
};

#if defined(TARGET_DOS)
static_assert(offsetof(UnreduceRun, bits) == RR_BITS && offsetof(UnreduceRun, available) == RR_AVAILABLE &&
                  offsetof(UnreduceRun, state) == RR_STATE && offsetof(UnreduceRun, matchByte) == RR_MATCH_BYTE &&
                  offsetof(UnreduceRun, previous) == RR_PREVIOUS,
              "UnreduceRun: the bits and the byte stream");
static_assert(offsetof(UnreduceRun, input) == RR_INPUT && offsetof(UnreduceRun, inputAt) == RR_INPUT_AT &&
                  offsetof(UnreduceRun, inputEnd) == RR_INPUT_END && offsetof(UnreduceRun, followers) == RR_FOLLOWERS,
              "UnreduceRun: the input and the followers");
static_assert(offsetof(UnreduceRun, output) == RR_OUTPUT && offsetof(UnreduceRun, outputAt) == RR_OUTPUT_AT &&
                  offsetof(UnreduceRun, outputLimit) == RR_OUTPUT_LIMIT && offsetof(UnreduceRun, window) == RR_WINDOW,
              "UnreduceRun: the output");
static_assert(offsetof(UnreduceRun, matchLength) == RR_MATCH_LENGTH && offsetof(UnreduceRun, lengthMask) == RR_LENGTH_MASK &&
                  offsetof(UnreduceRun, distanceShift) == RR_DISTANCE_SHIFT &&
                  offsetof(UnreduceRun, copyDistance) == RR_COPY_DISTANCE &&
                  offsetof(UnreduceRun, copyLength) == RR_COPY_LENGTH,
              "UnreduceRun: the copy");
#endif

// The one run there is, for the assembly loop to find.
extern "C" UnreduceRun unreduceRun;

// Decodes reduced bytes until one of the stops of unreduce_layout.h, and
// answers it:
//   UNREDUCE_NEED_BITS   fewer than 9 bits wait (a reduced byte's most),
//                        and fewer than three bytes are left in the run: the
//                        run's last byte is never taken, so that the byte
//                        after it is fetched where the bit reader would
//   UNREDUCE_AT_LIMIT    the output has reached outputLimit
//   UNREDUCE_SLOW_COPY   a copy (copyDistance, copyLength) would pass it
//   UNREDUCE_BAD_INDEX   a follower index past its set
// Every reduced byte it takes is done with: the stream's state is ready
// for the next.
uint8_t DecodeReducedBytes(UnreduceRun& run);

#if defined(TARGET_DOS)
// The same in assembly (unreduce_dos.S), on unreduceRun: its input,
// followers, output and window at offset 0 of their segments.
extern "C" uint8_t DecodeReducedBytesDos();
#endif
