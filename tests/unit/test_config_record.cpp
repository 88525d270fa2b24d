// The configuration record: the six fields at their offsets in the first
// 10000-byte record, the read that must find a whole record, a field whose
// length byte passes its slot, and the words that may go into a command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/command_line_safety.h"
#include "install/config_record.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/string_helpers.h"
#include "tests/unit/temp_dir.h"

namespace {

// A negative lengthByte stores the real text length. A value of 0 or more is stored as given, so a
// test can build a field whose length byte disagrees with its text. Nothing here checks bounds:
// offset + 1 + text.size() must stay within the record.
void PutField(std::vector<uint8_t>& record, uint16_t offset, const std::string& text, int lengthByte = -1) {
    record[offset] = static_cast<uint8_t>(lengthByte < 0 ? text.size() : lengthByte);
    for (size_t i = 0; i < text.size(); ++i) record[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// The test framework makes a new fixture object for each test, so files in dir are not shared
// between tests.
class ConfigRecordTest : public ::testing::Test {
protected:
    void SetUp() override { HostResetForTest(); }
    TempDir dir;

    // 0 or the error of the open or the read; the record stays for the caller.
    uint16_t Read(const std::vector<uint8_t>& bytes, ConfigRecord& record) {
        // The file is written anew on each call, so one test can read several sizes in turn. When
        // the open fails, the record is left as the caller set it up.
        WriteWholeFile(dir / "CONFIG.1", bytes);
        CountedString name = Make(dir / "CONFIG.1");
        FileHandle handle;
        uint16_t error = OpenConfigFile(name, handle);
        if (error != 0) return error;
        return ReadConfigRecord(handle, record);
    }
};

TEST_F(ConfigRecordTest, TheSixFieldsOfTheFirstRecord) {
    std::vector<uint8_t> bytes(20000, 0xEE);  // a second record is there and ignored
    PutField(bytes, 113, "C:\\TAVERO");
    PutField(bytes, 235, "C:\\TAVERO\\CMD\\");
    PutField(bytes, 601, "");
    PutField(bytes, 4704, "C:\\TAVERO\\TEXT1");
    // The length byte sits at 4765 and the text at 4766 to 4825, so the next field's length byte
    // at 4826 follows directly.
    PutField(bytes, 4765, std::string(60, 'X'));  // a full slot
    PutField(bytes, 4826, "D:\\M3");
    // Were the second record read instead, the length bytes would all be 61 and no expected text
    // would match.
    for (size_t i = 10000; i < 20000; ++i) bytes[i] = 61;
    ConfigRecord record = {nullptr};
    ASSERT_EQ(Read(bytes, record), 0);
    const std::pair<uint16_t, std::string> expected[] = {
        {113, "C:\\TAVERO"}, {235, "C:\\TAVERO\\CMD\\"}, {601, ""},
        {4704, "C:\\TAVERO\\TEXT1"}, {4765, std::string(60, 'X')}, {4826, "D:\\M3"},
    };
    for (const auto& field : expected) {
        CountedString value;
        EXPECT_TRUE(GetConfigField(record, field.first, value));
        EXPECT_EQ(Text(value), field.second) << field.first;
    }
    ReleaseConfigRecord(record);
}

TEST_F(ConfigRecordTest, ALengthBytePastTheSlotIsABadField) {
    std::vector<uint8_t> bytes(10000, 'A');
    // The slot holds 4765 - 4704 - 1 = 60 characters, so a length of 70 must be refused.
    PutField(bytes, 4704, std::string(70, 'B'));  // runs into the next slot
    // Only the length byte changes here: 113 + 255 = 368 lies well past the next field at 235.
    PutField(bytes, 113, "", 255);
    ConfigRecord record = {nullptr};
    ASSERT_EQ(Read(bytes, record), 0);
    CountedString value;
    EXPECT_FALSE(GetConfigField(record, 4704, value));
    // A refused field must also empty the value, so a caller never gets a partial text.
    EXPECT_EQ(value.length, 0);
    EXPECT_FALSE(GetConfigField(record, 113, value));
    EXPECT_EQ(value.length, 0);
    ReleaseConfigRecord(record);
}

TEST_F(ConfigRecordTest, TheReadMustFindAWholeRecord) {
    // One byte short is an error like an empty file, while a byte beyond the record does no harm.
    const std::pair<size_t, uint16_t> cases[] = {{10000, 0}, {9999, IOErrorReadPastEnd}, {0, IOErrorReadPastEnd}, {10001, 0}};
    for (const auto& c : cases) {
        ConfigRecord record = {nullptr};
        EXPECT_EQ(Read(std::vector<uint8_t>(c.first, 0), record), c.second) << c.first;
        // The release follows failed reads too, so it must accept a record that was never filled.
        ReleaseConfigRecord(record);
    }
}

TEST_F(ConfigRecordTest, NoMemoryForTheRecordIsAnError) {
    // One byte too little for the record, while the file itself is whole: the 8 expected below is
    // the DOS error for insufficient memory.
    HostSetMemoryLimit(ConfigRecordBytes - 1);
    ConfigRecord record = {nullptr};
    EXPECT_EQ(Read(std::vector<uint8_t>(10000, 0), record), 8);
    ReleaseConfigRecord(record);
}

TEST_F(ConfigRecordTest, AReadOnlyFileOpensAndAMissingOneDoesNot) {
    WriteWholeFile(dir / "CONFIG.1", std::vector<uint8_t>(10000, 0));
    // With owner read as the only permission, an open that also asked for write access would
    // normally be refused.
    std::filesystem::permissions(dir / "CONFIG.1", std::filesystem::perms::owner_read);
    FileHandle handle;
    ASSERT_EQ(OpenConfigFile(Make(dir / "CONFIG.1"), handle), 0);
    ConfigRecord record = {nullptr};
    EXPECT_EQ(ReadConfigRecord(handle, record), 0);
    ReleaseConfigRecord(record);
    EXPECT_EQ(OpenConfigFile(Make(dir / "NONE.1"), handle), 2);
}

TEST(CommandLineSafetyTest, PathsThatStayOneWord) {
    // The refused characters mean something to the DOS command line: blanks, tabs, commas,
    // semicolons and equals signs separate words, < > | redirect, * and ? are wildcards, and +
    // joins files in COPY. The empty word passes, so a caller that needs a path must check for
    // that separately.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\TAVERO", true}, {"D:BBS\\", true}, {"", true}, {"..\\UP", true}, {"C:\\T-1_2\\$X~1.A!", true},
        {"C:\\MY BBS", false}, {"C:\\TAV>NUL", false}, {"C:\\A<B", false}, {"C:\\A|B", false},
        {"C:\\*", false}, {"C:\\T?", false}, {"C:\\A\tB", false}, {"C:\\A\rB", false}, {"C:\\T /Y", false},
        {"C:\\A+B", false}, {"C:\\A,B", false}, {"C:\\A;B", false}, {"C:\\A=B", false}, {"C:\\\"A\"", false},
        {"C:\\A\x7f", false}, {"C:\\\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeCommandWord(Make(c.first)), c.second) << c.first;
}

}  // namespace
