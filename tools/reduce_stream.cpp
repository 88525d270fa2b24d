/*
 * Flattens tokens into stream bytes, walking the data in step so that each literal is read where
 * the tokens before it end.
 */
#include "tools/reduce_stream.h"

#include <stddef.h>

std::vector<uint8_t> EscapeTokens(const ReduceFactor& f, const uint8_t* data,
                                  const std::vector<ReduceToken>& tokens) {
    std::vector<uint8_t> stream;
    stream.reserve(tokens.size() + tokens.size() / 4);
    size_t pos = 0;
    for (const ReduceToken& token : tokens) {
        EscapedBytes e = token.length == 1 ? EscapeLiteral(data[pos]) : EscapeCopy(f, token.length, token.distance);
        stream.insert(stream.end(), e.bytes, e.bytes + e.count);
        // After a literal and a 5-byte copy, pos is 6.
        pos += token.length;
    }
    return stream;
}
