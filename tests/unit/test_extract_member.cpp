#include <sys/stat.h>
#include <time.h>

#include "extractor/extract_member.h"
#include "extractor/memory_blocks.h"

#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/extraction_fixture.h"

namespace {

class Extract : public Extraction {
public:
    GoraxRun Run(ArchiveBuilder& archive, const std::string& arguments) { return Extraction::Extract(archive, arguments); }
};

Bytes Pattern(size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return data;
}

TEST_F(Extract, StoredMembersAreWrittenSilentlyWithTheirDateAndTime) {
    const size_t sizes[] = {0, 1, IoBufferSize - 1, IoBufferSize, IoBufferSize + 1, 3 * IoBufferSize + 7};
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

// A member that cannot be decoded is decided on before any file is
// created: an existing file of its name keeps its contents.
TEST_F(Extract, MembersThatCannotBeDecodedLeaveExistingFilesAlone) {
    MemberSpec unknown = StoredMember("M6", BytesOf("packed"));
    unknown.method = 6;
    MemberSpec deflated = StoredMember("M8", BytesOf("packed"));
    deflated.method = 8;
    MemberSpec encrypted = StoredMember("SECRET", BytesOf("scrambled"));
    ArchiveBuilder archive;
    archive.Add(unknown).Add(deflated).Add(encrypted).Add(StoredMember("LAST", BytesOf("last"))).EndOfMembers();
    archive.bytes[2 * (30 + 2 + 6) + 6] |= 0x01;  // the flags of SECRET, the third member: encrypted
    for (const char* name : {"M6", "SECRET"}) WriteWholeFile(dir / ("OUT/" + std::string(name)), BytesOf("keep"));
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(run.screen,
              "Unknown compression method used on M6\nSkipping M6 ...\n"
              "Unknown compression method used on M8\nSkipping M8 ...\n"
              "SECRET is encrypted\nSkipping SECRET ...\n");
    EXPECT_EQ(Output("M6"), BytesOf("keep"));
    EXPECT_EQ(Output("SECRET"), BytesOf("keep"));
    EXPECT_FALSE(OutputExists("M8"));
    EXPECT_EQ(Output("LAST"), BytesOf("last"));
}

// Extracts every name of `names` (a stored member each, then `after`), and
// answers the screen. Names with blanks cannot be patterns (blanks separate
// words), so those go through the default pattern "*.*", which selects
// every name without a backslash; the others are each their own pattern.
// (A wildcard argument would find the directory "." first and become the
// target instead.)
GoraxRun ExtractNames(Extract& test, const std::vector<std::string>& names, const std::vector<std::string>& after) {
    ArchiveBuilder archive;
    std::string arguments = "OUT";
    for (const std::string& name : names) {
        archive.Add(StoredMember(name, BytesOf("\x1b[2J evil")));
        if (name.find(' ') == std::string::npos) arguments += " " + name;
    }
    for (const std::string& name : after) {
        archive.Add(StoredMember(name, BytesOf("good")));
        if (arguments.find(' ') != std::string::npos) arguments += " " + name;
    }
    archive.EndOfMembers();
    return test.Run(archive, arguments);
}

std::string RefusalLines(const std::string& reason, const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) lines += reason + name + "\nSkipping " + name + " ...\n";
    return lines;
}

const char RefusedOutside[] = "Refusing to write outside the target directory: ";

TEST_F(Extract, NamesThatLeaveTheTargetDirectoryAreNotWritten) {
    std::filesystem::create_directory(dir / "OUT/SUB");
    const std::vector<std::string> plain = {"../EVIL1.TXT", "..\\EVIL2.TXT", "\\EVIL3.TXT", "/EVIL4.TXT",
                                            "C:EVIL5.TXT", "C:\\EVIL6.TXT", "SUB/../../EVIL7.TXT",
                                            ".../EVIL8.TXT", "SUB//EVIL9.TXT"};
    // DOS drops blanks when it stores a name: every dots-and-blanks
    // component here is ".." (or "...") to it, and " " is nothing.
    const std::vector<std::string> blanks = {".. /EVIL10.TXT", " ../EVIL11.TXT", ". ./EVIL12.TXT",
                                             "SUB/ . . /.. /EVIL13.TXT", " /EVIL14.TXT", ". . ./EVIL15.TXT"};
    GoraxRun run = ExtractNames(*this, plain, {"SUB/OK.TXT", "SUB\\OK2.TXT", "..OK3", "./OK4"});
    EXPECT_EQ(run.screen, RefusalLines(RefusedOutside, plain));
    run = ExtractNames(*this, blanks, {});
    EXPECT_EQ(run.screen, RefusalLines(RefusedOutside, blanks));
    for (int i = 1; i <= 15; ++i) {
        std::string evil = "EVIL" + std::to_string(i) + ".TXT";
        EXPECT_FALSE(FileExistsOnHost(dir / evil)) << evil;
        EXPECT_FALSE(FileExistsOnHost("/" + evil)) << evil;
        EXPECT_FALSE(FileExistsOnHost(dir.path() + "/../" + evil)) << evil;
    }
    for (const char* name : {"SUB/OK.TXT", "SUB/OK2.TXT", "..OK3", "OK4"})
        EXPECT_EQ(Output(name), BytesOf("good")) << name;
}

// The DOS devices are refused by name in both builds, so that an archive
// gives the same files on DOS and on Linux; the next member follows.
TEST_F(Extract, DeviceNamesAreRefused) {
    std::filesystem::create_directory(dir / "OUT/SUB");
    std::filesystem::create_directory(dir / "OUT/CON");
    const std::vector<std::string> devices = {"CON",  "con.txt", "SUB/Aux.Dat", "PRN",      "NUL.X", "COM1",
                                              "com4.log", "LPT1", "lpt3.prn", "CLOCK$"};
    const std::vector<std::string> files = {"CONFIG.SYS", "COM5", "LPT4.TXT", "NULL", "CON/X.TXT", "AUXI"};
    GoraxRun run = ExtractNames(*this, devices, files);
    EXPECT_EQ(run.screen, RefusalLines("Refusing to write to a device: ", devices));
    for (const std::string& name : files) EXPECT_EQ(Output(name), BytesOf("good")) << name;
    EXPECT_FALSE(OutputExists("CON") && !std::filesystem::is_directory(dir / "OUT/CON"));
    EXPECT_FALSE(OutputExists("con.txt"));

    const std::vector<std::string> blanks = {"CON .TXT", " nul", "P R N"};
    run = ExtractNames(*this, blanks, {});
    EXPECT_EQ(run.screen, RefusalLines("Refusing to write to a device: ", blanks));
}

// DOS and Linux end a name at its first NUL byte, so that "CON\0X" would
// be the device CON on DOS and the file CON natively: a name holding one is
// refused in both builds, whatever comes after it.
TEST_F(Extract, NamesHoldingANulByteAreRefused) {
    const std::vector<std::string> names = {std::string("CON\0X", 5), std::string("A\0B.TXT", 7)};
    ArchiveBuilder archive;
    for (const std::string& name : names) archive.Add(StoredMember(name, BytesOf("cut")));
    archive.Add(StoredMember("GOOD", BytesOf("good"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive);
    // As the native tool shows them: a byte that is no printable text as \xNN.
    EXPECT_EQ(run.screen, RefusalLines(RefusedOutside, {"CON\\x00X", "A\\x00B.TXT"}));
    for (const char* cut : {"CON", "A"}) EXPECT_FALSE(OutputExists(cut)) << cut;
    EXPECT_EQ(Output("GOOD"), BytesOf("good"));
}

// The system's own reading of the output path has the last word: a
// directory in the target that leads elsewhere (here a symbolic link on the
// host) does not take the member out of the target.
TEST_F(Extract, OutputPathsResolvedOutsideTheTargetAreRefused) {
    std::filesystem::create_directory(dir / "ELSEWHERE");
    std::filesystem::create_directory_symlink(dir / "ELSEWHERE", dir / "OUT/LINK");
    ArchiveBuilder archive;
    archive.Add(StoredMember("LINK/EVIL.TXT", BytesOf("evil"))).Add(StoredMember("GOOD", BytesOf("good"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "OUT LINK/EVIL.TXT GOOD");
    EXPECT_EQ(run.screen,
              "Refusing to write outside the target directory: LINK/EVIL.TXT\nSkipping LINK/EVIL.TXT ...\n");
    EXPECT_FALSE(FileExistsOnHost(dir / "ELSEWHERE/EVIL.TXT"));
    EXPECT_EQ(Output("GOOD"), BytesOf("good"));
}

// A member whose output path is the archive itself, however it is spelt
// (another case, ".." and the directory's name, a drive), would replace the
// archive and the rest of the run would be read from the member: it is
// refused by the true names, and the members after it follow. Where the
// system cannot give a true name, nobody can tell: refused as well.
TEST_F(Extract, TheArchiveBeingReadIsNeverWrittenOver) {
    struct Case {
        const char* member;
        const char* tail;
    } cases[] = {
        {"A.PAK", "A.PAK ."},
        {"a.pak", "A.PAK"},
        {"../A.PAK", "A.PAK OUT"},  // refused by the name rule first
        {"A.PAK", "A.PAK OUT\\.."},
        {"A.PAK", "C:A.PAK C:"},
    };
    for (const Case& c : cases) {
        ArchiveBuilder archive;
        archive.Add(StoredMember(c.member, BytesOf("member"))).Add(StoredMember("NEXT", BytesOf("n"))).EndOfMembers();
        WriteWholeFile(dir / "A.PAK", archive.bytes);
        GoraxRun run = RunGorax(c.tail);
        std::string member = c.member;
        std::string reason = member.compare(0, 3, "../") == 0
                                 ? "Refusing to write outside the target directory: " + member + "\n"
                                 : member + " is the archive being read\n";
        EXPECT_EQ(run.screen, reason + "Skipping " + member + " ...\n") << c.tail;
        EXPECT_EQ(run.nativeExitCode, 1) << c.tail;
        EXPECT_EQ(ReadWholeFile(dir / "A.PAK"), archive.bytes) << c.tail;
        std::filesystem::remove(dir / "NEXT");
        std::filesystem::remove(dir / "OUT/NEXT");
    }

    ArchiveBuilder archive;
    archive.Add(StoredMember("OTHER", BytesOf("o"))).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "OUT", [] { HostFailCall(HostCallTrueName, 3, 15); });  // target, output, archive
    EXPECT_EQ(run.screen, "OTHER is the archive being read\nSkipping OTHER ...\n");
    EXPECT_FALSE(OutputExists("OTHER"));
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

    // Room for the two I/O buffers only. The tables are asked for before the
    // file is created, so an existing file stays as it was.
    WriteWholeFile(dir / "OUT/SHRUNK", BytesOf("keep"));
    GoraxRun run = Extraction::Extract(archive, "OUT", [] { HostSetMemoryLimit(2 * IoBufferSize); });
    EXPECT_EQ(run.screen,
              "Not enough memory available to unshrink!\nSkipping SHRUNK ...\n"
              "Not enough memory available to unreduce!\nSkipping REDUCED ...\n");
    EXPECT_EQ(Output("SHRUNK"), BytesOf("keep"));
    EXPECT_FALSE(OutputExists("REDUCED"));
    EXPECT_EQ(Output("PLAIN"), BytesOf("plain"));

    run = Extraction::Extract(archive, "OUT", [] { HostSetMemoryLimit(IoBufferSize); });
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

// A member ends where the archive ends: what the archive holds is written,
// nothing more, the CRC check tells, and the run ends as at the end of the
// member list.
TEST_F(Extract, ArchiveEndingInsideMemberData) {
    ArchiveBuilder archive;
    archive.Add(StoredMember("CUT", BytesOf("abcdef")));
    archive.bytes.resize(archive.bytes.size() - 2);
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(Output("CUT"), BytesOf("abcd"));
    EXPECT_EQ(run.screen, "\nWARNING: File OUT\\CUT fails CRC check!\n"
                          "   Stored CRC = 4B8E39EFh   Calculated CRC = ED82CD11h\n"
                          "\nWARNING: File OUT\\CUT is damaged: its size is 4, not 6!\n");
}

// A stored member longer than the buffers comes from the archive straight
// into the output buffer: the members after it, one passed over among them,
// are found where they are, and an archive cut inside such a member writes
// what it holds, the CRC and the size telling.
TEST_F(Extract, LongStoredMembersKeepTheArchiveInStep) {
    Bytes big = Pattern(5 * IoBufferSize + 123), passed = Pattern(3 * IoBufferSize + 5), last = Pattern(2 * IoBufferSize);
    ArchiveBuilder archive;
    archive.Add(StoredMember("BIG", big)).Add(StoredMember("PASSED", passed)).Add(StoredMember("SMALL", BytesOf("small")));
    archive.Add(StoredMember("LAST", last)).EndOfMembers();
    GoraxRun run = Extraction::Extract(archive, "OUT BIG SMALL LAST");
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(Output("BIG"), big);
    EXPECT_FALSE(OutputExists("PASSED"));
    EXPECT_EQ(Output("SMALL"), BytesOf("small"));
    EXPECT_EQ(Output("LAST"), last);

    ArchiveBuilder cut;
    cut.Add(StoredMember("BIG", big));
    size_t held = 3 * IoBufferSize + 17;
    cut.bytes.resize(cut.bytes.size() - (big.size() - held));
    run = Extraction::Extract(cut);
    Bytes written(big.begin(), big.begin() + held);
    EXPECT_EQ(Output("BIG"), written);
    CountedString stored, calculated;
    FormatHex32(Crc32Of(big), stored);
    FormatHex32(Crc32Of(written), calculated);
    EXPECT_EQ(run.screen, "\nWARNING: File OUT\\BIG fails CRC check!\n   Stored CRC = " + std::string(stored.text) +
                              "   Calculated CRC = " + std::string(calculated.text) +
                              "\n\nWARNING: File OUT\\BIG is damaged: its size is " + std::to_string(held) + ", not " +
                              std::to_string(big.size()) + "!\n");
}

// Headers that claim 4 GiB in an archive of a few dozen bytes, for every
// kind of decoder: only the bytes the archive holds are decoded (no disk
// quota needed), the CRC verdict is that of those bytes (right here), the
// size tells the damage, and the run ends as at the end of the member list.
TEST_F(Extract, SizeBombsWriteOnlyWhatTheArchiveHolds) {
    struct Case {
        const char* what;
        uint16_t method;
        Bytes data;
        Bytes written;
    } cases[] = {
        {"stored", 0, BytesOf("real"), BytesOf("real")},
        {"shrunk", 1, BitWriter().Put('h', 9).Put('i', 9).bytes, BytesOf("hi")},
        {"reduced", 5, [] {
             BitWriter bits;
             for (int value = 255; value >= 0; --value) bits.Put(0, 6);
             return bits.Put('r', 8).Put('e', 8).bytes;
         }(), BytesOf("re")},
    };
    for (const Case& c : cases) {
        MemberSpec member = StoredMember("BOMB", c.data);
        member.method = c.method;
        member.compressedSizeOverride = true;
        member.compressedSize = 0xFFFFFFFFu;
        member.uncompressedSize = 0xFFFFFFFFu;
        member.crc32 = Crc32Of(c.written);
        ArchiveBuilder archive;
        archive.Add(member);
        GoraxRun run = Extraction::Extract(archive);
        EXPECT_EQ(Output("BOMB"), c.written) << c.what;
        EXPECT_EQ(run.screen, "\nWARNING: File OUT\\BOMB is damaged: its size is " + std::to_string(c.written.size()) +
                                  ", not 4294967295!\n")
            << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
    }
}

// A member that comes out with another size than its header gives is
// damaged, even where its CRC agrees with what came out (a header's CRC of
// 0 agrees with nothing at all): a line of its own says so, for every kind
// of decoder, and the next member follows.
TEST_F(Extract, MembersOfAnotherSizeThanTheirHeaderSaysAreDamaged) {
    Bytes followersThenRe = [] {
        BitWriter bits;
        for (int value = 255; value >= 0; --value) bits.Put(0, 6);
        return bits.Put('r', 8).Put('e', 8).bytes;
    }();
    struct Case {
        const char* what;
        uint16_t method;
        Bytes data;     // as stored
        uint32_t size;  // the header's uncompressed size
        Bytes written;
    } cases[] = {
        {"stored, shorter", 0, BytesOf("abc"), 5, BytesOf("abc")},
        {"stored, longer", 0, BytesOf("abcdef"), 3, BytesOf("abcdef")},
        {"shrunk, shorter", 1, BitWriter().Put('h', 9).Put('i', 9).bytes, 3, BytesOf("hi")},
        {"shrunk, longer", 1, BitWriter().Put('h', 9).Put('i', 9).bytes, 1, BytesOf("hi")},
        {"reduced, shorter", 5, followersThenRe, 3, BytesOf("re")},
    };
    for (const Case& c : cases) {
        MemberSpec member = StoredMember("DAMAGED", c.data);
        member.method = c.method;
        member.uncompressedSize = c.size;
        member.crc32 = Crc32Of(c.written);
        ArchiveBuilder archive;
        archive.Add(member).Add(StoredMember("NEXT", BytesOf("n"))).EndOfMembers();
        GoraxRun run = Extraction::Extract(archive);
        EXPECT_EQ(run.screen, "\nWARNING: File OUT\\DAMAGED is damaged: its size is " +
                                  std::to_string(c.written.size()) + ", not " + std::to_string(c.size) + "!\n")
            << c.what;
        EXPECT_EQ(Output("DAMAGED"), c.written) << c.what;
        EXPECT_EQ(Output("NEXT"), BytesOf("n")) << c.what;
    }
}

// A member whose data holds nothing at all, none given or none left in the
// archive, while its header gives a size: nothing of it can be written, so
// no file is made for it and an existing one keeps its contents.
TEST_F(Extract, MembersWithoutTheirDataLeaveExistingFilesAlone) {
    MemberSpec stored = StoredMember("STORED", Bytes());
    stored.uncompressedSize = 5;
    MemberSpec shrunk = stored;
    shrunk.name = "SHRUNK";
    shrunk.method = 1;
    MemberSpec gone = StoredMember("GONE", BytesOf("gone"));
    ArchiveBuilder archive;
    archive.Add(stored).Add(shrunk).Add(gone);
    archive.bytes.resize(archive.bytes.size() - 4);  // the archive ends at the last header
    for (const char* name : {"STORED", "SHRUNK", "GONE"}) WriteWholeFile(dir / ("OUT/" + std::string(name)), BytesOf("keep"));
    GoraxRun run = Extraction::Extract(archive);
    EXPECT_EQ(run.screen,
              "STORED is damaged: its data is missing\nSkipping STORED ...\n"
              "SHRUNK is damaged: its data is missing\nSkipping SHRUNK ...\n"
              "GONE is damaged: its data is missing\nSkipping GONE ...\n");
    for (const char* name : {"STORED", "SHRUNK", "GONE"}) EXPECT_EQ(Output(name), BytesOf("keep")) << name;

    std::filesystem::remove(dir / "OUT/STORED");
    run = Extraction::Extract(archive, "OUT STORED");
    EXPECT_FALSE(OutputExists("STORED"));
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
