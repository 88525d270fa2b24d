// Small GIF files for the splash tests, built from explicit code lists so a
// test shows exactly the stream it feeds the decoder.
#pragma once
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

typedef std::array<uint8_t, 3> Rgb;

// Packs codes least significant bit first, each as wide as a GIF encoder
// makes it: minimum code size + 1 bits after a clear code, one bit more once
// the table's next entry reaches the width's limit (up to 12 bits).
inline std::vector<uint8_t> PackCodes(const std::vector<uint16_t>& codes, uint8_t minCodeSize) {
    const uint16_t clear = static_cast<uint16_t>(1u << minCodeSize);
    uint32_t next = clear + 2, size = minCodeSize + 1u;
    bool first = true;
    uint64_t accumulator = 0;
    uint32_t bits = 0;
    std::vector<uint8_t> packed;
    for (uint16_t code : codes) {
        accumulator |= static_cast<uint64_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            packed.push_back(static_cast<uint8_t>(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
        if (code == clear) {
            next = clear + 2;
            size = minCodeSize + 1u;
            first = true;
        } else if (first) {
            first = false;
        } else if (next < 4096) {
            ++next;
            if (next >= (1u << size) && size < 12) ++size;
        }
    }
    if (bits) packed.push_back(static_cast<uint8_t>(accumulator));
    return packed;
}

// Sub-blocks of at most blockSize bytes, then the zero length byte unless
// the data is to stop without it.
inline std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& bytes, size_t blockSize = 255,
                                      bool terminator = true) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < bytes.size(); at += blockSize) {
        size_t length = bytes.size() - at < blockSize ? bytes.size() - at : blockSize;
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + length);
    }
    if (terminator) out.push_back(0);
    return out;
}

struct GifLayout {
    uint16_t width = 1, height = 1;
    std::vector<Rgb> global;  // empty: no global table (sizes are powers of two)
    std::vector<Rgb> local;
    bool interlaced = false;
    std::vector<uint8_t> beforeImage;  // extension blocks, or anything else
    uint8_t minCodeSize = 2;
    std::vector<uint8_t> data;  // the image data after the minimum code size byte
};

inline uint8_t TableBits(size_t entries) {
    uint8_t bits = 0;
    while ((2u << bits) < entries) ++bits;
    return bits;
}

inline std::vector<uint8_t> GifFile(const GifLayout& layout) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&out](uint16_t value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    word(layout.width);
    word(layout.height);
    out.push_back(layout.global.empty() ? 0 : static_cast<uint8_t>(0x80 | TableBits(layout.global.size())));
    out.push_back(0);
    out.push_back(0);
    for (const Rgb& entry : layout.global) out.insert(out.end(), entry.begin(), entry.end());
    out.insert(out.end(), layout.beforeImage.begin(), layout.beforeImage.end());
    out.push_back(',');
    word(0);
    word(0);
    word(layout.width);
    word(layout.height);
    uint8_t flags = layout.interlaced ? 0x40 : 0;
    if (!layout.local.empty()) flags = static_cast<uint8_t>(flags | 0x80 | TableBits(layout.local.size()));
    out.push_back(flags);
    for (const Rgb& entry : layout.local) out.insert(out.end(), entry.begin(), entry.end());
    out.push_back(layout.minCodeSize);
    out.insert(out.end(), layout.data.begin(), layout.data.end());
    out.push_back(';');
    return out;
}

inline std::vector<Rgb> GreyTable(size_t entries) {
    std::vector<Rgb> table;
    for (size_t k = 0; k < entries; ++k) {
        uint8_t v = static_cast<uint8_t>(k * 255 / (entries > 1 ? entries - 1 : 1));
        table.push_back({v, v, v});
    }
    return table;
}
