#include "tests/unit/extraction_fixture.h"

namespace {

const char* const MissingHeader = "Missing or invalid local file header in A.PAK\n";

class MemberHeaders : public Extraction {};

TEST_F(MemberHeaders, HowTheMemberListEnds) {
    struct Case {
        const char* what;
        Bytes archive;
        const char* screen;
    } cases[] = {
        {"zero bytes", Bytes(), ""},
        {"central header right away", ArchiveBuilder().EndOfMembers().bytes, ""},
        {"only an end record", BytesOf(std::string("PK\x05\x06", 4) + std::string(18, '\0')), MissingHeader},
        {"garbage", BytesOf("MZ\x90"), MissingHeader},
        {"cut inside the header", BytesOf(std::string("PK\x03\x04\x0A\x00", 6)),
         "Filename of compressed file exceeds 255 characters!\n"},
    };
    for (Case& c : cases) {
        GoraxRun run = Extract(c.archive);
        EXPECT_EQ(run.screen, c.screen) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
    }
}

TEST_F(MemberHeaders, NothingAfterTheLastMember) {
    ArchiveBuilder archive;
    archive.Add(StoredMember("ONE.TXT", BytesOf("one"))).Add(StoredMember("TWO.TXT", BytesOf("two")));
    // Extracted: the next header read runs past the end and finds 0xFF bytes.
    GoraxRun run = Extract(archive);
    EXPECT_EQ(run.screen, MissingHeader);
    EXPECT_EQ(Output("TWO.TXT"), BytesOf("two"));
    // Skipped: the skip reaches the end, and the list ends silently.
    run = Extract(archive, "OUT ONE.TXT");
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(Output("ONE.TXT"), BytesOf("one"));
}

TEST_F(MemberHeaders, NameAndExtraFieldUpTo255Bytes) {
    struct Case {
        size_t nameLength, extraLength;
        const char* screen;
    } cases[] = {
        {255, 255, ""},
        {256, 0, "Filename of compressed file exceeds 255 characters!\n"},
        {8, 256, "Extra field of compressed file exceeds 255 characters!\n"},
    };
    for (const Case& c : cases) {
        MemberSpec member = StoredMember(std::string(c.nameLength, 'N'), BytesOf("x"));
        member.extra = std::string(c.extraLength, 'E');
        ArchiveBuilder archive;
        archive.Add(member).EndOfMembers();
        // The target "OUT" is not named, so nothing is written: the run only
        // reads the headers and skips the data.
        GoraxRun run = Extract(archive, "NOMATCH");
        EXPECT_EQ(run.screen, c.screen) << c.nameLength << "/" << c.extraLength;
    }
}

TEST_F(MemberHeaders, FlagsVersionAndExtraFieldAreNotExamined) {
    MemberSpec member = StoredMember("F.TXT", BytesOf("data"));
    member.extra = "\x01\x02zz";
    ArchiveBuilder archive;
    archive.Add(member).EndOfMembers();
    archive.bytes[6] = 0xF6;  // flags other than encryption and the data descriptor
    archive.bytes[4] = 0x63;  // version needed
    GoraxRun run = Extract(archive);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(Output("F.TXT"), BytesOf("data"));
}

}  // namespace
