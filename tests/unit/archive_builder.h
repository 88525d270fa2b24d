// Builds small archives byte by byte for tests: local headers with any field
// values, raw member data, and the central-directory signature that ends the
// member list. Also a bit writer for hand-made compressed streams (first bit
// in bit 0, as the extractor reads them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/crc32.h"

typedef std::vector<uint8_t> Bytes;

inline uint32_t Crc32Of(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) crc = UpdateCrc32(byte, crc);
    return ~crc;
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct MemberSpec {
    std::string name;
    uint16_t method = 0;
    uint16_t flags = 0;
    Bytes data;                  // the member's compressed data as stored
    uint32_t crc32 = 0;
    uint32_t uncompressedSize = 0;
    uint16_t modDate = (2001 - 1980) << 9 | 2 << 5 | 3;       // 3 Feb 2001
    uint16_t modTime = 14 << 11 | 15 << 5 | 16 / 2;           // 14:15:16
    std::string extra;
    bool compressedSizeOverride = false;
    uint32_t compressedSize = 0;
};

// A stored member whose header describes `content` truthfully.
inline MemberSpec StoredMember(const std::string& name, const Bytes& content) {
    MemberSpec member;
    member.name = name;
    member.data = content;
    member.crc32 = Crc32Of(content);
    member.uncompressedSize = static_cast<uint32_t>(content.size());
    return member;
}

class ArchiveBuilder {
public:
    ArchiveBuilder& Add(const MemberSpec& member) {
        Raw("PK\x03\x04");
        Word(10);
        Word(member.flags);
        Word(member.method);
        Word(member.modTime);
        Word(member.modDate);
        Long(member.crc32);
        Long(member.compressedSizeOverride ? member.compressedSize : static_cast<uint32_t>(member.data.size()));
        Long(member.uncompressedSize);
        Word(static_cast<uint16_t>(member.name.size()));
        Word(static_cast<uint16_t>(member.extra.size()));
        Raw(member.name);
        Raw(member.extra);
        bytes.insert(bytes.end(), member.data.begin(), member.data.end());
        return *this;
    }
    ArchiveBuilder& EndOfMembers() {
        Raw(std::string("PK\x01\x02", 4));
        return *this;
    }
    ArchiveBuilder& Raw(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ArchiveBuilder& Word(uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    ArchiveBuilder& Long(uint32_t value) {
        Word(static_cast<uint16_t>(value));
        return Word(static_cast<uint16_t>(value >> 16));
    }
    Bytes bytes;
};

class BitWriter {
public:
    BitWriter& Put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            if (used == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | (1 << used));
            used = (used + 1) % 8;
        }
        return *this;
    }
    Bytes bytes;

private:
    int used = 0;
};
