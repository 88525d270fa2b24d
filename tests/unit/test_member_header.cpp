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

// Members whose CRC and sizes also follow their data (flag bit 3), as
// streaming writers make them. With the sizes in the header the descriptor
// is passed over, signed or not, whether the member is extracted or skipped,
// and its CRC and uncompressed size count where the header's are 0.
TEST_F(MemberHeaders, DataDescriptorsArePassedOver) {
    const Bytes content = BytesOf("described");
    ArchiveBuilder descriptor;
    descriptor.Long(Crc32Of(content)).Long(static_cast<uint32_t>(content.size())).Long(static_cast<uint32_t>(content.size()));
    struct Case {
        const char* what;
        bool signature;
        bool crcInHeader;
        bool sizeInHeader;
        const char* arguments;
    } cases[] = {
        {"signed descriptor", true, true, true, "OUT"},
        {"descriptor without its signature", false, true, true, "OUT"},
        {"CRC only in the descriptor", true, false, true, "OUT"},
        {"uncompressed size only in the descriptor", true, false, false, "OUT"},
        {"skipped member", true, true, true, "OUT NEXT.TXT"},
    };
    for (const Case& c : cases) {
        MemberSpec member = StoredMember("D.TXT", content);
        member.flags = 0x0008;
        if (!c.crcInHeader) member.crc32 = 0;
        if (!c.sizeInHeader) member.uncompressedSize = 0;
        ArchiveBuilder archive;
        archive.Add(member);
        if (c.signature) archive.Raw(std::string("PK\x07\x08", 4));
        archive.bytes.insert(archive.bytes.end(), descriptor.bytes.begin(), descriptor.bytes.end());
        archive.Add(StoredMember("NEXT.TXT", BytesOf("next"))).EndOfMembers();
        std::filesystem::remove(dir / "OUT/D.TXT");
        GoraxRun run = Extract(archive, c.arguments);
        EXPECT_EQ(run.screen, "") << c.what;
        EXPECT_EQ(Output("NEXT.TXT"), BytesOf("next")) << c.what;
        EXPECT_EQ(OutputExists("D.TXT"), std::string(c.arguments) == "OUT") << c.what;
    }
}

// With sizes of 0 in the header the data's end cannot be found reading
// front to back: the run stops with a clear line, and writes no empty file.
TEST_F(MemberHeaders, DescriptorWithoutSizesStopsTheRun) {
    MemberSpec member = StoredMember("STREAM.TXT", BytesOf("streamed"));
    member.flags = 0x0008;
    member.compressedSizeOverride = true;
    member.compressedSize = 0;
    member.crc32 = 0;
    member.uncompressedSize = 0;
    ArchiveBuilder archive;
    archive.Add(member).Add(StoredMember("NEXT.TXT", BytesOf("next"))).EndOfMembers();
    GoraxRun run = Extract(archive);
    EXPECT_EQ(run.screen,
              "STREAM.TXT has its sizes after its data; GORAX cannot tell where it ends.\n"
              "The rest of the archive is not read.\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(OutputExists("STREAM.TXT"));
    EXPECT_FALSE(OutputExists("NEXT.TXT"));
}

}  // namespace
