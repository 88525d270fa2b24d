// The archive around the members: the central directory and its end record
// that other ZIP readers go by, DOS dates, member names, and the rule that a
// failed write leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/sample_inputs.h"
#include "tests/unit/temp_dir.h"
#include "tools/archive_writer.h"
#include "common/dos_date_time.h"

namespace {

// Every central header must point at its local header and repeat its
// fields; the end record must find the directory and count it.
TEST(PakArchive, CentralDirectoryMatchesTheLocalHeaders) {
    // The date comes first and the time second. The two values differ, so a writer that swapped
    // them would fail the checks of offsets 10 and 12 below.
    DosDateTime stamp{0x2E5A, 0x6B3C};
    std::vector<PakMember> members = {
        MakePakMember("README.TXT", SampleText(3000), MethodChoice::Shrink, stamp),
        MakePakMember("sub/dir/DATA.BIN", SampleBinary(5000), MethodChoice::Reduce3, stamp),
        MakePakMember("EMPTY", {}, MethodChoice::Store, stamp),
    };
    Bytes archive = BuildPakArchive(members);
    // The end record is 22 fixed bytes plus an optional comment. Without a comment it starts
    // exactly 22 bytes before the end of the archive.
    size_t end = archive.size() - 22;
    ASSERT_EQ(Word32At(archive, end), 0x06054B50u);
    // A ZIP end record counts the entries twice, for this disk and in total. An archive in one
    // piece has the same number in both, here 3.
    EXPECT_EQ(Word16At(archive, end + 8), members.size());
    EXPECT_EQ(Word16At(archive, end + 10), members.size());
    uint32_t directorySize = Word32At(archive, end + 12);
    uint32_t directory = Word32At(archive, end + 16);
    EXPECT_EQ(directory + directorySize, end);
    EXPECT_EQ(Word16At(archive, end + 20), 0);  // no comment

    // An entry is 46 fixed bytes plus its name, as long as it has no extra field or comment.
    // README.TXT has 10 characters, so the second entry must start 56 bytes after the first.
    size_t central = directory;
    for (const PakMember& m : members) {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(Word32At(archive, central), 0x02014B50u);
        size_t local = Word32At(archive, central + 42);
        ASSERT_EQ(Word32At(archive, local), 0x04034B50u);
        // version needed, flags, method, time, date, CRC, sizes, name length,
        // extra length: the same 26 bytes in both headers
        EXPECT_TRUE(std::equal(archive.begin() + local + 4, archive.begin() + local + 30,
                               archive.begin() + central + 6));
        EXPECT_EQ(Word16At(archive, local + 4), 10);     // version 1.0 needed
        EXPECT_EQ(Word16At(archive, central + 4), 10);   // made by MS-DOS, version 1.0
        EXPECT_EQ(Word16At(archive, local + 10), stamp.time);
        EXPECT_EQ(Word16At(archive, local + 12), stamp.date);
        EXPECT_EQ(Word16At(archive, local + 26), m.name.size());
        EXPECT_EQ(std::string(archive.begin() + local + 30, archive.begin() + local + 30 + m.name.size()), m.name);
        EXPECT_EQ(std::string(archive.begin() + central + 46, archive.begin() + central + 46 + m.name.size()),
                  m.name);
        // Behind a member's data comes the next local header or, after the last member, the
        // directory. EMPTY has no data, so its end is 30 + 5 bytes after its header starts.
        size_t next = local + 30 + m.name.size() + m.data.size();
        EXPECT_TRUE(Word32At(archive, next) == 0x04034B50u || next == directory);
        central += 46 + m.name.size();
    }
    // Bytes left over here would be directory entries that belong to none of the members.
    EXPECT_EQ(central, end);
}

TEST(PakArchive, DosDateAndTimeFromTheLocalClock) {
    // The value is copied because the setenv below may invalidate the pointer from getenv. The
    // pointer itself is only tested for null afterwards.
    const char* saved = getenv("TZ");
    std::string savedValue = saved ? saved : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    // DOS dates count years from 1980 in 7 bits, so 2001 is 21 and 2107, the last year, is 127.
    // Seconds are stored halved: 17 becomes 8, which reads back as 16, and 59 becomes 29.
    const struct {
        const char* what;
        time_t when;
        uint16_t date, time;
    } cases[] = {
        {"3 Feb 2001 14:15:17 (odd seconds go down)", 981209717, (21 << 9) | (2 << 5) | 3, (14 << 11) | (15 << 5) | 8},
        {"1 Jan 1980 00:00:00", 315532800, (0 << 9) | (1 << 5) | 1, 0},
        {"31 Dec 2107 23:59:59", 4354819199LL, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        {"before 1980 becomes 1 Jan 1980", 0, (0 << 9) | (1 << 5) | 1, 0},
        {"after 2107 becomes its last moment", 4354819200LL + 86400, (127 << 9) | (12 << 5) | 31,
         (23 << 11) | (59 << 5) | 29},
    };
    for (const auto& c : cases) {
        DosDateTime stamp = DosDateTimeFromUnix(c.when);
        EXPECT_EQ(stamp.date, c.date) << c.what;
        EXPECT_EQ(stamp.time, c.time) << c.what;
    }
    // A TZ that was unset must become unset again, not empty, or later tests in this process would
    // run with a different environment.
    if (saved) setenv("TZ", savedValue.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(PakArchive, MemberNamesThatWouldLeaveTheTargetAreRefused) {
    // The names are std::string with explicit lengths where they hold a zero byte; a plain literal
    // would end at that byte and test only "CON" or "A".
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"FILE.TXT", true},        {"sub/dir/file.txt", true}, {"a..b", true},
        {"..a/b", true},           {"config.sys", true},       {std::string(255, 'n'), true},
        {"", false},               {"/etc/passwd", false},     {"..", false},
        {"../up.txt", false},      {"sub/../../up", false},    {"sub/..", false},
        {"sub/", false},           {std::string(256, 'n'), false},
        // what GORAX refuses, pakmake refuses too
        {"...", false},            {".../X", false},           {"C:X", false},
        {"A\\..\\B", false},        {".. /X", false},           {"\\ROOT", false},
        {"CON", false},            {"sub/nul.txt", false},     {"a//b", false},
        {std::string("CON\0X", 5), false}, {std::string("A\0B", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemberNameProblem(c.name) == nullptr, c.accepted) << c.name;
    }
}

// A write that fails leaves neither a half archive nor the temporary file.
TEST(PakArchive, FailedWriteLeavesNothingBehind) {
    TempDir dir;
    std::vector<PakMember> members = {MakePakMember("A", SampleText(100), MethodChoice::Store, {0x21, 0})};
    WriteWholeFile(dir / "plain.txt", {'x'});
    std::filesystem::create_directory(dir / "taken");
    // Three ways to fail: the parent directory is missing, the parent is a plain file, and the
    // target itself is a directory.
    const std::string targets[] = {dir / "missing/A.PAK", dir / "plain.txt/A.PAK", dir / "taken"};
    for (const std::string& target : targets) {
        std::string error;
        EXPECT_FALSE(WritePakArchive(target, members, error)) << target;
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plain.txt", "taken"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "taken"));

    // The same members go through with a usable target, so the failures above came from the
    // targets and not from the members.
    std::string error;
    ASSERT_TRUE(WritePakArchive(dir / "A.PAK", members, error)) << error;
    EXPECT_EQ(ReadWholeFile(dir / "A.PAK"), BuildPakArchive(members));
}

}  // namespace
