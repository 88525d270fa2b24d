// The reduced methods 2 to 5 (factor 1 to 4): a byte stream in which DLE
// starts a copy from the last 4096 bytes, coded byte by byte through the
// follower set of the byte before it. The extractor and the archive writer
// both read the format from here.
#pragma once
#include <stdint.h>

enum : uint8_t { Dle = 0x90 };

enum : uint16_t {
    ReduceWindowSize = 4096,
    ShortestCopy = 3,
    MaxFollowers = 32,
};

// A byte in the follower set of the byte before it is coded as an index
// into that set. Its width, for a set of `count` followers (1 or more; a
// set of one still costs one bit).
inline uint8_t FollowerIndexBits(uint16_t count) {
    if (count <= 2) return 1;
    if (count <= 4) return 2;
    if (count <= 8) return 3;
    if (count <= 16) return 4;
    if (count <= 32) return 5;
    return 6;
}

// The byte after DLE holds the length in its low 8 - factor bits and the
// top bits of the distance above them; a length field of all ones takes
// one more byte that adds to the length.
struct ReduceFactor {
    uint8_t factor;           // 1 to 4
    uint8_t lengthMask;       // 0x7F, 0x3F, 0x1F, 0x0F
    uint16_t longestDistance; // 512, 1024, 2048, 4096
    uint16_t longestCopy;     // lengthMask + 255 + 3
};

inline ReduceFactor ReduceFactorFor(uint8_t factor) {
    ReduceFactor r;
    r.factor = factor;
    r.lengthMask = static_cast<uint8_t>(0xFF >> factor);
    r.longestDistance = static_cast<uint16_t>(256u << factor);
    r.longestCopy = static_cast<uint16_t>(r.lengthMask + 255 + ShortestCopy);
    return r;
}

// A copy of 3 bytes from at most 256 bytes back would put 0 after DLE,
// and DLE 0 is the escaped literal DLE: the format cannot say it.
inline bool CopyExpressible(uint16_t length, uint16_t distance) {
    return !(length == ShortestCopy && distance <= 256);
}
