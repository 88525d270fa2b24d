// Finds earlier occurrences of the bytes at a position within the factor's
// reach, through hash chains over three-byte prefixes. One finder serves
// one stretch of the data; it also sees the factor's longest distance of
// bytes before the stretch. The reader's window starts as 4096 zero bytes,
// so before the first byte of the data the finder sees zeros: a copy from
// there is a run of zeros.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "common/reduce_format.h"

struct CopyCandidate {
    uint16_t length;
    uint16_t distance;
};

enum : uint16_t { MaxCopyCandidates = 256 };

struct CopyFinder {
    ReduceFactor factor;
    std::vector<uint8_t> text;   // longestDistance bytes before the stretch, then the stretch
    size_t prefix;               // number of bytes before the stretch
    size_t start;                // data position of the stretch's first byte
    std::vector<uint32_t> head;  // by hash: last position inserted, or NoPosition
    std::vector<uint32_t> chain; // by position mod its size: the position before with the same hash
    uint16_t chainLimit;         // positions looked at per search
    size_t inserted;             // positions below this are in the chains
};

// The stretch is data[start, end).
void InitCopyFinder(CopyFinder& finder, const uint8_t* data, size_t start, size_t end, const ReduceFactor& factor,
                    uint16_t chainLimit);

// Copies that may start at data position pos and end by the stretch's end,
// nearest first, each as long as it can be: one for every earlier
// occurrence the chains hold, up to the chain limit. A farther copy of no
// greater length is kept too: its distance makes other bytes after DLE,
// which the follower sets may code in fewer bits, and its last byte is the
// context of whatever comes next. Inserts pos and everything before it
// into the chains. Returns how many were written to out.
uint16_t FindCopies(CopyFinder& finder, size_t pos, CopyCandidate* out);
