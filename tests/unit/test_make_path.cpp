// MakePath and FileExists on the host's disk: every level made in order,
// the failure flag, the anchoring of relative, drive-relative and
// root-relative paths, the current directory left at the deepest level,
// and a path deeper than the level table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/current_directory.h"
#include "install/file_operations.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/string_helpers.h"
#include "tests/unit/temp_dir.h"

namespace {

// The host directory as DOS names it on drive C ("C:\tmp\tavero-test-...").
std::string DosName(const std::string& hostPath) {
    // The host's root becomes the root of drive C, so an absolute host path only needs the drive
    // in front and its slashes turned.
    std::string dos = "C:" + hostPath;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

// A failed query is recorded as a test failure, but the text is still returned and compared by the
// caller.
std::string CurrentPath() {
    CountedString path;
    EXPECT_EQ(GetCurrentPath(path), 0);
    return Text(path);
}

// Each test runs with its own temporary directory as the current one, so relative DOS names land
// inside it.
class MakePathTest : public ::testing::Test {
protected:
    void SetUp() override { HostResetForTest(); }
    // The order of these two members matters: inside is built from dir.path(), so dir must be
    // constructed before it, and is destroyed after it.
    TempDir dir;
    ScopedCurrentDirectory inside{dir.path()};
    // Asks the host's file system directly, so the check does not rest on the code under test.
    bool IsDirectory(const std::string& relative) { return std::filesystem::is_directory(dir / relative); }
};

struct MakePathCase {
    const char* name;
    const char* existing;  // directories made first, ";" between them ("F" alone: a file named F)
    std::string path;      // "%T" stands for the test directory's DOS name without its drive
    // The value MakePath must return: true means that it failed.
    bool failed;
    const char* made;       // directories that must exist afterwards, ";" between them
    const char* notMade;    // and those that must not
    const char* deepest;    // the current directory afterwards, relative to the test directory
};

// The closing zero counts as a separator, so the last item is stored before the loop ends. Empty
// items are dropped: "" gives an empty list, and the loops over it do nothing.
std::vector<std::string> Split(const char* list) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = list; ; ++p) {
        if (*p == ';' || *p == 0) {
            if (!item.empty()) items.push_back(item);
            item.clear();
            if (*p == 0) break;
        } else {
            item += *p;
        }
    }
    return items;
}

// A path of 31 levels is refused before its first level is made, so L1 must be missing. The other
// failures make nothing either and leave the current directory alone. A trailing backslash adds no
// level, and a root alone or an empty path succeeds without moving.
TEST_F(MakePathTest, MakesEveryMissingLevelAndReportsTheTruth) {
    std::string levels31;
    for (int i = 1; i <= 31; ++i) levels31 += "L" + std::to_string(i) + (i < 31 ? "\\" : "");
    const MakePathCase cases[] = {
        {"three new levels", "", "TAVERO\\CMD\\NEW", false, "TAVERO;TAVERO/CMD;TAVERO/CMD/NEW", "", "TAVERO/CMD/NEW"},
        {"all there already", "TAVERO", "TAVERO", false, "TAVERO", "", "TAVERO"},
        {"first level there", "A", "A\\B\\C\\", false, "A/B/C", "", "A/B/C"},
        {"a file in the way", "F", "F\\G", true, "", "F/G", "."},
        {"a drive that does not exist", "", "Q:\\TAVERO", true, "", "TAVERO", "."},
        {"a drive root alone", "", "C:\\", false, "", "", "."},
        {"the current directory itself", "", "", false, "", "", "."},
        {"drive-relative: below the drive's current directory", "", "C:BBS\\NODE1", false, "BBS;BBS/NODE1", "", "BBS/NODE1"},
        {"a leading backslash means the root", "", "%T\\ROOTED", false, "ROOTED", "", "ROOTED"},
        {"deeper than the level table", "", levels31, true, "", "L1", "."},
    };
    for (const MakePathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case: several cases use the name TAVERO, and one left by an
        // earlier case would hide that a level was not made.
        TempDir fresh;
        ScopedCurrentDirectory in(fresh.path());
        // Symbolic links are resolved first, because the current directory is later compared as
        // text.
        std::string freshDos = DosName(std::filesystem::canonical(fresh.path()).string());
        for (const std::string& existing : Split(c.existing)) {
            if (existing == "F")
                WriteWholeFile(fresh / "F", {'x'});
            else
                std::filesystem::create_directories(fresh / existing);
        }
        std::string path = c.path;
        size_t t = path.find("%T");
        // substr(2) drops "C:", so the path begins with a backslash and names no drive.
        if (t != std::string::npos) path.replace(t, 2, freshDos.substr(2));
        EXPECT_EQ(MakePath(Make(path)), c.failed);
        for (const std::string& made : Split(c.made)) EXPECT_TRUE(std::filesystem::is_directory(fresh / made)) << made;
        for (const std::string& notMade : Split(c.notMade)) EXPECT_FALSE(std::filesystem::exists(fresh / notMade)) << notMade;
        // A "." means that the current directory is still the one the case started in.
        std::string deepest = std::string(c.deepest) == "." ? freshDos : freshDos + "\\" + c.deepest;
        for (char& ch : deepest)
            if (ch == '/') ch = '\\';
        EXPECT_EQ(CurrentPath(), deepest);
    }
}

TEST_F(MakePathTest, RelativePathsFollowTheCurrentDirectory) {
    std::filesystem::create_directories(dir / "DIST");
    CountedString dist;
    Assign(dist, "DIST");
    // An assertion that stops the test: if the change failed, ".." would lead out of the test
    // directory and MakePath would create directories there.
    ASSERT_EQ(ChangeDirectoryAndDrive(dist), 0);
    // From DIST, ".." leads back to the test directory, so SIDE must appear beside DIST and not
    // below it.
    EXPECT_FALSE(MakePath(Make("..\\SIDE\\BY")));
    EXPECT_TRUE(IsDirectory("SIDE/BY"));
    EXPECT_FALSE(IsDirectory("DIST/SIDE"));
}

// The results are DOS error numbers: 15 for an invalid drive, 3 for a path not found, 0 for
// success. DriveOfPath counts from A = 1 in either case of letter, so "d:" gives 4; it gives 0
// when there is no letter followed by a colon, as in "1:" and "C".
TEST_F(MakePathTest, ChangeDirectoryAndDriveRefusesAMissingDrive) {
    EXPECT_EQ(ChangeDirectoryAndDrive(Make("Q:")), 15);
    EXPECT_EQ(ChangeDirectoryAndDrive(Make("C:")), 0);
    EXPECT_EQ(ChangeDirectoryAndDrive(Make("NOWHERE")), 3);
    EXPECT_EQ(DriveOfPath(Make("d:bbs")), 4);
    EXPECT_EQ(DriveOfPath(Make("1:")), 0);
    EXPECT_EQ(DriveOfPath(Make("C")), 0);
}

// Names match without regard to case, and a pattern counts as existing when some file matches it:
// "TAV*.EXE" finds TAVERO.EXE, "*.COM" nothing. A directory, a missing directory in the path and
// an empty name all give false.
TEST_F(MakePathTest, FileExistsFindsFilesOnly) {
    WriteWholeFile(dir / "TAVERO.EXE", {'M', 'Z'});
    WriteWholeFile(dir / "LOCKED.TXT", {'r'});
    // Only reading is left allowed, so the case fails if the check ever needs write access.
    std::filesystem::permissions(dir / "LOCKED.TXT", std::filesystem::perms::owner_read);
    std::filesystem::create_directories(dir / "SUBDIR");
    const std::pair<const char*, bool> cases[] = {
        {"TAVERO.EXE", true}, {"tavero.exe", true}, {"LOCKED.TXT", true}, {"SUBDIR", false},
        {"MISSING.EXE", false}, {"TAV*.EXE", true}, {"*.COM", false}, {"NOWHERE\\TAVERO.EXE", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(Make(c.first)), c.second) << c.first;
}

}  // namespace
