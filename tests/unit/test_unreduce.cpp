#include <map>
#include <string>

#include "extractor/unreduce.h"
#include "tests/unit/extraction_fixture.h"

namespace {

typedef std::map<uint8_t, Bytes> FollowerSets;

// A reduced stream: the follower sets, then every byte of `escaped` coded
// as an index into the set of the byte before it when it is in that set,
// else as a literal.
Bytes ReducedStream(const FollowerSets& sets, const Bytes& escaped) {
    BitWriter bits;
    for (int value = 255; value >= 0; --value) {
        auto found = sets.find(static_cast<uint8_t>(value));
        Bytes followers = found == sets.end() ? Bytes() : found->second;
        bits.Put(static_cast<uint32_t>(followers.size()), 6);
        for (uint8_t follower : followers) bits.Put(follower, 8);
    }
    uint8_t previous = 0;
    for (uint8_t byte : escaped) {
        auto found = sets.find(previous);
        if (found == sets.end() || found->second.empty()) {
            bits.Put(byte, 8);
        } else {
            const Bytes& followers = found->second;
            size_t index = 0;
            while (index < followers.size() && followers[index] != byte) ++index;
            if (index < followers.size()) {
                bits.Put(0, 1);
                bits.Put(static_cast<uint32_t>(index), FollowerIndexBits(static_cast<uint16_t>(followers.size())));
            } else {
                bits.Put(1, 1);
                bits.Put(byte, 8);
            }
        }
        previous = byte;
    }
    return bits.bytes;
}

MemberSpec ReducedMember(const std::string& name, int factor, const Bytes& data, const Bytes& content) {
    MemberSpec member;
    member.name = name;
    member.method = static_cast<uint16_t>(factor + 1);
    member.data = data;
    member.crc32 = Crc32Of(content);
    member.uncompressedSize = static_cast<uint32_t>(content.size());
    return member;
}

Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Bytes 1 to 143 over and over: no 0x90, so they stand as literals.
Bytes Counting(size_t count) {
    Bytes bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(i % 143 + 1));
    return bytes;
}

class Unreduce : public Extraction {};

TEST(FollowerIndexBits, WidthBySetSize) {
    const struct {
        uint16_t count;
        uint8_t width;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {16, 4}, {17, 5}, {32, 5}, {33, 6}};
    for (const auto& c : cases) EXPECT_EQ(FollowerIndexBits(c.count), c.width) << c.count;
}

TEST_F(Unreduce, EscapesAndCopies) {
    Bytes prefix309 = Counting(309);
    struct Case {
        const char* what;
        int factor;
        Bytes escaped;
        Bytes output;
    } cases[] = {
        {"escaped literal", 1, {'x', 0x90, 0x00, 'y'}, {'x', 0x90, 'y'}},
        {"long length, factor 1", 1, {'A', 0x90, 0x7F, 0x02, 0x00}, Repeat('A', 1 + 0x7F + 2 + 3)},
        {"distance 1 repeats the last byte", 2, {0x41, 0x90, 0x07, 0x00}, Repeat(0x41, 11)},
        {"a copy before any output gives zeros", 2, {0x90, 0x01, 0x05, 'z'}, Join(Repeat(0, 4), {'z'})},
        {"factor 4: length 5, distance 309", 4, Join(prefix309, {0x90, 0x12, 0x34}),
         Join(prefix309, Bytes(prefix309.begin(), prefix309.begin() + 5))},
        {"factor 4: the oldest window byte, distance 4096", 4, Join(Counting(4096), {0x90, 0xF0, 0xFF}),
         Join(Counting(4096), Counting(3))},
        {"factor 3: length mask 0x1F and extension", 3, {'q', 0x90, 0x1F, 0x10, 0x00}, Repeat('q', 1 + 0x1F + 0x10 + 3)},
    };
    for (const Case& c : cases) {
        ArchiveBuilder archive;
        archive.Add(ReducedMember("R", c.factor, ReducedStream({}, c.escaped), c.output)).EndOfMembers();
        GoraxRun run = Extract(archive);
        EXPECT_EQ(run.screen, "") << c.what;
        EXPECT_EQ(Output("R"), c.output) << c.what;
    }
}

TEST_F(Unreduce, FollowerSetsAndExactEnd) {
    // 'A' has one follower: after it a 0 flag bit and a one-bit index.
    // 'B' has five: a three-bit index. Each member stops at its size and the
    // next header follows right after the last byte it used.
    FollowerSets sets = {{'A', {'B'}}, {'B', {'1', '2', '3', '4', 'A'}}, {0x90, {0x00}}};
    Bytes text = BytesOf("AB4AB1AB2xAB3");
    ArchiveBuilder archive;
    for (int factor = 1; factor <= 4; ++factor)
        archive.Add(ReducedMember("F" + std::to_string(factor), factor, ReducedStream(sets, text), text));
    archive.EndOfMembers();
    GoraxRun run = Extract(archive);
    EXPECT_EQ(run.screen, "");
    for (int factor = 1; factor <= 4; ++factor) EXPECT_EQ(Output("F" + std::to_string(factor)), text) << factor;
}

// Data the format's encoder never writes must end the member in order: no
// read or write outside the tables, no endless loop, the next member found.
TEST_F(Unreduce, MalformedDataEndsTheMemberInOrder) {
    Bytes tooManyFollowers;
    {
        BitWriter bits;
        bits.Put(40, 6);  // byte 255 claims 40 followers
        for (int i = 0; i < 40; ++i) bits.Put('f', 8);
        tooManyFollowers = bits.bytes;
    }
    Bytes indexPastTheSet;
    {
        BitWriter bits;
        for (int value = 255; value >= 0; --value) {
            bits.Put(value == 0 ? 3 : 0, 6);  // byte 0 has three followers
            if (value == 0) bits.Put('a', 8).Put('b', 8).Put('c', 8);
        }
        bits.Put(0, 1).Put(3, 2);  // index 3 in a set of three
        indexPastTheSet = bits.bytes;
    }
    struct Case {
        const char* what;
        int factor;
        Bytes data;
        uint32_t size;
        Bytes written;
    } cases[] = {
        {"more than 32 followers", 1, tooManyFollowers, 10, {}},
        {"an index past the set", 2, indexPastTheSet, 10, {}},
        {"a copy past the size", 1, ReducedStream({}, {'A', 0x90, 0x7F, 0xFF, 0x00}), 7, Repeat('A', 7)},
        {"size 0", 3, ReducedStream({}, {'A', 'B'}), 0, {}},
        {"data ending early", 4, ReducedStream({}, {'A', 'B'}), 5, {'A', 'B'}},
    };
    for (const Case& c : cases) {
        MemberSpec member = ReducedMember("BAD", c.factor, c.data, c.written);
        member.uncompressedSize = c.size;
        member.crc32 = 0x12345678;  // the damage shows in the CRC check
        ArchiveBuilder archive;
        archive.Add(member).Add(StoredMember("NEXT", BytesOf("next"))).EndOfMembers();
        GoraxRun run = Extract(archive);
        EXPECT_NE(run.screen.find("WARNING: File OUT\\BAD fails CRC check!"), std::string::npos) << c.what << run.screen;
        EXPECT_EQ(Output("BAD"), c.written) << c.what;
        EXPECT_EQ(Output("NEXT"), BytesOf("next")) << c.what << "\n" << run.screen;
    }
}

// Compressed bytes left over once the size is reached are passed over, so
// the next header is read where it lies.
TEST_F(Unreduce, DataLeftAfterTheSizeIsSkipped) {
    Bytes data = ReducedStream({}, {'A', 'B'});
    for (uint8_t junk : {0x50, 0x4B, 0x03}) data.push_back(junk);
    ArchiveBuilder archive;
    archive.Add(ReducedMember("R", 2, data, BytesOf("AB"))).Add(StoredMember("NEXT", BytesOf("next"))).EndOfMembers();
    GoraxRun run = Extract(archive);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(Output("R"), BytesOf("AB"));
    EXPECT_EQ(Output("NEXT"), BytesOf("next"));
}

}  // namespace
