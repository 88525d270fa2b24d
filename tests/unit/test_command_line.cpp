#include <gtest/gtest.h>

#include "tests/unit/string_helpers.h"

#include <filesystem>
#include <string>
#include <vector>

#include "extractor/command_line.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/temp_dir.h"

namespace {

std::string Text(const PathText& path) { return std::string(path.text, path.length); }

// A directory with subdirectories SUB and OTHER and a file FILE.TXT.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "SUB");
        std::filesystem::create_directory(dir / "OTHER");
        WriteWholeFile(dir / "FILE.TXT", {});
        HostResetForTest();
        extractorOptions = ExtractorOptions{};
    }
    TempDir dir;
    ScopedCurrentDirectory inside{dir.path()};
};

TEST_F(CommandLine, NoArgumentEndsSilentlyWithExitCodeZero) {
    HostSetExitThrows(true);
    int exitCode = -1;
    try {
        ParseCommandLine("  \t ");
    } catch (const HostProgramExit& exit) {
        exitCode = exit.exitCode;
    }
    HostSetExitThrows(false);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(HostConsoleTranscript(), "");
}

TEST_F(CommandLine, ArchiveNameIsUpperCasedAndGetsPakWithoutADot) {
    struct Case {
        const char* tail;
        const char* archive;
    } cases[] = {
        {"foo", "FOO.PAK"},
        {"foo.bar", "FOO.BAR"},
        {"INSTALL.DAT . ", "INSTALL.DAT"},
        {".\\foo", ".\\FOO"},         // the dot of the current directory counts
        {"dir.x\\foo", "DIR.X\\FOO"}, // so does one in the directory part
        {"c:\\tavero\\commands", "C:\\TAVERO\\COMMANDS.PAK"},
    };
    for (const Case& c : cases) {
        ParseCommandLine(c.tail);
        EXPECT_EQ(Text(extractorOptions.archiveName), c.archive) << c.tail;
    }
}

TEST_F(CommandLine, DirectoriesAndPatternsAreToldApartOnTheDisk) {
    struct Case {
        const char* tail;
        const char* targetDir;
        std::vector<std::string> patterns;
    } cases[] = {
        {"A", "", {"*.*"}},
        {"A .", ".\\", {"*.*"}},
        {"A SUB", "SUB\\", {"*.*"}},
        {"A sub\\", "sub\\", {"*.*"}},
        {"A SUB\\\\", "", {"SUB\\"}},  // only one backslash comes off; "SUB\" finds nothing
        {"A FILE.TXT", "", {"FILE.TXT"}},   // an existing file is a pattern
        {"A NOTHING.X *.DOC", "", {"NOTHING.X", "*.DOC"}},
        {"A S*", "S*\\", {"*.*"}},          // the first match of a wildcard is a directory
        {"A SUB X.TXT OTHER", "OTHER\\", {"X.TXT"}},  // the later directory wins
        {"A\tSUB\x01Y.TXT", "SUB\\", {"Y.TXT"}},      // any code up to 32 separates
        {"A MISSING\\", "", {"MISSING"}},
    };
    for (const Case& c : cases) {
        ParseCommandLine(c.tail);
        EXPECT_EQ(Text(extractorOptions.targetDir), c.targetDir) << c.tail;
        std::vector<std::string> patterns;
        for (uint16_t i = 0; i < extractorOptions.patternCount; ++i) patterns.push_back(Text(extractorOptions.patterns[i]));
        EXPECT_EQ(patterns, c.patterns) << c.tail;
    }
}

// A DOS root has no "." entry: these words are directories without a
// search ("C:" is the current directory of drive C, "C:\\" its root). On the
// host a search for "C:" or "\\" finds nothing, as on a root for ".".
TEST_F(CommandLine, WordsThatAlwaysNameADirectory) {
    struct Case {
        const char* tail;
        const char* targetDir;
    } cases[] = {
        {"A .", ".\\"},   {"A .\\", ".\\"}, {"A ..", "..\\"}, {"A ..\\", "..\\"},
        {"A \\", "\\"},  {"A C:", "C:"},   {"A c:\\", "c:\\"}, {"A SUB .", ".\\"},
    };
    for (const Case& c : cases) {
        ParseCommandLine(c.tail);
        EXPECT_EQ(Text(extractorOptions.targetDir), c.targetDir) << c.tail;
        ASSERT_EQ(extractorOptions.patternCount, 1) << c.tail;
        EXPECT_EQ(Text(extractorOptions.patterns[0]), "*.*") << c.tail;
    }
}

TEST_F(CommandLine, OnlyTheFirstTwentyPatternsCount) {
    std::string tail = "A";
    for (int i = 1; i <= 22; ++i) tail += " P" + std::to_string(i);
    ParseCommandLine(tail.c_str());
    ASSERT_EQ(extractorOptions.patternCount, 20);
    EXPECT_EQ(Text(extractorOptions.patterns[0]), "P1");
    EXPECT_EQ(Text(extractorOptions.patterns[19]), "P20");
}

}  // namespace
