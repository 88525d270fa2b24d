#include <string>

#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/extraction_fixture.h"

namespace {

// Codes written at the widths the decoder reads them with.
struct Code {
    uint16_t value;
    int width;
};

Bytes CodeStream(const std::vector<Code>& codes) {
    BitWriter bits;
    for (const Code& code : codes) bits.Put(code.value, code.width);
    return bits.bytes;
}

class Unshrink : public Extraction {
protected:
    // Extracts one shrunk member made of `codes` whose header claims
    // `expected` as content, and answers the screen.
    std::string Run(const std::vector<Code>& codes, const std::string& expected) {
        MemberSpec member;
        member.name = "S";
        member.method = 1;
        member.data = CodeStream(codes);
        member.crc32 = Crc32Of(BytesOf(expected));
        member.uncompressedSize = static_cast<uint32_t>(expected.size());
        ArchiveBuilder archive;
        archive.Add(member).EndOfMembers();
        GoraxRun run = Extract(archive);
        lastExitCode = run.exitCode;
        lastNativeExitCode = run.nativeExitCode;
        return run.screen;
    }
    std::string Written() {
        Bytes bytes = Output("S");
        return std::string(bytes.begin(), bytes.end());
    }
    int lastExitCode = -1;
    int lastNativeExitCode = -1;
};

TEST_F(Unshrink, DecodesWellFormedStreams) {
    struct Case {
        const char* what;
        std::vector<Code> codes;
        std::string output;
    } cases[] = {
        {"no data at all", {}, ""},
        {"one code", {{'A', 9}}, "A"},
        {"a code made from two literals", {{'A', 9}, {'B', 9}, {257, 9}}, "ABAB"},
        {"the code about to be assigned", {{'A', 9}, {257, 9}}, "AAA"},
        {"the code about to be assigned, longer", {{'A', 9}, {'B', 9}, {258, 9}}, "ABBB"},
        {"256 1 widens the codes after it", {{'A', 9}, {256, 9}, {1, 9}, {'B', 10}, {257, 10}}, "ABAB"},
        // 257 AB, 258 BA, 259 ABC; the clear frees 258 and 259 and keeps
        // 257, their parent; then 258 CD, 259 DD (used as it is assigned),
        // 260 DDD and 261 DDDA from the part of the table no code had
        // reached yet, each used once it exists.
        {"a partial clear of a small table",
         {{'A', 9}, {'B', 9}, {257, 9}, {'C', 9}, {256, 9}, {2, 9}, {'D', 9}, {259, 9}, {260, 9},
          {257, 9}, {258, 9}, {260, 9}, {261, 9}},
         "ABABCDDDDDDABCDDDDDDDA"},
        // 257 AB, 258 BA, 259 ABC, 260 CA; the clear frees 258 to 260,
        // 259 while it is the previous code. 258 is made on it (free, its
        // string to come), and 259 is handed out next as EF: 258 is EF
        // then E, shorter than 259's old string ABC followed by E.
        {"an entry made on a freed code takes the string the code gets later",
         {{'A', 9}, {'B', 9}, {257, 9}, {'C', 9}, {259, 9}, {256, 9}, {2, 9}, {'E', 9}, {'F', 9}, {258, 9}},
         "ABABCABCEFEFE"},
        {"the widest codes", {{'X', 9}, {256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12}, {1, 12}, {'Y', 13}, {257, 13}}, "XYXY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.codes, c.output), "") << c.what;
        EXPECT_EQ(Written(), c.output) << c.what;
    }
}

// All 7935 assignable codes in use: nothing is added until 256 2, and then
// the lowest freed code is the first one handed out again.
TEST_F(Unshrink, FullTableAndPartialClear) {
    std::vector<Code> codes = {{'A', 9}, {'B', 9}, {257, 9}, {257, 9}};  // 257 AB, 258 BA, 259 ABA
    std::string expected = "ABABAB";
    // Literals fill codes 260..8191; the first of them (prefix 257) keeps
    // 257 a parent, so 257 survives the clear and 258 is its lowest leaf.
    for (uint16_t next = 260; next <= 8191; ++next) {
        codes.push_back({'C', 9});
        expected += 'C';
    }
    codes.push_back({'E', 9});  // table full: adds nothing
    codes.push_back({'F', 9});
    expected += "EF";
    codes.push_back({256, 9});
    codes.push_back({2, 9});
    codes.push_back({258, 9});  // freed, the next to be assigned: "F" + "F"
    codes.push_back({257, 9});  // kept through the clear: still "AB"
    expected += "FFAB";
    EXPECT_EQ(Run(codes, expected), "");
    EXPECT_EQ(Written(), expected);
}

// A clear right after a clear still frees what the first one left
// childless (a clear frees only codes that had no child when it began):
// 259 (ABB) is freed by the first, its prefix 257 (AB) by the second, so
// 257 is the first code handed out after them. A third clear changes
// nothing; a long run of clears peels the rest away, and after it the
// stream goes on with literals.
TEST_F(Unshrink, ClearsInARowFreeTheTableLayerByLayer) {
    std::vector<Code> codes = {{'A', 9}, {'B', 9}, {257, 9}, {258, 9}};  // 257 AB, 258 BA, 259 AB+B
    for (int clear = 0; clear < 3; ++clear) {
        codes.push_back({256, 9});
        codes.push_back({2, 9});
    }
    // C after the previous code 258, then D; 257 is now 258's string + C,
    // and 258 (assigned second) is CD.
    codes.insert(codes.end(), {{'C', 9}, {'D', 9}, {257, 9}});
    for (int clear = 0; clear < 1000; ++clear) {
        codes.push_back({256, 9});
        codes.push_back({2, 9});
    }
    codes.push_back({'C', 9});
    std::string expected = "ABABBACDCDCC";
    EXPECT_EQ(Run(codes, expected), "");
    EXPECT_EQ(Written(), expected);
}

TEST_F(Unshrink, ControlCodeWithoutOneOrTwoWaitsForAKeyAndGoesOn) {
    std::string screen = Run({{'A', 9}, {256, 9}, {0, 9}, {'B', 9}}, "AB");
    EXPECT_EQ(screen, "\nEncountered code 256 not followed by 1 or 2!\n\nPress a key to continue ...");
    EXPECT_EQ(HostKeysRead(), 1u);
    EXPECT_EQ(Written(), "AB");
    EXPECT_EQ(lastExitCode, 0);
    EXPECT_EQ(lastNativeExitCode, 1);  // the CRC agrees, yet the data was damaged
}

TEST_F(Unshrink, BrokenStreamsEndTheRun) {
    std::vector<Code> toWidth13 = {{'A', 9}, {256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12}, {1, 12}};
    std::vector<Code> tooWide = toWidth13;
    tooWide.push_back({256, 13});
    tooWide.push_back({1, 13});
    struct Case {
        const char* what;
        std::vector<Code> codes;
        const char* screen;
        std::string written;
    } cases[] = {
        // A code above 8191 would need more than 13 bits.
        {"a width above 13 bits", tooWide, "Invalid code encountered!\n", ""},
        // The first code is free (300): the code about to be assigned then
        // leads into it, and a free code has no string to follow.
        {"a free code inside a chain", {{300, 9}, {257, 9}}, "Invalid code encountered!\n", ""},
        // 257 is freed by the clear while it is the previous code, and is
        // handed out again as the child of itself: its chain never ends.
        {"a chain that loops", {{'A', 9}, {'B', 9}, {257, 9}, {256, 9}, {2, 9}, {'C', 9}, {257, 9}},
         "\nStack Overflow (8192)!\n", "ABABC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.codes, "whatever"), c.screen) << c.what;
        EXPECT_EQ(lastExitCode, 0) << c.what;
        EXPECT_EQ(Written(), c.written) << c.what;  // the buffer is flushed only before a stack overflow
    }
}

}  // namespace
