#include "tools/reduce_parse.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "tools/copy_finder.h"

namespace {

// The path is searched block by block, so that its tables stay small for
// inputs of any size and the blocks can be searched at the same time.
// Copies do not cross a block's end (that costs a few bytes per megabyte);
// sources reach back across blocks as usual.
constexpr size_t ParseBlockBytes = size_t(1) << 18;
constexpr uint32_t Unreached = 0xFFFFFFFF;

struct PathStep {
    uint32_t cost;     // bits from the block's start
    uint8_t lastByte;  // last stream byte on the best path here: the next byte's context
    ReduceToken token; // the step that reached here
};

inline uint32_t BytesCost(const FollowerCosts& costs, uint8_t previous, const EscapedBytes& e) {
    uint32_t bits = 0;
    for (uint8_t i = 0; i < e.count; ++i) {
        bits += costs.bits[previous][e.bytes[i]];
        previous = e.bytes[i];
    }
    return bits;
}

inline void Relax(PathStep& target, uint32_t cost, const EscapedBytes& e, ReduceToken token) {
    if (cost < target.cost) {
        target.cost = cost;
        target.lastByte = e.bytes[e.count - 1];
        target.token = token;
    }
}

// The shortest path through one block. The block starts after the byte
// `context` in the stream.
std::vector<ReduceToken> ParseBlock(const uint8_t* data, size_t blockStart, size_t blockEnd, const ReduceFactor& factor,
                                    const FollowerCosts& costs, const ReduceParseOptions& options, uint8_t context) {
    CopyFinder finder;
    InitCopyFinder(finder, data, blockStart, blockEnd, factor, options.chainLimit);
    size_t blockSize = blockEnd - blockStart;
    std::vector<PathStep> path(blockSize + 1, PathStep{Unreached, 0, ReduceToken{0, 0}});
    path[0].cost = 0;
    path[0].lastByte = context;
    CopyCandidate candidates[MaxCopyCandidates];
    size_t skipUntil = 0;
    for (size_t i = 0; i < blockSize; ++i) {
        size_t pos = blockStart + i;
        const PathStep here = path[i];
        uint8_t previous = here.lastByte;

        EscapedBytes literal = EscapeLiteral(data[pos]);
        Relax(path[i + 1], here.cost + BytesCost(costs, previous, literal), literal, ReduceToken{1, 0});

        // Inside a long copy just taken, positions are not weighed as
        // starting points; the finder catches up on them at the next search.
        if (i < skipUntil) continue;
        uint16_t found = FindCopies(finder, pos, candidates);
        if (found == 0) continue;
        const CopyCandidate& longest = candidates[found - 1];
        if (longest.length >= options.niceLength) {
            EscapedBytes e = EscapeCopy(factor, longest.length, longest.distance);
            Relax(path[i + longest.length], here.cost + BytesCost(costs, previous, e), e,
                  ReduceToken{longest.length, longest.distance});
            skipUntil = i + longest.length;
            continue;
        }
        uint16_t shortest = ShortestCopy;
        for (uint16_t k = 0; k < found; ++k) {
            const CopyCandidate& c = candidates[k];
            for (uint16_t length = shortest; length <= c.length; ++length) {
                if (!CopyExpressible(length, c.distance)) continue;
                EscapedBytes e = EscapeCopy(factor, length, c.distance);
                Relax(path[i + length], here.cost + BytesCost(costs, previous, e), e, ReduceToken{length, c.distance});
            }
            shortest = static_cast<uint16_t>(c.length + 1);
        }
    }
    std::vector<ReduceToken> tokens;
    for (size_t i = blockSize; i > 0; i -= path[i].token.length) tokens.push_back(path[i].token);
    return std::vector<ReduceToken>(tokens.rbegin(), tokens.rend());
}

}  // namespace

// Blocks are independent but for the byte their first step is coded after,
// which only sways the costs: each block takes the byte before it in the
// data for it (the reader's first context is 0), and the blocks run side
// by side.
std::vector<ReduceToken> ParseForCosts(const uint8_t* data, size_t size, const ReduceFactor& factor,
                                       const FollowerCosts& costs, const ReduceParseOptions& options) {
    size_t blocks = (size + ParseBlockBytes - 1) / ParseBlockBytes;
    std::vector<std::vector<ReduceToken>> blockTokens(blocks);
    std::atomic<size_t> nextBlock(0);
    auto work = [&] {
        for (size_t b = nextBlock++; b < blocks; b = nextBlock++) {
            size_t start = b * ParseBlockBytes;
            size_t end = std::min(size, start + ParseBlockBytes);
            blockTokens[b] = ParseBlock(data, start, end, factor, costs, options, start == 0 ? 0 : data[start - 1]);
        }
    };
    size_t threads = std::min<size_t>(blocks, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    std::vector<ReduceToken> tokens;
    for (const std::vector<ReduceToken>& t : blockTokens) tokens.insert(tokens.end(), t.begin(), t.end());
    return tokens;
}
