#include <gtest/gtest.h>

#include "tests/unit/string_helpers.h"

#include <string>

#include "extractor/wildcard.h"
#include "platform/host/doubles/host_test_hooks.h"

namespace {

// The host's current drive is C:; its directory is pretended to be C:\GAMES.
class InGames : public ::testing::Test {
protected:
    void SetUp() override { HostOverrideCurrentDirectory("GAMES"); }
    void TearDown() override { HostOverrideCurrentDirectory(""); }
};

TEST(MatchWildcard, BothSidesActAsPatterns) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"", "", true},
        {"", "*", true},
        {"*", "", true},
        {"", "A", false},
        {"A", "", false},
        {"", "*X", false},  // an empty side matches only "*" characters
        {"README", "readme", true},
        {"README", "READMF", false},
        {"*", "ANYTHING", true},
        {"R*E", "README", true},
        {"R*E", "READMX", false},
        {"*ME", "README", true},
        {"FILE?", "FILE", false},  // "?" needs one character
        {"FILE?", "FILE1", true},
        {"?", "*", true},          // "?" takes even a "*"
        {"README", "R*", true},    // a "*" in the member's part works too
        {"R?AD*", "*ME", true},
        {"A*B*C", "AXXBYYC", true},
        {"A*B*C", "AXXBYY", false},
        {"**", "X", true},
        {"\x81X", "\x81x", true},  // only a..z fold
        {"\xe0", "\xc0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(Make(c.a), Make(c.b)), c.match) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST_F(InGames, ExpandPathFollowsDosFullPathRules) {
    struct Case {
        const char* path;
        const char* full;
    } cases[] = {
        {"*.*", "C:\\GAMES\\*.*"},
        {"readme.txt", "C:\\GAMES\\README.TXT"},
        {".", "C:\\GAMES\\"},
        {"..", "C:\\"},
        {"..\\..\\..\\X", "C:\\X"},  // never above the root
        {"SUB\\.\\F", "C:\\GAMES\\SUB\\F"},
        {"SUB\\..\\F", "C:\\GAMES\\F"},
        {"\\DOS\\X.COM", "C:\\DOS\\X.COM"},
        {"d:\\tools\\", "D:\\TOOLS\\"},
        {"SUB/FILE.TXT", "C:\\GAMES\\SUB/FILE.TXT"},  // "/" is an ordinary character
        {"a:", "A:\\GAMES\\"},
    };
    for (const Case& c : cases) {
        CountedString full;
        ExpandPath(Make(c.path), full);
        EXPECT_EQ(Text(full), c.full) << c.path;
    }
}

TEST(SplitPath, KeepsOnlyTheLeadingCharactersOfEachPart) {
    struct Case {
        const char* full;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\GAMES\\README.TXT", "C:\\GAMES\\", "README", "TXT"},
        {"C:\\GAMES\\VERYLONGNAME.DOCX", "C:\\GAMES\\", "VERYLONG", "DOC"},
        {"C:\\A.B.C", "C:\\", "A", "B.C"},
        {"C:\\NOEXT", "C:\\", "NOEXT", ""},
        {"C:\\GAMES\\", "C:\\GAMES\\", "", ""},
        {"C:X.Y", "C:", "X", "Y"},
    };
    for (const Case& c : cases) {
        SplitPathParts parts;
        SplitPath(Make(c.full), parts);
        EXPECT_EQ(Text(parts.directory), c.directory) << c.full;
        EXPECT_EQ(Text(parts.name), c.name) << c.full;
        EXPECT_EQ(Text(parts.extension), c.extension) << c.full;
    }
    SplitPathParts parts;
    SplitPath(Make("C:\\" + std::string(80, 'D') + "\\F"), parts);
    EXPECT_EQ(parts.directory.length, 67);
}

TEST_F(InGames, MemberSelection) {
    struct Case {
        const char* pattern;
        const char* member;
        bool selected;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*.TXT", "README", false},
        {"FILE?.TXT", "FILE.TXT", false},
        {"readme.*", "README.TXT", true},
        {"*.*", "SUB/FILE.TXT", true},  // "/" is part of the name
        {"SUB/*.*", "SUB/FILE.TXT", true},
        {"*.*", "SUB\\FILE.TXT", false},  // "\" puts it in a subdirectory
        {"SUB\\*.*", "SUB\\FILE.TXT", true},
        {"sub\\*.*", "SUB\\FILE.TXT", true},
        {"VERYLONGNAME.DOC", "VERYLONGER.DOC", true},
        {".", "README.TXT", false},
        {".", "*.*", true},  // empty parts match only "*" parts
        {"*", "README.TXT", false},
        {"*", "README", true},
        {"C:\\GAMES\\*.TXT", "A.TXT", true},
        {"C:\\OTHER\\*.TXT", "A.TXT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchMemberName(Make(c.pattern), Make(c.member)), c.selected) << c.pattern << " / " << c.member;
}

// The pattern and the member name are expanded against one reading of the
// current directory. When a read fails (a drive that stops answering for a
// moment), both are taken from the root and still agree: the member is
// selected, as it would be without the failure, never passed over.
TEST_F(InGames, AFailedReadOfTheCurrentDirectoryChangesNoSelection) {
    for (uint32_t nth : {1u, 2u}) {
        SCOPED_TRACE(nth);
        HostResetForTest();
        HostOverrideCurrentDirectory("GAMES");
        HostFailCall(HostCallCurrentDirectory, nth, 83);
        EXPECT_TRUE(MatchMemberName(Make("*.*"), Make("README.TXT")));
        EXPECT_FALSE(MatchMemberName(Make("*.*"), Make("SUB\\README.TXT")));
        if (nth == 1) {
            EXPECT_EQ(HostFaultsMet(), 1u);
        }
    }
    HostResetForTest();
}

}  // namespace
