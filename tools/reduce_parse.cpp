#include "tools/reduce_parse.h"

#include <algorithm>

#include "tools/copy_finder.h"
#include "tools/task_threads.h"

namespace {

constexpr uint32_t Unreached = 0xFFFFFFFF;

// The cost of the next byte depends on the stream byte before it, so the
// cheapest way to a position is not always the best way on: a path a few
// bits dearer may end on a byte whose follower set holds what comes next.
// Each position keeps the cheapest paths that end on different bytes,
// cheapest first: PathEnds of them (ReduceParseOptions::pathEnds).
// Eight bytes an end, as a block has a node of them for every position.
struct PathEnd {
    uint32_t cost;  // bits from the block's start
    // Bits 0-7: the last stream byte of this path, the next byte's context;
    // 8-10: which end of the position before it the step came from; 11-19:
    // the length of the step that reached here; 20-31: for a copy, its
    // distance - 1.
    uint32_t step;
    uint8_t LastByte() const { return static_cast<uint8_t>(step); }
    uint8_t From() const { return static_cast<uint8_t>((step >> 8) & 7); }
    ReduceToken Token() const {
        uint16_t length = static_cast<uint16_t>((step >> 11) & 0x1FF);
        return ReduceToken{length, static_cast<uint16_t>(length > 1 ? (step >> 20) + 1 : 0)};
    }
};
static_assert(MostPathEnds <= 8, "the end a step came from takes 3 bits");
static_assert(ShortestCopy + 0x7F + 255 < 0x200 && ReduceWindowSize <= 0x1000, "a step fits its 21 bits");

inline PathEnd MakePathEnd(uint32_t cost, uint8_t lastByte, uint8_t from, ReduceToken token) {
    uint32_t distance = token.length > 1 ? uint32_t(token.distance - 1) << 20 : 0;
    return PathEnd{cost, lastByte | uint32_t(from) << 8 | uint32_t(token.length) << 11 | distance};
}

template <uint8_t PathEnds>
struct PathNode {
    PathEnd ends[PathEnds];
};

// Bits of the bytes after the first, each after the one before it.
inline uint32_t TailCost(const FollowerCosts& costs, const EscapedBytes& e) {
    uint32_t bits = 0;
    for (uint8_t i = 1; i < e.count; ++i) bits += costs.bits[e.bytes[i - 1]][e.bytes[i]];
    return bits;
}

template <uint8_t PathEnds>
inline void Relax(PathNode<PathEnds>& target, uint32_t cost, uint8_t lastByte, ReduceToken token, uint8_t from) {
    PathEnd* ends = target.ends;
    if (cost >= ends[PathEnds - 1].cost) return;  // dearer than every end there
    uint8_t slot = 0;
    while (slot < PathEnds && ends[slot].cost != Unreached && ends[slot].LastByte() != lastByte) ++slot;
    if (slot == PathEnds) slot = PathEnds - 1;  // every end differs: the dearest may go
    if (cost >= ends[slot].cost) return;
    while (slot > 0 && ends[slot - 1].cost > cost) {
        ends[slot] = ends[slot - 1];
        --slot;
    }
    ends[slot] = MakePathEnd(cost, lastByte, from, token);
}

// The bits after DLE of every copy whose length fits the byte after DLE,
// by distance and length: the inner loop of the search looks them up.
// Copies the format cannot say cost NoCopy.
constexpr uint16_t NoCopy = 0xFFFF;

struct CopyCosts {
    uint16_t lengthCodes;         // lengths ShortestCopy to ShortestCopy + lengthCodes - 1
    std::vector<uint16_t> tail;   // [(distance - 1) * lengthCodes + length - ShortestCopy]
};

void PriceCopies(const ReduceFactor& factor, const FollowerCosts& costs, CopyCosts& prices) {
    prices.lengthCodes = factor.lengthMask;
    prices.tail.assign(size_t(factor.longestDistance) * prices.lengthCodes, NoCopy);
    for (uint16_t distance = 1; distance <= factor.longestDistance; ++distance) {
        uint16_t* row = &prices.tail[size_t(distance - 1) * prices.lengthCodes];
        for (uint16_t code = 0; code < prices.lengthCodes; ++code) {
            uint16_t length = static_cast<uint16_t>(code + ShortestCopy);
            if (CopyExpressible(length, distance)) {
                row[code] = static_cast<uint16_t>(TailCost(costs, EscapeCopy(factor, length, distance)));
            }
        }
    }
}

// The shortest path through one block. The block starts after the byte
// `context` in the stream.
template <uint8_t PathEnds>
std::vector<ReduceToken> ParseBlock(const uint8_t* data, size_t blockStart, size_t blockEnd, const ReduceFactor& factor,
                                    const FollowerCosts& costs, const CopyCosts& prices,
                                    const ReduceParseOptions& options, uint8_t context) {
    CopyFinder finder;
    InitCopyFinder(finder, data, blockStart, blockEnd, factor, options.chainLimit);
    size_t blockSize = blockEnd - blockStart;
    PathNode<PathEnds> unreached;
    for (PathEnd& end : unreached.ends) end = MakePathEnd(Unreached, 0, 0, ReduceToken{0, 0});
    std::vector<PathNode<PathEnds>> path(blockSize + 1, unreached);
    path[0].ends[0] = MakePathEnd(0, context, 0, ReduceToken{0, 0});
    CopyCandidate candidates[MaxCopyCandidates];
    size_t skipUntil = 0;
    for (size_t i = 0; i < blockSize; ++i) {
        size_t pos = blockStart + i;
        const PathNode<PathEnds> here = path[i];

        EscapedBytes literal = EscapeLiteral(data[pos]);
        uint32_t literalTail = TailCost(costs, literal);
        uint8_t literalLast = literal.bytes[literal.count - 1];
        for (uint8_t k = 0; k < PathEnds && here.ends[k].cost != Unreached; ++k) {
            uint32_t cost = here.ends[k].cost + costs.bits[here.ends[k].LastByte()][literal.bytes[0]] + literalTail;
            Relax(path[i + 1], cost, literalLast, ReduceToken{1, 0}, k);
        }

        // Inside a long copy just taken, positions are not weighed as
        // starting points; the finder catches up on them at the next search.
        if (i < skipUntil) continue;
        uint16_t found = FindCopies(finder, pos, candidates);
        if (found == 0) continue;
        // A copy's bytes after DLE do not depend on what came before it, so
        // every copy from here starts from the end that makes DLE cheapest.
        uint8_t from = 0;
        uint32_t base = Unreached;
        for (uint8_t k = 0; k < PathEnds && here.ends[k].cost != Unreached; ++k) {
            uint32_t cost = here.ends[k].cost + costs.bits[here.ends[k].LastByte()][Dle];
            if (cost < base) {
                base = cost;
                from = k;
            }
        }
        uint16_t longest = 0;
        for (uint16_t c = 1; c < found; ++c) {
            if (candidates[c].length > candidates[longest].length) longest = c;
        }
        if (candidates[longest].length >= options.niceLength) {
            const CopyCandidate& c = candidates[longest];
            EscapedBytes e = EscapeCopy(factor, c.length, c.distance);
            Relax(path[i + c.length], base + TailCost(costs, e), e.bytes[e.count - 1],
                  ReduceToken{c.length, c.distance}, from);
            skipUntil = i + c.length;
            continue;
        }
        // The nearest candidates are weighed at every length they reach;
        // the farther ones only beyond the longest of those before them,
        // and at their own length: on data that repeats a lot, weighing
        // every length of every candidate takes far longer than it gains.
        uint16_t covered = ShortestCopy - 1;
        for (uint16_t n = 0; n < found; ++n) {
            const CopyCandidate& c = candidates[n];
            uint8_t last = static_cast<uint8_t>(c.distance - 1);  // the low byte of the distance ends every copy
            const uint16_t* row = &prices.tail[size_t(c.distance - 1) * prices.lengthCodes];
            uint16_t shortForm = static_cast<uint16_t>(ShortestCopy + prices.lengthCodes - 1);
            uint16_t length = ShortestCopy;
            if (n >= options.fullCandidates) {
                if (c.length <= covered) {
                    if (CopyExpressible(c.length, c.distance)) {
                        EscapedBytes e = EscapeCopy(factor, c.length, c.distance);
                        Relax(path[i + c.length], base + TailCost(costs, e), last, ReduceToken{c.length, c.distance},
                              from);
                    }
                    continue;
                }
                length = static_cast<uint16_t>(covered + 1);
            }
            if (c.length > covered) covered = c.length;
            for (; length <= c.length && length <= shortForm; ++length) {
                uint16_t tail = row[length - ShortestCopy];
                if (tail == NoCopy) continue;
                Relax(path[i + length], base + tail, last, ReduceToken{length, c.distance}, from);
            }
            for (; length <= c.length; ++length) {
                EscapedBytes e = EscapeCopy(factor, length, c.distance);
                Relax(path[i + length], base + TailCost(costs, e), last, ReduceToken{length, c.distance}, from);
            }
        }
    }
    std::vector<ReduceToken> tokens;
    uint8_t k = 0;
    for (size_t i = blockSize; i > 0;) {
        const PathEnd& end = path[i].ends[k];
        ReduceToken token = end.Token();
        tokens.push_back(token);
        k = end.From();
        i -= token.length;
    }
    return std::vector<ReduceToken>(tokens.rbegin(), tokens.rend());
}

}  // namespace

// Stretches are independent but for the byte their first step is coded
// after, which only sways the costs: each takes the byte before it in the
// data for it (the reader's first context is 0), and they run side by side.
std::vector<std::vector<ReduceToken>> ParseStretches(const uint8_t* data, const std::vector<DataStretch>& stretches,
                                                     const ReduceFactor& factor, const FollowerCosts& costs,
                                                     const ReduceParseOptions& options) {
    CopyCosts prices;
    PriceCopies(factor, costs, prices);
    std::vector<std::vector<ReduceToken>> tokens(stretches.size());
    RunTasks(stretches.size(), options.threads, [&](size_t b) {
        size_t start = stretches[b].start, end = stretches[b].end;
        uint8_t context = start == 0 ? 0 : data[start - 1];
        tokens[b] = options.pathEnds > 5
                        ? ParseBlock<MostPathEnds>(data, start, end, factor, costs, prices, options, context)
                        : ParseBlock<5>(data, start, end, factor, costs, prices, options, context);
    });
    return tokens;
}

std::vector<ReduceToken> ParseForCosts(const uint8_t* data, size_t size, const ReduceFactor& factor,
                                       const FollowerCosts& costs, const ReduceParseOptions& options) {
    std::vector<DataStretch> blocks;
    for (size_t start = 0; start < size; start += ParseBlockSize) {
        blocks.push_back(DataStretch{start, std::min(size, start + ParseBlockSize)});
    }
    std::vector<ReduceToken> tokens;
    for (const std::vector<ReduceToken>& t : ParseStretches(data, blocks, factor, costs, options)) {
        tokens.insert(tokens.end(), t.begin(), t.end());
    }
    return tokens;
}
