// The reduced methods code a byte that is in the follower set of the byte
// before it as an index into that set. Its width, for a set of `count`
// followers (1 or more; a set of one still costs one bit). Shared by the
// extractor and the archive writer so both read the format the same way.
#pragma once
#include <stdint.h>

inline uint8_t FollowerIndexBits(uint16_t count) {
    if (count <= 2) return 1;
    if (count <= 4) return 2;
    if (count <= 8) return 3;
    if (count <= 16) return 4;
    if (count <= 32) return 5;
    return 6;
}
