/*
 * Finds earlier places in a text that repeat the bytes at a given position. InitCopyFinder lays
 * out the text behind its look-back bytes and empties the hash table; FindCopies enters the
 * positions passed so far, then walks one hash chain from nearest to farthest. Positions must rise
 * from call to call, because entered ones stay entered.
 */
#include "tools/copy_finder.h"

#include <string.h>

namespace {

// A chain slot is reused after 8192 positions, so factor.longestDistance must not exceed
// ChainSize, or a link could belong to a newer position.
enum : uint32_t { NoPosition = 0xFFFFFFFF, HashBits = 16, ChainSize = 8192 };

inline uint32_t HashAt(const uint8_t* p) {
    uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    // The third byte enters at bit 16 and cannot change the product's low 16 bits, so the hash
    // takes the top ones.
    return (v * 2654435761u) >> (32 - HashBits);
}

void InsertUpTo(CopyFinder& f, size_t textPos) {
    while (f.inserted < textPos && f.inserted + ShortestCopy <= f.text.size()) {
        uint32_t h = HashAt(&f.text[f.inserted]);
        f.chain[f.inserted % ChainSize] = f.head[h];
        f.head[h] = static_cast<uint32_t>(f.inserted);
        f.inserted++;
    }
}

// How many bytes from source on equal those from target, at most room;
// eight at a time while at least eight are left.
size_t MatchLength(const uint8_t* source, const uint8_t* target, size_t room) {
    size_t length = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The lowest differing bit lies in the first differing byte.
    while (length + 8 <= room) {
        uint64_t a, b;
        memcpy(&a, source + length, 8);
        memcpy(&b, target + length, 8);
        if (a != b) return length + static_cast<size_t>(__builtin_ctzll(a ^ b) / 8);
        length += 8;
    }
#endif
    while (length < room && source[length] == target[length]) length++;
    return length;
}

}  // namespace

void InitCopyFinder(CopyFinder& f, const uint8_t* data, size_t start, size_t end, const ReduceFactor& factor,
                    uint16_t chainLimit) {
    f.factor = factor;
    f.prefix = factor.longestDistance;
    f.start = start;
    // Places before the start of data stay zero and can be copied from: with a prefix of 1000 and
    // start 300, data begins at text[700].
    f.text.assign(f.prefix + (end - start), 0);
    size_t before = start < f.prefix ? start : f.prefix;
    size_t count = before + (end - start);
    if (count > 0) memcpy(&f.text[f.prefix - before], data + start - before, count);
    f.head.assign(size_t(1) << HashBits, NoPosition);
    f.chain.assign(ChainSize, NoPosition);
    f.chainLimit = chainLimit;
    f.inserted = 0;
}

uint16_t FindCopies(CopyFinder& f, size_t pos, CopyCandidate* out) {
    size_t here = f.prefix + (pos - f.start);
    InsertUpTo(f, here);
    size_t room = f.text.size() - here;
    if (room > f.factor.longestCopy) room = f.factor.longestCopy;
    uint16_t found = 0;
    if (room >= ShortestCopy) {
        const uint8_t* target = &f.text[here];
        uint32_t candidate = f.head[HashAt(target)];
        uint16_t limit = f.chainLimit < MaxCopyCandidates ? f.chainLimit : uint16_t(MaxCopyCandidates);
        for (uint16_t steps = 0; candidate != NoPosition && steps < limit; ++steps) {
            size_t distance = here - candidate;
            // Links lead ever farther back, so no later candidate can be near enough.
            if (distance > f.factor.longestDistance) break;
            const uint8_t* source = &f.text[candidate];
            size_t length = MatchLength(source, target, room);
            // Positions that only share the hash have nothing to copy.
            if (length >= ShortestCopy) {
                out[found++] = CopyCandidate{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
            }
            candidate = f.chain[candidate % ChainSize];
        }
    }
    // Entered only after the search, or the position would find itself at distance 0.
    InsertUpTo(f, here + 1);
    return found;
}
