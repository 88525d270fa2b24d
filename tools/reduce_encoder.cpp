#include "tools/reduce_encoder.h"

#include <algorithm>
#include <memory>

#include "tools/bit_packer.h"
#include "tools/follower_sets.h"
#include "tools/reduce_stream.h"

namespace {

struct ReduceWork {
    PairCounts counts;
    FollowerSets sets;
    FollowerCosts costs;
    FollowerSets bestSets;
    PairCounts bestCounts;
    std::vector<uint8_t> bestStream;
    uint64_t bestBits = ~uint64_t(0);
};

// The sets go first, from byte value 255 down to 0: a 6-bit count, then the
// followers, 8 bits each.
void PutFollowerSets(BitPacker& out, const FollowerSets& sets) {
    for (int value = 255; value >= 0; --value) {
        PutBits(out, sets.count[value], 6);
        for (uint8_t i = 0; i < sets.count[value]; ++i) PutBits(out, sets.followers[value][i], 8);
    }
}

// Each byte after a byte with an empty set is sent whole; otherwise a 0 bit
// and its index in the set, or a 1 bit and the byte.
void PutStream(BitPacker& out, const std::vector<uint8_t>& stream, const FollowerSets& sets) {
    uint8_t previous = 0;
    for (uint8_t byte : stream) {
        uint8_t n = sets.count[previous];
        if (n == 0) {
            PutBits(out, byte, 8);
        } else if (sets.indexOf[previous][byte] >= 0) {
            PutBits(out, 0, 1);
            PutBits(out, static_cast<uint32_t>(sets.indexOf[previous][byte]), FollowerIndexBits(n));
        } else {
            PutBits(out, 1, 1);
            PutBits(out, byte, 8);
        }
        previous = byte;
    }
}


// Rounds of parse and choice of sets from the costs in w.costs, until one
// gains nothing over the round before it (or the rounds run out); the best
// member of all rounds so far is kept in w.
void SettleSets(ReduceWork& w, const uint8_t* data, size_t size, const ReduceFactor& f, const ReduceOptions& options) {
    uint64_t before = ~uint64_t(0);
    for (uint8_t round = 0; round < options.rounds; ++round) {
        std::vector<ReduceToken> tokens = ParseForCosts(data, size, f, w.costs, options.parse);
        std::vector<uint8_t> stream = EscapeTokens(f, data, tokens);
        CountPairs(stream.data(), stream.size(), w.counts);
        ChooseFollowerSets(w.counts, w.sets);
        CostsOfFollowerSets(w.sets, w.costs);
        uint64_t bits = FollowerSetBits(w.sets) + StreamBits(stream, w.costs);
        if (bits < w.bestBits) {
            w.bestBits = bits;
            w.bestSets = w.sets;
            w.bestCounts = w.counts;
            w.bestStream = std::move(stream);
        }
        if (bits >= before) break;
        before = bits;
    }
}

}  // namespace

std::vector<uint8_t> ReduceWithOptions(const uint8_t* data, size_t size, uint8_t factor,
                                       const ReduceOptions& options) {
    if (size == 0) return {};
    ReduceFactor f = ReduceFactorFor(factor);
    std::unique_ptr<ReduceWork> work(new ReduceWork);
    ReduceWork& w = *work;
    // The rounds settle where the sets and the parse suit each other, not
    // always where they suit best: small sets make the bytes outside them
    // dear, so the parse avoids those bytes and the sets stay small. Both
    // starts therefore have every set full. The first takes the data's own
    // byte pairs: literals look cheap where the data is predictable, and
    // copies pay for DLE. The second takes the followers in the best stream
    // so far, and the rounds from there often end lower still.
    CountPairs(data, size, w.counts);
    FillFollowerSets(w.counts, w.sets);
    CostsOfFollowerSets(w.sets, w.costs);
    SettleSets(w, data, size, f, options);
    if (options.refillSets) {
        FillFollowerSets(w.bestCounts, w.sets);
        CostsOfFollowerSets(w.sets, w.costs);
        SettleSets(w, data, size, f, options);
    }
    BitPacker out;
    PutFollowerSets(out, w.bestSets);
    PutStream(out, w.bestStream, w.bestSets);
    return FinishBits(out);
}

std::vector<uint8_t> ReduceAtLevel(const uint8_t* data, size_t size, uint8_t factor, uint8_t level, unsigned threads) {
    // rounds, second start, positions per copy search, nice length, copies weighed at every length
    static const struct {
        uint8_t rounds;
        bool refill;
        uint16_t chainLimit, niceLength, fullCandidates;
    } efforts[] = {
        {1, false, 8, 32, 2},   {1, false, 16, 64, 4},  {2, false, 16, 64, 4},
        {2, false, 32, 128, 8}, {2, false, 32, 128, 8}, {2, false, 32, 128, 8},
        {3, true, 64, 128, 8},  {4, true, 64, 128, 8},  {4, true, 64, 128, 8},
    };
    const auto& effort = efforts[std::min<uint8_t>(std::max<uint8_t>(level, 1), 9) - 1];
    ReduceOptions options;
    options.rounds = effort.rounds;
    options.refillSets = effort.refill;
    options.parse.chainLimit = effort.chainLimit;
    options.parse.niceLength = effort.niceLength;
    options.parse.fullCandidates = effort.fullCandidates;
    options.parse.threads = threads;
    return ReduceWithOptions(data, size, factor, options);
}

std::vector<uint8_t> ReduceBytes(const uint8_t* data, size_t size, uint8_t factor) {
    return ReduceAtLevel(data, size, factor, 9, 0);
}
