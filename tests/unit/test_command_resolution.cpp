#include <gtest/gtest.h>

#include "launcher/command_resolution.h"
#include "launcher/launcher.h"
#include "launcher/path_qualification.h"
#include "tests/unit/launcher_fixture.h"
#include "tests/unit/string_helpers.h"

namespace {

TEST(GetEnvValue, FirstMatchOfTheUpperCasedName) {
    HostResetForTest();
    // PATHEXT stands before PATH so that a match on the leading letters alone would return "no".
    // The 300 characters of LONG come back as the first 255, and a 40-letter name is cut to 31
    // before it is compared.
    HostSetEnvironment({"PATHEXT=no", "PATH=C:\\DOS;C:\\BIN", "PATH=second", "EMPTY=", "X=a=b",
                        std::string("LONG=") + std::string(300, 'v'),
                        std::string(31, 'N') + "=thirty-one"});
    struct Case {
        std::string name, value;
    } cases[] = {
        {"PATH", "C:\\DOS;C:\\BIN"},
        {"path", "C:\\DOS;C:\\BIN"},
        {"PAT", ""},
        {"EMPTY", ""},
        {"X", "a=b"},
        {"MISSING", ""},
        {"LONG", std::string(255, 'v')},
        {std::string(40, 'n'), "thirty-one"},  // only the first 31 characters count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(GetEnvValue(Make(c.name))), c.value);
    }
    HostResetForTest();
    EXPECT_EQ(GetEnvValue(Make("PATH")).length, 0);
}

TEST(FirstOf, PositionOfTheFirstCharacterInTheSet) {
    // Positions count from 1, which leaves 0 free to mean that no character of the set occurs: in
    // "a b>c" the ">" is the fourth character.
    EXPECT_EQ(FirstOf(Make("a b>c"), Make("<>")), 4);
    EXPECT_EQ(FirstOf(Make("abc"), Make("<>")), 0);
    EXPECT_EQ(FirstOf(Make(""), Make("<>")), 0);
    // The blank after COMMAND.COM is character 19. The colon, backslashes and dot before it must
    // not be delimiters, or a full path would be cut short.
    EXPECT_EQ(FirstOf(Make("C:\\DOS\\COMMAND.COM /E:512"), NameDelimiters), 19);
    EXPECT_EQ(NameDelimiters.length, 13);
    EXPECT_EQ(FindChar(NameDelimiters, '\\'), 0);
}

// The test directory holds CUR\ (current), DOS\ and BIN\ for PATH.
class ResolveTest : public LauncherDisk {
protected:
    void SetUp() override {
        LauncherDisk::SetUp();
        MakeFile("CUR/HERE.EXE");
        MakeFile("CUR/BOTH.EXE");
        MakeFile("CUR/BOTH.BAT");
        MakeFile("CUR/ONLYBAT.BAT");
        MakeFile("CUR/DATA.TXT");
        MakeFile("CUR/SUB/");
        MakeFile("DOS/TOOL.COM");
        MakeFile("DOS/GORAX.EXE");
        MakeFile("BIN/TOOL.EXE");
        MakeFile("BIN/SETUP.EXE");
        MakeFile("BIN/COMMAND.COM");
        // Comes last because the directory must exist before it can be made current.
        Enter("CUR");
    }
    void SetPath(const std::string& path) { HostSetEnvironment({"PATH=" + path}); }
};

TEST_F(ResolveTest, CurrentDirectoryThenPathInOrder) {
    // The empty entries and the missing directory must not end the search, and entries work with
    // or without a final backslash.
    SetPath(";" + Dos("NOPE") + ";" + Dos("DOS\\") + ";;" + Dos("BIN"));  // BIN without a final backslash
    struct Case {
        std::string name;
        int16_t kind;
        std::string path;  // relative to the test directory
    } cases[] = {
        {"HERE", Executable, "CUR\\HERE.EXE"},
        {"HERE.EXE", Executable, "CUR\\HERE.EXE"},
        {"BOTH", Executable, "CUR\\BOTH.EXE"},    // .EXE before .BAT
        {"ONLYBAT", BatchFile, "CUR\\ONLYBAT.BAT"},
        {"onlybat.bat", BatchFile, "CUR\\onlybat.bat"},
        {"DATA.TXT", Executable, "CUR\\DATA.TXT"},  // any other extension is for DOS to load
        {"TOOL", Executable, "DOS\\TOOL.COM"},    // the first PATH entry holding it wins
        {"TOOL.EXE", Executable, "BIN\\TOOL.EXE"}, // an extension is tested only as given
        {"GORAX.EXE", Executable, "DOS\\GORAX.EXE"},
        {"NOWHERE", NotFound, ""},
        {"SUB", NotFound, ""},                    // a directory is no program
        {"*.EXE", InvalidName, ""},
        {"C:", InvalidName, ""},
        {"..", InvalidName, ""},
        {"..X", BadRunOfDots, ""},
        {"NODIR\\X.EXE", DirectoryNotFound, ""},
        {"1:X", BadDriveLetter, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedString name = Make(c.name);
        EXPECT_EQ(ResolveProgram(name), c.kind);
        // For the failures only the kind is checked, not what the call left in the name.
        if (c.kind > 0) {
            EXPECT_EQ(Text(name), Dos(c.path));
        }
    }
}

TEST_F(ResolveTest, NameWithDriveOrDirectoryIsNeverSearchedAlongPath) {
    SetPath(Dos("BIN"));
    CountedString plain = Make("SETUP");
    EXPECT_EQ(ResolveProgram(plain), Executable);
    // All three spellings lead to CUR, which has no SETUP. The plain name was just found in BIN
    // through PATH, so NotFound here shows that PATH was left out.
    for (const char* name : {"C:SETUP", ".\\SETUP", "..\\CUR\\SETUP"}) {
        SCOPED_TRACE(name);
        CountedString withPart = Make(name);
        EXPECT_EQ(ResolveProgram(withPart), NotFound);
    }
}

// DOS finds a device under every name with its base name (any directory,
// extension or case) and loads it as an empty program. Here the devices are
// plain files, as DOS's find-first shows them; the near misses are found.
TEST_F(ResolveTest, DeviceNamesAreNeverFound) {
    for (const char* file : {"CUR/NUL.EXE", "CUR/prn.com", "CUR/CLOCK$.EXE", "CUR/NU L.EXE", "CUR/COM1.BAT",
                             "DOS/CON.COM", "BIN/AUX.BAT", "BIN/lpt3.exe", "CUR/NULL.EXE", "CUR/COM5.EXE"})
        MakeFile(file);
    SetPath(Dos("DOS") + ";" + Dos("BIN"));
    // Each of these has a matching file in CUR, DOS or BIN, so NotFound can only come from the
    // device check, not from an absent file.
    for (const std::string& name : std::vector<std::string>{"NUL.EXE", "nul", "NUL", "PRN.COM", "Prn", "CLOCK$.EXE", "NU L.EXE", "COM1",
                             "COM1.BAT", "CON", "CON.COM", "AUX", "LPT3.EXE", ".\\NUL.EXE", Dos("CUR\\NUL.EXE"),
                             Dos("DOS\\CON.COM"), Dos("CUR\\NUL")}) {
        SCOPED_TRACE(name);
        CountedString text = Make(name);
        EXPECT_EQ(ResolveProgram(text), NotFound);
    }
    // NULL merely begins like a device and COM5 lies past COM4, so the check must compare the
    // whole base name, not a prefix.
    for (const char* name : {"NULL", "COM5.EXE"}) {
        SCOPED_TRACE(name);
        CountedString text = Make(name);
        EXPECT_EQ(ResolveProgram(text), Executable);
    }
    // A COMSPEC that names a device is no interpreter.
    HostSetEnvironment({"COMSPEC=" + Dos("DOS\\CON.COM"), "PATH=" + Dos("BIN")});
    // CON.COM does exist in DOS, so it is turned down for its name, and the search for COMMAND.COM
    // along PATH then reaches BIN.
    FindCommandInterpreter();
    EXPECT_EQ(Text(launcher.interpreterPath), Dos("BIN\\COMMAND.COM"));
}

// A driver's device (an expanded-memory manager's EMMXXXX0) has a name no
// list knows; DOS says what it is once it is opened. Here the device node
// /dev/null stands for it under each name.
TEST_F(ResolveTest, ADriversDeviceIsNeverFound) {
    for (const char* name : {"CUR/EMMXXXX0.COM", "CUR/EMMXXXX0.EXE", "CUR/EMMXXXX0.BAT", "BIN/EMMXXXX0.COM",
                             "DOS/MSCD001.EXE"})
        std::filesystem::create_symlink("/dev/null", dir_ / name);
    SetPath(Dos("DOS") + ";" + Dos("BIN"));
    for (const std::string& name : std::vector<std::string>{"EMMXXXX0.COM", "emmxxxx0.exe", "EMMXXXX0.BAT", "EMMXXXX0",
                                                            Dos("BIN\\EMMXXXX0.COM"), "MSCD001", "MSCD001.EXE"}) {
        SCOPED_TRACE(name);
        CountedString text = Make(name);
        EXPECT_EQ(ResolveProgram(text), NotFound);
    }
    // Nor is it an interpreter: COMSPEC falls back to COMMAND.COM.
    HostSetEnvironment({"COMSPEC=" + Dos("CUR\\EMMXXXX0.COM"), "PATH=" + Dos("BIN")});
    FindCommandInterpreter();
    EXPECT_EQ(Text(launcher.interpreterPath), Dos("BIN\\COMMAND.COM"));
    // The look changes nothing: the file found is only opened for reading.
    uint32_t writes = HostCallsMade(HostCallWrite) + HostCallsMade(HostCallCreate);
    CountedString plain = Make("HERE.EXE");
    EXPECT_EQ(ResolveProgram(plain), Executable);
    EXPECT_EQ(HostCallsMade(HostCallWrite) + HostCallsMade(HostCallCreate), writes);
}

// A program that is there but cannot be opened is not started either: DOS
// could not tell what it is.
TEST_F(ResolveTest, AProgramThatCannotBeOpenedIsNotFound) {
    HostFailNext(HostCallOpen, 5);
    CountedString name = Make("HERE.EXE");
    EXPECT_EQ(ResolveProgram(name), NotFound);
    EXPECT_EQ(ResolveProgram(name), Executable);
}

TEST_F(ResolveTest, PathEntryOnADriveThatIsNotReadyIsSkipped) {
    // Drive 1 is A:, the first PATH entry below; its failure must not stop the search before DOS.
    HostSetNotReadyDrive(1);
    SetPath("A:\\;" + Dos("DOS"));
    CountedString name = Make("GORAX.EXE");
    EXPECT_EQ(ResolveProgram(name), Executable);
    EXPECT_EQ(Text(name), Dos("DOS\\GORAX.EXE"));
}

TEST_F(ResolveTest, EmptyNameMeansTheInterpreter) {
    CountedString name = Make("");
    EXPECT_EQ(ResolveProgram(name), NoInterpreterKnown);
    // The same empty name now gives another kind, because the answer depends on the stored
    // interpreter path.
    Assign(launcher.interpreterPath, "C:\\COMMAND.COM");
    EXPECT_EQ(ResolveProgram(name), InterpreterOnly);
}

TEST_F(ResolveTest, InterpreterFromComspecWithItsSwitches) {
    struct Case {
        std::string comspec;  // "@" stands for the test directory, as DOS names it
        std::string path, args;
    } cases[] = {
        {"@BIN\\COMMAND.COM /E:512", "BIN\\COMMAND.COM", "/E:512 "},
        {" \t@BIN\\COMMAND.COM", "BIN\\COMMAND.COM", ""},
        {"@BIN\\COMMAND.COM/P /E:512", "BIN\\COMMAND.COM", "/P /E:512 "},
        {"@BIN\\COMMAND.COM   ", "BIN\\COMMAND.COM", ""},
        // Nothing usable: COMMAND.COM searched like any program, switches dropped.
        {"@BIN\\NOPE.COM /E:512", "BIN\\COMMAND.COM", ""},
        {"", "BIN\\COMMAND.COM", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comspec);
        std::string comspec = c.comspec;
        // An empty COMSPEC has no "@", and replace would throw on the position find returns for
        // it.
        if (!comspec.empty()) comspec.replace(comspec.find('@'), 1, Dos());
        HostSetEnvironment({"COMSPEC=" + comspec, "PATH=" + Dos("BIN")});
        // A path left from the previous case would suppress the lookup. The arguments are not
        // cleared here, so a case expecting none after one with switches also shows that the call
        // resets them.
        Clear(launcher.interpreterPath);
        FindCommandInterpreter();
        EXPECT_EQ(Text(launcher.interpreterPath), Dos(c.path));
        EXPECT_EQ(Text(launcher.interpreterArgs), c.args);
    }
}

TEST_F(ResolveTest, InterpreterIsLookedUpAgainOnlyWhileNoneIsKnown) {
    HostSetEnvironment({"COMSPEC=NOPE.COM"});
    FindCommandInterpreter();
    EXPECT_EQ(launcher.interpreterPath.length, 0);  // no COMMAND.COM anywhere either
    HostSetEnvironment({"COMSPEC=" + Dos("BIN\\COMMAND.COM")});
    FindCommandInterpreter();
    EXPECT_EQ(Text(launcher.interpreterPath), Dos("BIN\\COMMAND.COM"));
    // TOOL.COM exists and would be accepted if COMSPEC were read again, so the unchanged path
    // shows that the known interpreter is kept.
    HostSetEnvironment({"COMSPEC=" + Dos("DOS\\TOOL.COM")});
    FindCommandInterpreter();
    EXPECT_EQ(Text(launcher.interpreterPath), Dos("BIN\\COMMAND.COM"));
}

}  // namespace
