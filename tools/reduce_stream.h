// The byte stream inside a reduced member before follower coding: plain
// bytes, DLE 0 for a literal DLE, and DLE + length byte(s) + distance byte
// for a copy. The parser thinks in tokens; these turn tokens into bytes.
#pragma once
#include <stdint.h>
#include <vector>

#include "common/reduce_format.h"

// length 1 is a literal (distance 0), 3 or more a copy of that many bytes.
struct ReduceToken {
    uint16_t length;
    uint16_t distance;
};

struct EscapedBytes {
    uint8_t count;
    uint8_t bytes[4];
};

inline EscapedBytes EscapeLiteral(uint8_t byte) {
    if (byte == Dle) return EscapedBytes{2, {Dle, 0, 0, 0}};
    return EscapedBytes{1, {byte, 0, 0, 0}};
}

// The caller keeps to CopyExpressible and the factor's longest copy and
// distance.
inline EscapedBytes EscapeCopy(const ReduceFactor& f, uint16_t length, uint16_t distance) {
    uint16_t lengthCode = static_cast<uint16_t>(length - ShortestCopy);
    uint16_t distanceCode = static_cast<uint16_t>(distance - 1);
    uint8_t high = static_cast<uint8_t>((distanceCode >> 8) << (8 - f.factor));
    uint8_t low = static_cast<uint8_t>(distanceCode);
    // A length field equal to the mask always takes the extra byte, even
    // when that byte is 0: the reader cannot tell "mask" from "mask + more".
    if (lengthCode < f.lengthMask) {
        return EscapedBytes{3, {Dle, static_cast<uint8_t>(high | lengthCode), low, 0}};
    }
    return EscapedBytes{4, {Dle, static_cast<uint8_t>(high | f.lengthMask),
                            static_cast<uint8_t>(lengthCode - f.lengthMask), low}};
}

// The whole byte stream of a parse of data.
std::vector<uint8_t> EscapeTokens(const ReduceFactor& f, const uint8_t* data,
                                  const std::vector<ReduceToken>& tokens);
