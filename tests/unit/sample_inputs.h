// Inputs for the encoder tests, made the same way on every run: text,
// binary, runs, DLE bytes, data that fills the shrink table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A small linear congruential generator: the same bytes everywhere.
struct SampleRandom {
    uint32_t state;
    uint8_t Next() {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    }
};

inline Bytes RandomBytes(size_t size, uint32_t seed, uint16_t alphabet = 256) {
    SampleRandom random{seed};
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.Next() % alphabet);
    return bytes;
}

inline Bytes SampleText(size_t size) {
    static const char* const words[] = {
        "the", "archive", "member", "holds", "a", "file", "of", "text", "and", "its", "date", "time",
        "extractor", "writes", "every", "byte", "into", "target", "directory", "with", "CRC-32", "check",
        "shrunk", "reduced", "stored", "bulletin", "board", "package", "installs", "from", "disk",
    };
    SampleRandom random{2024};
    std::string text;
    size_t column = 0;
    while (text.size() < size) {
        std::string word = words[random.Next() % (sizeof words / sizeof words[0])];
        text += word;
        column += word.size() + 1;
        if (column > 64) {
            text += ".\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// Runs of one byte of many lengths, some of DLE (0x90), between short
// stretches of other bytes.
inline Bytes SampleRuns(size_t size) {
    SampleRandom random{77};
    Bytes bytes;
    while (bytes.size() < size) {
        uint8_t value = (random.Next() & 3) == 0 ? 0x90 : random.Next();
        size_t length = 1 + random.Next() * (random.Next() & 7);
        bytes.insert(bytes.end(), length, value);
        for (int i = random.Next() & 15; i > 0; --i) bytes.push_back(random.Next());
    }
    bytes.resize(size);
    return bytes;
}

// Text with lone DLE bytes and pairs of them scattered through it.
inline Bytes SampleLoneDles(size_t size) {
    Bytes bytes = SampleText(size);
    SampleRandom random{90};
    for (size_t i = 0; i < bytes.size(); i += 1 + random.Next() % 40) {
        bytes[i] = 0x90;
        if ((random.Next() & 3) == 0 && i + 1 < bytes.size()) bytes[i + 1] = 0x90;
    }
    return bytes;
}

// Machine code and tables look like this: zeros, small numbers, repeats at
// odd distances.
inline Bytes SampleBinary(size_t size) {
    SampleRandom random{4711};
    Bytes bytes;
    while (bytes.size() < size) {
        switch (random.Next() % 4) {
            case 0:
                bytes.insert(bytes.end(), random.Next() % 24, 0);
                break;
            case 1:
                for (int i = random.Next() % 16; i > 0; --i) bytes.push_back(random.Next() % 8);
                break;
            case 2:
                if (bytes.size() > 600) {
                    size_t from = bytes.size() - 1 - random.Next() * 2;
                    for (int i = 3 + random.Next() % 40; i > 0; --i) bytes.push_back(bytes[from++]);
                }
                break;
            default:
                for (int i = random.Next() % 8; i > 0; --i) bytes.push_back(random.Next());
        }
    }
    bytes.resize(size);
    return bytes;
}

// CRC-32 bit by bit, without the table the code under test uses.
inline uint32_t BitwiseCrc32(const Bytes& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

inline uint16_t Word16At(const Bytes& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline uint32_t Word32At(const Bytes& bytes, size_t offset) {
    return Word16At(bytes, offset) | static_cast<uint32_t>(Word16At(bytes, offset + 2)) << 16;
}
