#include <sys/stat.h>
#include <time.h>

#include "platform/host/host_test_hooks.h"
#include "tests/unit/extraction_fixture.h"

namespace {

class Extract : public Extraction {};

Bytes Pattern(size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return data;
}

TEST_F(Extract, StoredMembersAreWrittenSilentlyWithTheirDateAndTime) {
    const size_t sizes[] = {0, 1, 8191, 8192, 8193, 20000};
    ArchiveBuilder archive;
    for (size_t size : sizes) archive.Add(StoredMember("S" + std::to_string(size), Pattern(size)));
    archive.EndOfMembers();
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(run.exitCode, 0);
    for (size_t size : sizes) {
        std::string name = "S" + std::to_string(size);
        EXPECT_EQ(Output(name), Pattern(size)) << name;
        struct stat info;
        ASSERT_EQ(stat((dir / ("OUT/" + name)).c_str(), &info), 0);
        struct tm local;
        localtime_r(&info.st_mtime, &local);
        EXPECT_EQ(local.tm_year + 1900, 2001);
        EXPECT_EQ(local.tm_mon + 1, 2);
        EXPECT_EQ(local.tm_mday, 3);
        EXPECT_EQ(local.tm_hour, 14);
        EXPECT_EQ(local.tm_min, 15);
        EXPECT_EQ(local.tm_sec, 16);
    }
}

TEST_F(Extract, WrongCrcKeepsTheFileAndShowsBothValues) {
    MemberSpec member = StoredMember("ABC.TXT", BytesOf("abc"));
    member.crc32 = 0;
    ArchiveBuilder archive;
    archive.Add(member).Add(StoredMember("NEXT.TXT", BytesOf("n"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "OUT\\");
    EXPECT_EQ(run.screen,
              "\nWARNING: File OUT\\ABC.TXT fails CRC check!\n"
              "   Stored CRC = 00000000h   Calculated CRC = 352441C2h\n");
    EXPECT_EQ(Output("ABC.TXT"), BytesOf("abc"));
    EXPECT_EQ(Output("NEXT.TXT"), BytesOf("n"));
}

TEST_F(Extract, UnknownMethodLeavesAnEmptyFileAndGoesOn) {
    ArchiveBuilder archive;
    for (uint16_t method : {6, 8, 99}) {
        MemberSpec member = StoredMember("M" + std::to_string(method), BytesOf("packed"));
        member.method = method;
        archive.Add(member);
    }
    archive.Add(StoredMember("LAST", BytesOf("last"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(run.screen,
              "Unknown compression method used on M6\nSkipping M6 ...\n"
              "Unknown compression method used on M8\nSkipping M8 ...\n"
              "Unknown compression method used on M99\nSkipping M99 ...\n");
    EXPECT_EQ(Output("M6"), Bytes());
    EXPECT_EQ(Output("M99"), Bytes());
    EXPECT_EQ(Output("LAST"), BytesOf("last"));
}

TEST_F(Extract, NamesThatLeaveTheTargetDirectoryAreNotWritten) {
    std::filesystem::create_directory(dir / "OUT/SUB");
    const char* refused[] = {"../EVIL1.TXT", "..\\EVIL2.TXT", "\\EVIL3.TXT", "/EVIL4.TXT",
                             "C:EVIL5.TXT", "C:\\EVIL6.TXT", "SUB/../../EVIL7.TXT", ".../EVIL8.TXT"};
    ArchiveBuilder archive;
    std::string expected;
    for (const char* name : refused) {
        archive.Add(StoredMember(name, BytesOf("evil")));
        expected += std::string("Refusing to write outside the target directory: ") + name + "\nSkipping " + name + " ...\n";
    }
    archive.Add(StoredMember("SUB/OK.TXT", BytesOf("ok"))).Add(StoredMember("SUB\\OK2.TXT", BytesOf("ok2")));
    archive.Add(StoredMember("..OK3", BytesOf("ok3"))).EndOfMembers();
    // Each name is its own pattern, so that every member is selected: a
    // wildcard such as "*.*" would find the directory "." first and become
    // the target instead.
    std::string arguments = "OUT SUB/OK.TXT SUB\\OK2.TXT ..OK3";
    for (const char* name : refused) arguments += std::string(" ") + name;
    GoraxRun run = Extraction::Extract(archive, arguments);
    EXPECT_EQ(run.screen, expected);
    for (int i = 1; i <= 8; ++i) {
        std::string evil = "EVIL" + std::to_string(i) + ".TXT";
        EXPECT_FALSE(FileExistsOnHost(dir / evil)) << evil;
        EXPECT_FALSE(FileExistsOnHost("/" + evil)) << evil;
        EXPECT_FALSE(FileExistsOnHost(dir.path() + "/../" + evil)) << evil;
    }
    EXPECT_EQ(Output("SUB/OK.TXT"), BytesOf("ok"));
    EXPECT_EQ(Output("SUB/OK2.TXT"), BytesOf("ok2"));
    EXPECT_EQ(Output("..OK3"), BytesOf("ok3"));
}

TEST_F(Extract, OutputThatCannotBeCreatedIsReportedAndSkipped) {
    WriteWholeFile(dir / "OUT/LOCKED.TXT", BytesOf("keep"));
    chmod((dir / "OUT/LOCKED.TXT").c_str(), 0444);
    ArchiveBuilder archive;
    archive.Add(StoredMember("NODIR/FILE.TXT", BytesOf("x")))
        .Add(StoredMember("LOCKED.TXT", BytesOf("new")))
        .Add(StoredMember("AFTER.TXT", BytesOf("after")))
        .EndOfMembers();
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(run.screen,
              "Path Not Found\nCould not open output file OUT\\NODIR/FILE.TXT!  Skipping to next file ...\n"
              "Access Denied\nCould not open output file OUT\\LOCKED.TXT!  Skipping to next file ...\n");
    EXPECT_EQ(Output("LOCKED.TXT"), BytesOf("keep"));
    EXPECT_EQ(Output("AFTER.TXT"), BytesOf("after"));
}

TEST_F(Extract, ArchiveThatCannotBeOpened) {
    struct Case {
        const char* tail;
        const char* screen;
    } cases[] = {
        {"MISSING.PAK OUT", "File Not Found\n"},
        {"NODIR\\A.PAK OUT", "Path Not Found\n"},
        {"OUT", "File Not Found\n"},  // OUT.PAK
    };
    for (const Case& c : cases) {
        GoraxRun run = RunGorax(c.tail);
        EXPECT_EQ(run.screen, c.screen) << c.tail;
        EXPECT_EQ(run.exitCode, 0) << c.tail;
    }
}

// The archive word is upper-cased, as DOS names are; on the host the name
// is still found whatever its case on disk, as DOSBox finds it.
TEST_F(Extract, HostNamesAreMatchedWithoutRegardToCase) {
    std::filesystem::create_directory(dir / "lower");
    ArchiveBuilder archive;
    archive.Add(StoredMember("Mixed.Txt", BytesOf("mixed"))).EndOfMembers();
    WriteWholeFile(dir / "old.zip", archive.bytes);
    GoraxRun run = RunGorax("old.zip LOWER\\");
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(ReadWholeFile(dir / "lower/Mixed.Txt"), BytesOf("mixed"));
}

TEST_F(Extract, MemoryThatCannotBeObtained) {
    MemberSpec shrunk = StoredMember("SHRUNK", BytesOf("x"));
    shrunk.method = 1;
    MemberSpec reduced = StoredMember("REDUCED", BytesOf("x"));
    reduced.method = 3;
    ArchiveBuilder archive;
    archive.Add(shrunk).Add(reduced).Add(StoredMember("PLAIN", BytesOf("plain"))).EndOfMembers();

    // Room for the two I/O buffers only.
    GoraxRun run = Extraction::Extract(archive, "OUT", [] { HostSetMemoryLimit(2 * 8192); });
    EXPECT_EQ(run.screen,
              "Not enough memory available to unshrink!\nSkipping SHRUNK ...\n"
              "Not enough memory available to unreduce!\nSkipping REDUCED ...\n");
    EXPECT_EQ(Output("SHRUNK"), Bytes());
    EXPECT_EQ(Output("REDUCED"), Bytes());
    EXPECT_EQ(Output("PLAIN"), BytesOf("plain"));

    run = Extraction::Extract(archive, "OUT", [] { HostSetMemoryLimit(8192); });
    EXPECT_EQ(run.screen, "Not enough memory available to allocate I/O buffers!\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(Extract, FullDiskEndsTheRunKeepingWhatWasWritten) {
    ArchiveBuilder archive;
    archive.Add(StoredMember("BIG", Pattern(30000))).Add(StoredMember("NEVER", BytesOf("n"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "OUT", [] { HostSetDiskQuota(10000); });
    EXPECT_EQ(run.screen, "Disk Full\n");
    EXPECT_EQ(run.exitCode, 0);
    Bytes written = Output("BIG");
    Bytes whole = Pattern(30000);
    EXPECT_EQ(written, Bytes(whole.begin(), whole.begin() + 10000));
    EXPECT_FALSE(OutputExists("NEVER"));
}

TEST_F(Extract, ArchiveEndingInsideMemberData) {
    ArchiveBuilder archive;
    archive.Add(StoredMember("CUT", BytesOf("abcdef")));
    archive.bytes.resize(archive.bytes.size() - 2);
    GoraxRun run = Extraction::Extract(archive);
    Bytes expected = BytesOf("abcd");
    expected.push_back(0xFF);
    expected.push_back(0xFF);
    EXPECT_EQ(Output("CUT"), expected);
    EXPECT_NE(run.screen.find("WARNING: File OUT\\CUT fails CRC check!"), std::string::npos) << run.screen;
    EXPECT_EQ(run.screen.find("Missing"), std::string::npos) << run.screen;
}

// A size of 2 GiB or more is still a count of bytes to copy: the archive
// ends first, the rest reads as 0xFF, and only the disk stops the copy.
TEST_F(Extract, HugeClaimedSizeIsCopiedUntilTheDiskIsFull) {
    MemberSpec member = StoredMember("HUGE", BytesOf("real"));
    member.compressedSizeOverride = true;
    member.compressedSize = 0x90000000u;
    ArchiveBuilder archive;
    archive.Add(member);
    GoraxRun run = Extraction::Extract(archive, "OUT", [] { HostSetDiskQuota(3 * 8192); });
    EXPECT_EQ(run.screen, "Disk Full\n");
    Bytes written = Output("HUGE");
    ASSERT_EQ(written.size(), 3u * 8192);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), BytesOf("real"));
    EXPECT_EQ(written.back(), 0xFF);
}

TEST_F(Extract, OnlySelectedMembersAreWritten) {
    ArchiveBuilder archive;
    for (const char* name : {"A.TXT", "B.DOC", "C.TXT", "README"})
        archive.Add(StoredMember(name, BytesOf(name)));
    archive.EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "*.TXT OUT readme");
    EXPECT_EQ(run.screen, "");
    EXPECT_TRUE(OutputExists("A.TXT"));
    EXPECT_FALSE(OutputExists("B.DOC"));
    EXPECT_TRUE(OutputExists("C.TXT"));
    EXPECT_EQ(Output("README"), BytesOf("README"));
}

}  // namespace
