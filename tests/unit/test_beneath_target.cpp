// Writes beneath a target directory (platform/host/beneath_target.h), by
// openat2 and by the walk of openat calls a kernel without it gets: levels
// made where they are missing, a link at any level refused and named, never
// followed, a file where a level should be, names that would step up or
// sideways, the target itself reached through a link, and files written
// under a name of their own and renamed over what had the member's name.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string.h>
#include <string>

#include "platform/host/beneath_target.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Both ways of walking: each test runs once with openat2, once by levels.
class BeneathTarget : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        HostResetForTest();
        HostSetBeneathByLevels(GetParam());
        fs::create_directory(dir / "T");
        fs::create_directory(dir / "outside");
        ASSERT_EQ(OpenTargetDirectory((dir / "T").c_str(), false, target), 0);
    }
    void TearDown() override {
        CloseDirectory(target);
        HostResetForTest();
    }
    bool IsDirectory(const std::string& path) { return fs::is_directory(fs::symlink_status(dir / path)); }

    TempDir dir;
    int target = -1;
};

TEST_P(BeneathTarget, LevelsAreOpenedAndTheMissingOnesMade) {
    fs::create_directories(dir / "T/a/b");
    struct Case {
        const char* path;
        const char* made;  // a directory that is there afterwards
    } cases[] = {
        {"", "T"},
        {"a", "T/a"},
        {"a/b", "T/a/b"},
        {"a/b/c/d", "T/a/b/c/d"},
        {"new/deep/er", "T/new/deep/er"},
    };
    for (const Case& c : cases) {
        BeneathFailure failure;
        int directory = OpenDirectoryBeneath(target, c.path, static_cast<uint16_t>(strlen(c.path)), failure);
        ASSERT_GE(directory, 0) << c.path << ": " << strerror(failure.error);
        EXPECT_TRUE(IsDirectory(c.made)) << c.path;
        // The descriptor is the directory named: a file made there is found there.
        ASSERT_EQ(mkdirat(directory, "here", 0777), 0) << c.path;
        EXPECT_TRUE(IsDirectory(std::string(c.made) + "/here")) << c.path;
        fs::remove(dir / (std::string(c.made) + "/here"));
        CloseDirectory(directory);
    }
}

TEST_P(BeneathTarget, LinksFilesAndStepsAsideAreRefusedAtTheirLevel) {
    fs::create_directories(dir / "T/a/real");
    fs::create_directory_symlink(dir / "outside", dir / "T/L");
    fs::create_directory_symlink("real", dir / "T/a/inner");  // a link that stays inside is refused too
    fs::create_directory_symlink(dir / "outside", dir / "T/a/L");
    std::ofstream(dir / "T/file") << "x";
    struct Case {
        const char* path;
        int error;
        uint16_t levelLength;
    } cases[] = {
        {"L", ELOOP, 1},
        {"L/x/y", ELOOP, 1},
        {"a/L/x", ELOOP, 3},
        {"a/inner", ELOOP, 7},
        {"file/x", ENOTDIR, 4},
        {"file", ENOTDIR, 4},
        {"..", EINVAL, 2},
        {"a/../..", EINVAL, 4},
        {"a/./real", EINVAL, 3},
        {"a//real", EINVAL, 2},
        {"/etc", EINVAL, 0},
    };
    for (const Case& c : cases) {
        BeneathFailure failure;
        int directory = OpenDirectoryBeneath(target, c.path, static_cast<uint16_t>(strlen(c.path)), failure);
        EXPECT_EQ(directory, -1) << c.path;
        EXPECT_EQ(failure.error, c.error) << c.path << ": " << strerror(failure.error);
        EXPECT_EQ(failure.levelLength, c.levelLength) << c.path;
        CloseDirectory(directory);
    }
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

// The user named the target: a link there, or on the way to it, is taken.
// Made with its parents where it is missing, as mkdir -p makes it.
TEST_P(BeneathTarget, TheTargetIsTakenAsNamedAndMadeWithItsParents) {
    fs::create_directory_symlink(dir / "outside", dir / "lnk");
    int directory = -1;
    ASSERT_EQ(OpenTargetDirectory((dir / "lnk").c_str(), false, directory), 0);
    ASSERT_EQ(mkdirat(directory, "in", 0777), 0);
    EXPECT_TRUE(IsDirectory("outside/in"));
    CloseDirectory(directory);

    EXPECT_EQ(OpenTargetDirectory((dir / "x/y/").c_str(), false, directory), ENOENT);
    ASSERT_EQ(OpenTargetDirectory((dir / "x/y/").c_str(), true, directory), 0);
    CloseDirectory(directory);
    ASSERT_EQ(OpenTargetDirectory((dir / "lnk/made/too").c_str(), true, directory), 0);
    CloseDirectory(directory);
    EXPECT_TRUE(IsDirectory("x/y"));
    EXPECT_TRUE(IsDirectory("outside/made/too"));

    std::ofstream(dir / "plain") << "x";
    EXPECT_EQ(OpenTargetDirectory((dir / "plain/sub").c_str(), true, directory), ENOTDIR);
}

// A new file under a name of its own, then renamed over the member's name:
// a link of that name is replaced, and what it pointed to keeps its bytes.
TEST_P(BeneathTarget, AFileIsWrittenUnderANameOfItsOwnAndRenamedOverTheOld) {
    std::ofstream(dir / "outside/precious") << "keep";
    fs::create_symlink(dir / "outside/precious", dir / "T/NAME");
    FileHandle first, second;
    char firstName[TemporaryNameSize], secondName[TemporaryNameSize];
    ASSERT_EQ(CreateTemporaryFile(target, 0644, first, firstName), 0);
    ASSERT_EQ(CreateTemporaryFile(target, 0644, second, secondName), 0);
    EXPECT_STRNE(firstName, secondName);
    uint8_t bytes[] = {'n', 'e', 'w'};
    uint16_t done = 0;
    ASSERT_EQ(WriteFile(first, bytes, sizeof bytes, done), 0);
    ASSERT_EQ(CloseFile(first), 0);
    ASSERT_EQ(CloseFile(second), 0);
    ASSERT_EQ(RenameBeneath(target, firstName, "NAME"), 0);
    ASSERT_EQ(RemoveBeneath(target, secondName), 0);
    EXPECT_EQ(ReadWholeFile(dir / "T/NAME"), std::vector<uint8_t>({'n', 'e', 'w'}));
    EXPECT_FALSE(fs::is_symlink(dir / "T/NAME"));
    EXPECT_EQ(ReadWholeFile(dir / "outside/precious"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "T"), {}), 1);

    FileIdentity named, again;
    ASSERT_TRUE(IdentityBeneath(target, "NAME", named));
    ASSERT_TRUE(IdentityBeneath(target, "NAME", again));
    EXPECT_TRUE(SameFile(named, again));
    EXPECT_FALSE(IdentityBeneath(target, "missing", named));
}

INSTANTIATE_TEST_SUITE_P(Walks, BeneathTarget, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ByLevels" : "ByOpenat2"; });

}  // namespace
