// Chooses literals and copies for a reduced member so that the stream is as
// short as possible under given per-byte costs: a shortest path over the
// positions of the data, each position reached by a literal or a copy from
// any distance the finder offers, the cost of each step taken from the
// follower costs after the byte that the path to its start ends with (each
// position keeps a few paths that end on different bytes).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "tools/follower_sets.h"
#include "common/reduce_format.h"
#include "tools/reduce_stream.h"

// Paths kept per position at most (see pathEnds).
enum : uint8_t { MostPathEnds = 8 };

struct ReduceParseOptions {
    uint16_t chainLimit = 64;   // positions looked at per copy search
    uint16_t niceLength = 128;  // a copy this long is taken without weighing the positions inside it
    uint16_t fullCandidates = 8;  // the nearest copies weighed at every length they reach
    // Paths ending on different bytes kept per position: 5, or MostPathEnds
    // when more than 5 is asked for.
    uint8_t pathEnds = 5;
    unsigned threads = 0;         // the blocks of the data are parsed on up to this many (0: every core)
};

// The path is searched block by block, so that its tables stay small for
// inputs of any size and the blocks can be searched at the same time.
// Copies do not cross a block's end (that costs a few bytes per megabyte);
// sources reach back across blocks as usual.
enum : size_t { ParseBlockSize = size_t(1) << 18 };
std::vector<ReduceToken> ParseForCosts(const uint8_t* data, size_t size, const ReduceFactor& factor,
                                       const FollowerCosts& costs, const ReduceParseOptions& options);

// Stretches of the data, data[start, end), each searched like a block: its
// copies end within it, their sources reach back before it as usual. The
// tokens of each start at its start.
struct DataStretch {
    size_t start, end;
};
std::vector<std::vector<ReduceToken>> ParseStretches(const uint8_t* data, const std::vector<DataStretch>& stretches,
                                                     const ReduceFactor& factor, const FollowerCosts& costs,
                                                     const ReduceParseOptions& options);
