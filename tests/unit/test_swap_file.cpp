/*
 * Checks the swap file's name search and its growth on disk. The name tests fill a SWAP directory
 * with taken names and let MakeSwapFileName append the next free one to the directory path, so
 * what each call answers depends on the files made before it. The last test creates a file, grows
 * it with ExtendSwapFile and reads position and size back through seeks.
 */
#include <gtest/gtest.h>

#include <set>

#include "launcher/swap_file.h"
#include "platform/files.h"
#include "tests/unit/launcher_fixture.h"
#include "tests/unit/string_helpers.h"

namespace {

class SwapFileNameTest : public LauncherDisk {};

// The prefix with every last letter from A to Z.
std::vector<std::string> AllLast(const std::string& prefix) {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(prefix + c);
    return names;
}

// A letter that reaches Z stays there while the one before it counts on: with AAA to AAZ taken,
// the answer is ABZ, not ABA.
TEST_F(SwapFileNameTest, CountsUpPastNamesThatExist) {
    struct Case {
        std::vector<std::string> present;
        std::string name;
    } cases[] = {
        {{}, "$$AAAAAA.AAA"},
        {{"$$AAAAAA.AAA"}, "$$AAAAAA.AAB"},
        {{"$$AAAAAA.AAA", "$$AAAAAA.AAB"}, "$$AAAAAA.AAC"},
        // The last letter at "Z": the one before it counts on.
        {AllLast("$$AAAAAA.AA"), "$$AAAAAA.ABZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names left from the case before would count as taken and shift the answer.
        std::filesystem::remove_all(dir_ / "SWAP");
        MakeFile("SWAP/");
        for (const std::string& name : c.present) MakeFile("SWAP/" + name);
        CountedString path = Make(Dos("SWAP\\"));
        ASSERT_TRUE(MakeSwapFileName(path));
        EXPECT_EQ(Text(path), Dos("SWAP\\" + c.name));
    }
}

// Because letters stay at Z instead of starting over, the names run out after a few hundred, well
// before the loop's limit of 1000.
TEST_F(SwapFileNameTest, SearchEndsWhenEveryNameIsTaken) {
    MakeFile("SWAP/");
    std::set<std::string> made;
    for (int n = 0; n < 1000; ++n) {
        CountedString path = Make(Dos("SWAP\\"));
        if (!MakeSwapFileName(path)) break;
        std::string name = Text(path).substr(Dos("SWAP\\").size());
        ASSERT_EQ(made.count(name), 0u) << name;  // never the same name twice
        ASSERT_EQ(name.substr(0, 2), "$$");       // never outside the file name
        made.insert(name);
        // Taking the name on disk is what moves the next call on; without it the same name would
        // come back.
        MakeFile("SWAP/" + name);
    }
    CountedString path = Make(Dos("SWAP\\"));
    EXPECT_FALSE(MakeSwapFileName(path));
    EXPECT_LT(made.size(), 1000u);
    EXPECT_GT(made.size(), 200u);
}

TEST_F(SwapFileNameTest, ExtendingOnAFullDiskFails) {
    struct Case {
        uint64_t quota;  // bytes the disk still takes; 0 = no limit
        bool extended;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quota);
        HostResetForTest();
        FileHandle file;
        ASSERT_EQ(CreateFile("SWAP.TMP", 0, file), 0);
        if (c.quota) {
            HostSetDiskQuota(c.quota);
            uint16_t done;
            uint8_t byte = 0;
            ASSERT_EQ(WriteFile(file, NearToFar(&byte), 1, done), 0);  // the last byte that fits
        }
        EXPECT_EQ(ExtendSwapFile(file, 40000), c.extended);
        // Starts at 1 so that a seek which never stored a position cannot pass for 0.
        uint32_t position = 1;
        if (c.extended) {
            // Moving by 0 only reads the position, and must come before the seek to the end, which
            // changes it.
            EXPECT_EQ(SeekFile(file, SeekFromCurrent, 0, position), 0);
            EXPECT_EQ(position, 0u);  // back at the start
            EXPECT_EQ(SeekFile(file, SeekFromEnd, 0, position), 0);
            EXPECT_EQ(position, 40000u);
        }
        CloseFile(file);
        DeleteFile("SWAP.TMP");
    }
}

}  // namespace
