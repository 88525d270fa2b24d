/*
 * Checks how a path typed the DOS way is turned into a full path plus a set of flags that describe
 * it. The fixture builds a small directory tree and makes A\B current, so relative inputs have a
 * known starting point. QualifyPath returns either the flags or an error code, and fills a
 * QualifiedPath with the full path, base name and extension. The cases cover relative and absolute
 * input, errors, a drive that is not ready, and the current directory, which must be the same
 * after a call.
 */
#include <gtest/gtest.h>

#include "launcher/path_qualification.h"
#include "tests/unit/launcher_fixture.h"
#include "tests/unit/string_helpers.h"

namespace {

// The test directory holds A\B (current while the cases run), A\X.EXE,
// A\B\PROG.EXE, TEMP\ and A\B\SUBDIR\.
class QualifyPathTest : public LauncherDisk {
protected:
    // A trailing slash makes MakeFile create a directory. Enter comes last because A/B has to
    // exist before it can become current.
    void SetUp() override {
        LauncherDisk::SetUp();
        MakeFile("A/X.EXE");
        MakeFile("A/B/PROG.EXE");
        MakeFile("A/B/SUBDIR/");
        MakeFile("TEMP/");
        Enter("A/B");
    }
};

// hasDirectory tells whether the input itself named a directory: PROG.EXE lacks it although its
// full path has one. Names are cut to 8 characters and extensions to 3, so LONGFILENAME.TEXT gives
// LONGFILE.TEX, and the case of the input is kept.
TEST_F(QualifyPathTest, NamesFilesAndDirectoriesAsDosSeesThem) {
    struct Case {
        std::string input;
        uint16_t options;
        int16_t flags;
        std::string fullPath;  // relative to the test directory
    } cases[] = {
        {"", 0, isDirectory, "A\\B\\"},
        {"C:", 0, hasDrive | isDirectory, "A\\B\\"},
        {"PROG.EXE", 0, hasName | hasExtension | fileExists | 0x2000, "A\\B\\PROG.EXE"},
        {"  prog.exe", 0, hasName | hasExtension | fileExists | 0x2000, "A\\B\\prog.exe"},
        {"..\\X.EXE", 0, hasName | hasExtension | hasDirectory | fileExists | 0x2000, "A\\X.EXE"},
        {"../X.EXE", 0, hasName | hasExtension | hasDirectory | fileExists | 0x2000, "A\\X.EXE"},
        {".", 0, hasDirectory | isDirectory, "A\\B\\"},
        {"..", 0, hasDirectory | isDirectory, "A\\"},
        {"...", 0, hasDirectory | isDirectory, ""},  // the parent's parent
        {"NOPE.EXE", 0, hasName | hasExtension, "A\\B\\NOPE.EXE"},
        {"LONGFILENAME.TEXT", 0, hasName | hasExtension, "A\\B\\LONGFILE.TEX"},
        {"*.E?E", 0, hasName | hasExtension | hasWildcards, "A\\B\\*.E?E"},
        // A directory as the last name: part of the directory, or (for
        // programs) a name that is no file.
        {"SUBDIR", 0, hasDirectory | isDirectory, "A\\B\\SUBDIR\\"},
        {"SUBDIR", DirectoryIsNoFile, hasName, "A\\B\\SUBDIR"},
        {"SUBDIR\\", 0, hasDirectory | isDirectory, "A\\B\\SUBDIR\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        QualifiedPath path;
        EXPECT_EQ(QualifyPath(Make(c.input), c.options, path), c.flags);
        EXPECT_EQ(Text(path.fullPath), Dos(c.fullPath));
    }
}

TEST_F(QualifyPathTest, AbsolutePathsWithDriveAndSlashes) {
    QualifiedPath path;
    std::string temp = Dos("TEMP");
    // An existing directory gets a closing backslash when taken as a directory. With
    // DirectoryIsNoFile the same input ends in a name instead, and fileExists stays off.
    EXPECT_EQ(QualifyPath(Make(temp), 0, path), hasDrive | hasDirectory | isDirectory);
    EXPECT_EQ(Text(path.fullPath), temp + "\\");
    EXPECT_EQ(QualifyPath(Make(temp), DirectoryIsNoFile, path), hasDrive | hasDirectory | hasName);
    std::string slashed = temp;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Forward slashes count as separators, and TEMP/.. cancels out, which leaves A\X.EXE. The
    // extension keeps its dot; the base name does not have it.
    EXPECT_EQ(QualifyPath(Make(slashed + "/../A/X.EXE"), 0, path),
              hasDrive | hasDirectory | hasName | hasExtension | fileExists | 0x2000);
    EXPECT_EQ(Text(path.fullPath), Dos("A\\X.EXE"));
    EXPECT_EQ(Text(path.baseName), "X");
    EXPECT_EQ(Text(path.extension), ".EXE");
}

// The error code takes the place of the flags, and the length of 0 keeps a caller from using a
// half-built path. In the last case 65 letters and two backslashes make the 67 characters.
TEST_F(QualifyPathTest, ErrorsEmptyTheFullPath) {
    struct Case {
        std::string input;
        int16_t result;
    } cases[] = {
        {"NODIR\\X.EXE", DirectoryNotFound},
        {"1:X.EXE", BadDriveLetter},
        {"..A", BadRunOfDots},
        {"\\" + std::string(65, 'D') + "\\X", DirectoryTooLong},  // 67 characters of directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        QualifiedPath path;
        EXPECT_EQ(QualifyPath(Make(c.input), 0, path), c.result);
        EXPECT_EQ(path.fullPath.length, 0);
    }
}

TEST_F(QualifyPathTest, CriticalErrorOverridesEverything) {
    // Marks drive A as not ready, so the first call meets a critical error.
    HostSetNotReadyDrive(1);
    QualifiedPath path;
    EXPECT_EQ(QualifyPath(Make("A:\\X.EXE"), 0, path), CriticalErrorSeen);
    EXPECT_EQ(path.fullPath.length, 0);
    // Other drives are not affected, and the guard is gone after the call.
    EXPECT_GT(QualifyPath(Make("PROG.EXE"), 0, path), 0);
}

TEST_F(QualifyPathTest, CurrentDirectoryIsPutBack) {
    QualifiedPath path;
    // The result is ignored; only the side effect counts. The input leads out of A\B and into
    // TEMP, and the process must still be in A/B afterwards.
    QualifyPath(Make("..\\..\\TEMP\\"), 0, path);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_ / "A/B"));
}

TEST_F(QualifyPathTest, PlainFilesOnly) {
    EXPECT_TRUE(IsPlainFile(Make("PROG.EXE")));
    EXPECT_FALSE(IsPlainFile(Make("SUBDIR")));
    EXPECT_FALSE(IsPlainFile(Make("NOPE.EXE")));
}

}  // namespace
