// The installation sequence on the host: the real console, line editor,
// file operations and launcher, with scripted keys and children. Each test
// is one path through the sequence, judged by the children it started
// (programs and exact command lines, in order), the files it left, what it
// wrote and its exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "install/exit_codes.h"
#include "platform/critical_error.h"
#include "install/package_files.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/install_scenario.h"

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    return text;
}

const uint16_t AnyKey = 0x3920;  // the space bar
const uint16_t Escape = 0x011B;

class InstallSequence : public InstallScenario {
protected:
    // The whole way through: the directory, then the three prompts and the
    // closing notes' key.
    void FullRunKeys(const std::string& installDir) {
        TypeInstallDir(installDir);
        for (int i = 0; i < 4; ++i) Key(AnyKey);
    }
    std::string tavero() const { return Upper(Dos("TAVERO")); }
};

std::vector<std::string> Expected(std::initializer_list<std::pair<const char*, int>> runs) {
    std::vector<std::string> programs;
    for (const auto& run : runs) programs.insert(programs.end(), run.second, run.first);
    return programs;
}

TEST_F(InstallSequence, AFullInstallationRunsEveryChildWithItsExactCommandLine) {
    FullRunKeys(Dos("tavero"));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HostKeysRead(), keys_.size());
    EXPECT_EQ(Programs(), Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1},
                                    {"GORAX.EXE", PackageArchiveCount}}));
    const std::string t = tavero();
    const std::string original = Dos("TAVERO");  // the fields as CONFIG.1 holds them
    struct Line {
        size_t call;
        std::string tail;
    } lines[] = {
        {0, "INSTALL.DAT . "},
        {1, " /C COPY TAVERO.EXE " + t + "\\TAVERO.EXE  "},
        {49, " /C COPY SYSTOOLS.EXE " + t + "\\SYSTOOLS.EXE  "},
        {50, "1 " + t},
        {51, "/C DCREATE.BAT " + t + " 1"},
        {ArchiveCall(PackageArchiveRow::commandFilesPath), "commands.pak " + original + "\\CMD\\  "},
        // Its redirection has no blank after it.
        {ArchiveCall(PackageArchiveRow::menuSet1Path), "text1.pak " + original + "\\TEXT1\\ "},
        // Written with its backslash: one only.
        {ArchiveCall(PackageArchiveRow::menuSet2Path), "text2.pak " + original + "\\TEXT2\\  "},
        {ArchiveCall(PackageArchiveRow::menuSet3Path), "text3.pak " + original + "\\TEXT3\\  "},
        {ArchiveCall(PackageArchiveRow::acpPresetPath), "acp.pak " + original + "\\ACP\\  "},
        {ArchiveCall(PackageArchiveRow::infoBasePath), "info.pak " + original + "\\INFO\\  "},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.call);
        ASSERT_LT(line.call, calls_.size());
        EXPECT_EQ(calls_[line.call].tail, line.tail);
    }
    // The order of the archives, written out here: the positions above come
    // from the installer's own table.
    std::vector<std::string> archives;
    for (const ChildCall* call : CallsOf("GORAX.EXE")) archives.push_back(call->tail.substr(0, call->tail.find(' ')));
    EXPECT_EQ(archives, (std::vector<std::string>{"INSTALL.DAT", "commands.pak", "text1.pak", "text2.pak", "text3.pak",
                                                  "acp.pak", "info.pak"}));
    for (const ChildCall& call : calls_)
        if (call.program != "CONFIG.EXE" && call.tail.find("DCREATE") == std::string::npos) {
            EXPECT_EQ(call.output, "NUL") << call.tail;
        }

    for (uint8_t i = 1; i <= PackageFileCount; ++i) EXPECT_TRUE(std::filesystem::exists(Host("TAVERO/") + PackageFile(i)));
    EXPECT_TRUE(std::filesystem::is_directory(Host("TAVERO/INFO")));
    EXPECT_TRUE(Shows("Copying TAVERO.EXE to " + t + "\\TAVERO.EXE\n"));
    EXPECT_EQ(Count("\nCopying "), 49u);
    // Longer than the window: cut at 79 characters, not centred.
    EXPECT_TRUE(Shows(("\nRemember to put the line: SET TAVERO=" + t + " in your AUTOEXEC.BAT! ").substr(0, 80) + "\n"));
    EXPECT_TRUE(Shows(Centred("Run D1.BAT to start tAVeRO!")));
    EXPECT_TRUE(Shows("support@tavero.example"));
    // The operator is left in the install directory, on a cleared text screen.
    EXPECT_EQ(std::filesystem::path(finalDirectory_), std::filesystem::canonical(Host("TAVERO")));
    EXPECT_EQ(HostScreenRow(0), "");
    EXPECT_EQ(HostVideo().mode, 3);
}

TEST_F(InstallSequence, EscapeAtTheDirectoryPromptMakesAndCopiesNothing) {
    Key(Escape);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Programs(), Expected({{"GORAX.EXE", 1}}));
    EXPECT_FALSE(Shows("Copying"));
    EXPECT_FALSE(Shows("Ready installing"));
    EXPECT_FALSE(std::filesystem::exists(Host("TAVERO")));
}

TEST_F(InstallSequence, EscapeAtEachLaterPromptGoesToTheClosingNotes) {
    struct Case {
        int prompt;  // 1 after copying, 2 after CONFIG, 3 after the first run
        std::vector<std::string> programs;
    } cases[] = {
        {1, Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}})},
        {2, Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}})},
        {3, Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        Restart();
        TypeInstallDir(Dos("TAVERO"));
        for (int i = 1; i < c.prompt; ++i) Key(AnyKey);
        Key(Escape);
        Key(AnyKey);  // the closing notes
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(HostKeysRead(), keys_.size());
        EXPECT_EQ(Programs(), c.programs);
        EXPECT_TRUE(Shows(Centred("Ready installing Tavero, read the manual (TAVERO.DOC) for more info! ")));
    }
}

TEST_F(InstallSequence, WithoutFileSharingOnlyTheLineIsShown) {
    HostSetFileSharingState(0x00);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Transcript(), "\xFE Share must be installed! \n");
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(HostKeysRead(), 0u);
}

TEST_F(InstallSequence, TheConfigurationRecordDecidesTheArchives) {
    const std::string t = Dos("TAVERO");
    struct Case {
        const char* name;
        std::vector<uint8_t> config;  // filled below
        int exitCode;
        std::vector<std::string> archives;  // first word of each extractor run after the first
        std::vector<std::string> lines;     // shown
        std::vector<std::string> unusable;  // lines about unusable fields, centred
    };
    std::vector<Case> cases;
    cases.push_back({"absent", {}, ExitConfigRecordUnread, {}, {"\xFE Error reading " + tavero() + "\\CONFIG.1\n"}, {}});
    cases.push_back({"too short", std::vector<uint8_t>(500, 0), 100, {},
                     {"\xFE I/O error 100 reading " + tavero() + "\\CONFIG.1\n"}, {}});
    SetConfigFields(t, t + "\\CMD\\", "", "", "", "");
    cases.push_back({"empty menu sets and presets", config_, 0, {"commands.pak", "acp.pak", "info.pak"}, {}, {}});
    SetConfigFields(t + "\\", t + "\\CMD", t + "\\A", t + "\\MY MENU", std::string(61, 'X'), t + "\\M>3");
    cases.push_back({"bad fields", config_, 0, {"commands.pak", "acp.pak", "info.pak"}, {},
                     {"\xFE Unusable menuSet1Path in CONFIG.1: text1.pak is not extracted",
                      "\xFE Unusable menuSet2Path in CONFIG.1: text2.pak is not extracted",
                      "\xFE Unusable menuSet3Path in CONFIG.1: text3.pak is not extracted"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        config_ = c.config;
        FullRunKeys(Dos("TAVERO"));
        if (!c.unusable.empty()) Key(AnyKey);  // the wait after the archives
        EXPECT_EQ(Run(), c.exitCode);
        std::vector<std::string> archives;
        std::vector<const ChildCall*> extractions = CallsOf("GORAX.EXE");
        for (size_t i = 1; i < extractions.size(); ++i) archives.push_back(extractions[i]->tail.substr(0, extractions[i]->tail.find(' ')));
        EXPECT_EQ(archives, c.archives);
        for (const std::string& line : c.lines) EXPECT_TRUE(Shows(line)) << line;
        bool closing = Shows("Ready installing");
        EXPECT_EQ(closing, c.exitCode == 0 && !c.config.empty());
        if (!closing) continue;
        // Every key is read and none more: a record without unusable fields
        // has the waits it always had.
        EXPECT_EQ(HostKeysRead(), keys_.size());
        // The lines about unusable fields stand whole, centred, on the screen
        // of the wait that follows the archives, before the closing notes.
        if (c.unusable.empty()) continue;
        const std::vector<std::string>& screen = HostScreensAtKeyReads().at(HostKeysRead() - 2);
        for (const std::string& line : c.unusable)
            EXPECT_NE(std::find(screen.begin(), screen.end(), " " + Centred(line)), screen.end()) << line;
        EXPECT_NE(std::find(screen.begin(), screen.end(), " Press Any Key"), screen.end());
    }
    // The acp.pak target of an empty field is the root; an infoBasePath
    // written with its backslash still gets one INFO directory.
    SetConfigFields(t + "\\", t + "\\CMD", "", "", "", "");
    Restart();
    SetConfigFields(t + "\\", t + "\\CMD", "", "", "", "");
    FullRunKeys(Dos("TAVERO"));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(CallsOf("GORAX.EXE").size(), 4u);
    EXPECT_EQ(ExtractionTail("acp.pak"), "acp.pak \\  ");
    EXPECT_EQ(ExtractionTail("info.pak"), "info.pak " + t + "\\INFO\\  ");
    EXPECT_TRUE(std::filesystem::is_directory(Host("TAVERO/INFO")));
}

// A copy is done only when its target is there with the source's size: a
// short or empty one that the COPY left (reporting success) is deleted and
// reported; a target the COPY did not touch stays as it was.
TEST_F(InstallSequence, ACopyIsDoneOnlyWhenItsTargetIsThereWhole) {
    archives_["INSTALL.DAT"].erase(std::find(archives_["INSTALL.DAT"].begin(), archives_["INSTALL.DAT"].end(), "NOTICE.TXT"));
    silentCopyFailures_ = {"QX.EXE", "KW.EXE"};
    shortCopies_ = {{"TAVERO.DOC", 3}, {"D1.BAT", 0}};
    std::filesystem::create_directories(Host("TAVERO"));
    WriteWholeFile(Host("TAVERO/KW.EXE"), {'o', 'l', 'd'});  // from an earlier installation
    TypeInstallDir(Dos("TAVERO"));
    Key(Escape);
    Key(AnyKey);
    EXPECT_EQ(Run(), ExitPackageFileNotCopied);
    EXPECT_EQ(Count("Error copying:"), 5u);
    for (const char* name : {"NOTICE.TXT", "QX.EXE", "KW.EXE", "TAVERO.DOC", "D1.BAT"})
        EXPECT_TRUE(Shows("\nError copying:" + std::string(name) + "\n")) << name;
    EXPECT_EQ(Count("\nCopying "), 44u);
    EXPECT_EQ(CallsOf("COMMAND.COM").size(), 48u);  // nothing is run for a missing source
    EXPECT_FALSE(FileExistsOnHost(Host("TAVERO/TAVERO.DOC")));
    EXPECT_FALSE(FileExistsOnHost(Host("TAVERO/D1.BAT")));
    EXPECT_EQ(ReadWholeFile(Host("TAVERO/KW.EXE")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(Shows("Ready installing Tavero"));  // the texts and screens as ever
}

TEST_F(InstallSequence, ACriticalErrorInTheInstallersOwnCallsTakesItsFailurePathAndNobodyIsAsked) {
    const std::string floppy = Upper(Dos("FLOPPY"));
    struct Case {
        const char* name;
        std::string installDir, pathPart;
        uint8_t call;
        uint32_t times;
        int keys;  // after the directory, all of them read
        int exitCode;
        std::vector<std::string> lines;  // shown
        size_t interpreterRuns;          // copies and the first run
        size_t failedCopies;
    } cases[] = {
        // Every call on the install directory meets one, as on a drive
        // with no disk in it: nothing can be made or found there.
        {"the install directory's disk is not ready", Dos("FLOPPY"), "\\FLOPPY", HostCallAny, 0, 4, ExitInstallDirNotMade,
         {"Error creating directory! ", "\nError copying:TAVERO.EXE\n", "\xFE Error reading " + floppy + "\\CONFIG.1\n"},
         50, 49},
        {"a copy source cannot be looked for", Dos("TAVERO"), "NOTICE.TXT", HostCallFind, 1, 4, ExitPackageFileNotCopied,
         {"\nError copying:NOTICE.TXT\n"}, 49, 1},
        // (The launcher's own changes there meet it too: its path
        // qualification answers "ignore" and the extractor is not run.)
        {"the changes back to the distribution directory", Dos("TAVERO"), "\\DIST", HostCallChangeDirectory, 0, 0, 83,
         {"\xFE I/O error 83 changing back to "}, 0, 0},
        {"reading CONFIG.1", Dos("TAVERO"), "CONFIG.1", HostCallRead, 0, 3, 83,
         {"\xFE I/O error 83 reading " + tavero() + "\\CONFIG.1\n"}, 50, 0},
        {"closing CONFIG.1", Dos("TAVERO"), "CONFIG.1", HostCallClose, 0, 3, 83,
         {"\xFE I/O error 83 reading " + tavero() + "\\CONFIG.1\n"}, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.installDir == Dos("FLOPPY")) config_.clear();  // CONFIG finds no directory to write it in
        TypeInstallDir(c.installDir);
        for (int i = 0; i < c.keys; ++i) Key(AnyKey);
        HostCriticalErrorOn(c.pathPart, c.call, c.times);
        EXPECT_EQ(Run(), c.exitCode);
        EXPECT_EQ(HostCriticalErrorPrompts(), 0u);
        EXPECT_EQ(HostKeysRead(), keys_.size());
        for (const std::string& line : c.lines) EXPECT_TRUE(Shows(line)) << line;
        EXPECT_EQ(CallsOf("COMMAND.COM").size(), c.interpreterRuns);
        EXPECT_EQ(Count("Error copying:"), c.failedCopies);
    }
}

TEST_F(InstallSequence, CtrlBreakAtAPromptStopsTheInstallationInOrder) {
    const std::string tail = "\xFE Ctrl-Break: the installation stopped ";
    struct Case {
        const char* name;
        const char* commandTail;
        std::vector<uint16_t> keys;  // after the directory, when there is one
        bool directory;
        std::string line;
        std::vector<std::string> programs;
    } cases[] = {
        {"at the first picture", "", {HostKeyCtrlBreak}, false, tail + "before anything was installed.", {}},
        {"in the directory editor", "-NOVESA", {'a', HostKeyCtrlBreak}, false, tail + "before anything was installed.",
         Expected({{"GORAX.EXE", 1}})},
        {"after copying", "-NOVESA", {HostKeyCtrlBreak}, true, tail + "after copying, before CONFIG.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}})},
        {"before the archives", "-NOVESA", {AnyKey, AnyKey, HostKeyCtrlBreak}, true,
         tail + "after the first run, before unpacking.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1}})},
        {"at the closing notes", "-NOVESA", {AnyKey, AnyKey, AnyKey, HostKeyCtrlBreak}, true,
         tail + "after the installation was complete.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1},
                   {"GORAX.EXE", PackageArchiveCount}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.directory) TypeInstallDir(Dos("TAVERO"));
        keys_.insert(keys_.end(), c.keys.begin(), c.keys.end());
        Key(AnyKey);  // never read: nothing goes on after the break
        EXPECT_EQ(Run(c.commandTail), 254);
        EXPECT_EQ(HostKeysRead(), keys_.size() - 1);
        EXPECT_EQ(Programs(), c.programs);
        // One line on a text screen whose palette and border are DOS's
        // again, and the operator back where the installer was started.
        EXPECT_EQ(HostVideo().mode, 3);
        EXPECT_EQ(HostVideo().dac[4][1], 0);
        EXPECT_EQ(HostVideo().border, 0);
        EXPECT_EQ(HostScreenRow(0), c.line);
        EXPECT_EQ(HostScreenRow(1), "");
        EXPECT_EQ(std::filesystem::path(finalDirectory_), std::filesystem::canonical(Host("DIST")));
    }
}

// A child that ended by Ctrl-Break (DOS says so, or the extractor ends with
// its code for it) stops the installation as a break at a prompt does: the
// text screen back, one line naming the step, exit code 254. A COPY stopped
// half way leaves no piece of its file.
TEST_F(InstallSequence, ACtrlBreakInAChildStopsTheInstallationInOrder) {
    const std::string tail = "\xFE Ctrl-Break: the installation stopped ";
    struct Case {
        const char* name;
        std::string program, tailStart;  // the call that is broken
        uint16_t status;
        bool directory;  // typed (with the keys of a whole run after it)
        std::string line;
        std::vector<std::string> programs;
    } cases[] = {
        {"the extractor on INSTALL.DAT", "GORAX.EXE", "INSTALL.DAT", 254, false, tail + "before anything was installed.",
         Expected({{"GORAX.EXE", 1}})},
        {"a COPY", "COMMAND.COM", " /C COPY QX.EXE", 0x0100, true, tail + "while copying the package files.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 7}})},
        {"CONFIG", "CONFIG.EXE", "1", 0x0103, true, tail + "while CONFIG ran.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}})},
        {"the first run", "COMMAND.COM", "/C DCREATE.BAT", 0x0100, true, tail + "during the first run.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1}})},
        {"the extractor on a package archive", "GORAX.EXE", "text1.pak", 254, true,
         tail + "while unpacking the package archives.",
         Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1}, {"GORAX.EXE", 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        shortCopies_ = {{"QX.EXE", 2}};  // what the broken COPY got done
        childStatus_ = [&c](const ChildCall& call) {
            return call.program == c.program && call.tail.compare(0, c.tailStart.size(), c.tailStart) == 0 ? c.status : 0;
        };
        if (c.directory) FullRunKeys(Dos("TAVERO"));
        EXPECT_EQ(Run(), InstallStoppedExitCode);
        EXPECT_EQ(Programs(), c.programs);
        EXPECT_EQ(HostVideo().mode, 3);
        EXPECT_EQ(HostVideo().dac[4][1], 0);
        EXPECT_EQ(HostScreenRow(0), c.line);
        EXPECT_EQ(std::filesystem::path(finalDirectory_), std::filesystem::canonical(Host("DIST")));
        EXPECT_FALSE(FileExistsOnHost(Host("TAVERO/QX.EXE")));
    }
    // The launcher's own 0101 (no swap medium) is no break: that copy fails.
    Restart();
    childStatus_ = [](const ChildCall& call) { return call.tail.find("COPY QX.EXE") != std::string::npos ? 0x0101 : 0; };
    FullRunKeys(Dos("TAVERO"));
    EXPECT_EQ(Run(), ExitPackageFileNotCopied);
    EXPECT_TRUE(Shows("\nError copying:QX.EXE\n"));
    EXPECT_TRUE(Shows("Ready installing Tavero"));
}

// The distribution disk must take a file before anything is unpacked onto
// it: a trial file made under a name DOS chooses and deleted again. When it
// cannot be made, the text screen comes back with the reason and what to
// do, and the installer ends with its own code: no child has run, nothing
// is made, no DOS prompt came up.
TEST_F(InstallSequence, ADistributionDiskThatTakesNoFileStopsBeforeAnythingIsDone) {
    const std::string todo = "and start INSTALL again, or copy all files of";
    const std::string last = Centred("this disk to a directory on a hard disk and run INSTALL from there.");
    struct Case {
        const char* name;
        uint16_t criticalError;  // what a critical error on the distribution directory stands for; 0 none
        uint16_t createError;    // the create's own error, without one
        std::string reason, remedy;
    } cases[] = {
        {"write-protected", DosErrorWriteProtected, 0,
         "\xFE The distribution disk is write-protected: INSTALL.DAT cannot be unpacked.", "Remove the write protection " + todo},
        {"not ready", DosErrorDriveNotReady, 0, "\xFE The distribution disk is not ready: INSTALL.DAT cannot be unpacked.",
         "Make the disk writable " + todo},
        {"another critical error", 31, 0, "\xFE The distribution disk cannot be written (DOS error 31).",
         "Make the disk writable " + todo},
        {"a read-only network drive", 0, 5, "\xFE The distribution disk cannot be written (DOS error 5).",
         "Make the disk writable " + todo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FullRunKeys(Dos("TAVERO"));
        if (c.criticalError != 0) {
            HostSetCriticalErrorKind(c.criticalError);
            HostCriticalErrorOn("\\DIST\\", HostCallCreate);
        } else {
            HostFailCall(HostCallCreate, 1, c.createError, HostFaultFromThenOn);
        }
        auto before = std::distance(std::filesystem::directory_iterator(Host("DIST")), {});
        EXPECT_EQ(Run("-NOVESA"), ExitDistributionDiskUnwritable);
        EXPECT_TRUE(calls_.empty());
        EXPECT_EQ(HostKeysRead(), 0u);
        EXPECT_EQ(HostCriticalErrorPrompts(), 0u);
        EXPECT_FALSE(std::filesystem::exists(Host("TAVERO")));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("DIST")), {}), before);
        EXPECT_EQ(HostVideo().mode, 3);
        EXPECT_EQ(HostVideo().dac[4][1], 0);
        EXPECT_EQ(HostScreenRow(0), Centred(c.reason));
        EXPECT_EQ(HostScreenRow(1), Centred(c.remedy));
        EXPECT_EQ(HostScreenRow(2), last);
        EXPECT_EQ(HostScreenRow(3), "");
    }
    // A disk that takes the file keeps nothing of it.
    Restart();
    Key(Escape);
    std::set<std::string> expected = {"GORAX.EXE", "CONFIG.EXE", "COMMAND.COM"};
    expected.insert(archives_["INSTALL.DAT"].begin(), archives_["INSTALL.DAT"].end());
    EXPECT_EQ(Run(), 0);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host("DIST"))) names.insert(entry.path().filename());
    EXPECT_EQ(names, expected);
}

TEST_F(InstallSequence, TheInterpreterGetsItsSwitchesInFrontOfTheArguments) {
    environment_ = {"COMSPEC=" + Dos("DIST\\COMMAND.COM") + " /E:512", "PATH="};
    FullRunKeys(Dos("TAVERO"));
    EXPECT_EQ(Run(), 0);
    std::vector<const ChildCall*> interpreter = CallsOf("COMMAND.COM");
    ASSERT_EQ(interpreter.size(), 50u);
    EXPECT_EQ(interpreter[0]->tail, " /E:512 /C COPY TAVERO.EXE " + tavero() + "\\TAVERO.EXE  ");
    EXPECT_EQ(interpreter[49]->tail, "/E:512 /C DCREATE.BAT " + tavero() + " 1");
    EXPECT_EQ(Count("\nCopying "), 49u);
}

TEST_F(InstallSequence, TheFirstRunStartsInTheDistributionDirectoryWhereverConfigLeftUs) {
    configLeavesDirectory_ = root_.path();
    FullRunKeys(Dos("TAVERO"));
    EXPECT_EQ(Run(), 0);
    std::vector<const ChildCall*> interpreter = CallsOf("COMMAND.COM");
    ASSERT_EQ(interpreter.size(), 50u);
    EXPECT_EQ(std::filesystem::path(interpreter[49]->directory), std::filesystem::canonical(Host("DIST")));
}

TEST_F(InstallSequence, TheTypedDirectory) {
    const std::string base = Upper(Dos(""));  // "C:\TMP\...\"
    struct Case {
        const char* name;
        std::vector<std::string> entries;  // typed one after the other
        std::string installDir;            // what CONFIG is given
        std::string copyTarget;            // the first copy's target
        std::vector<std::string> lines;    // shown
        std::string refusal;               // whole and centred on a row of its own at the next wait
    } cases[] = {
        {"lower case, one trailing backslash", {Dos("bbs") + "\\"}, base + "BBS", base + "BBS\\TAVERO.EXE",
         {Centred("Add " + base + "BBS to the searchpaths in your AUTOEXEC.BAT!")}, ""},
        {"two trailing backslashes keep one", {Dos("bbs") + "\\\\"}, base + "BBS\\", base + "BBS\\TAVERO.EXE",
         {"SET TAVERO=" + base + "BBS in"}, ""},
        {"a blank is refused and asked again", {Dos("my bbs"), Dos("bbs")}, base + "BBS", base + "BBS\\TAVERO.EXE", {},
         "\xFE The directory may not contain blanks, control characters or <>|*?/+,;=\"."},
        {"a redirection is refused", {Dos("x>nul"), Dos("bbs")}, base + "BBS", base + "BBS\\TAVERO.EXE", {},
         "\xFE The directory may not contain blanks, control characters or <>|*?/+,;=\"."},
        {"an empty entry is asked again", {"", Dos("bbs")}, base + "BBS", base + "BBS\\TAVERO.EXE", {},
         "\xFE Please enter a directory: an empty entry names no place to install to."},
        {"a leading backslash is the current drive's root", {Dos("root").substr(2)}, base + "ROOT",
         base + "ROOT\\TAVERO.EXE", {"SET TAVERO=" + base + "ROOT in"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (const std::string& entry : c.entries) TypeInstallDir(entry);
        Key(AnyKey);
        Key(Escape);  // after CONFIG
        Key(AnyKey);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(HostKeysRead(), keys_.size());
        EXPECT_EQ(Count("Where to install Tavero"), c.entries.size());
        std::vector<const ChildCall*> config = CallsOf("CONFIG.EXE");
        ASSERT_EQ(config.size(), 1u);
        EXPECT_EQ(config[0]->tail, "1 " + c.installDir);
        EXPECT_EQ(CallsOf("COMMAND.COM")[0]->tail, " /C COPY TAVERO.EXE " + c.copyTarget + "  ");
        for (const std::string& line : c.lines) EXPECT_TRUE(Shows(line)) << line;
        if (c.refusal.empty()) continue;
        // The first key of the second entry (after nine Backspaces, the
        // text and Enter): the refusal stands above the new prompt.
        const std::vector<std::string>& screen = HostScreensAtKeyReads().at(9 + c.entries[0].size() + 1);
        EXPECT_NE(std::find(screen.begin(), screen.end(), " " + Centred(c.refusal)), screen.end());
    }
}

TEST_F(InstallSequence, AnExtendedKeyAtAPromptLeavesItsSecondCodePending) {
    TypeInstallDir(Dos("TAVERO"));
    // F1 at the first prompt: its second code answers the next one, after
    // CONFIG and a new framed screen.
    Key(0x3B00);
    Key(Escape);  // the prompt after the first run
    Key(AnyKey);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HostKeysRead(), keys_.size());
    EXPECT_EQ(Programs(), Expected({{"GORAX.EXE", 1}, {"COMMAND.COM", 49}, {"CONFIG.EXE", 1}, {"COMMAND.COM", 1}}));
}

TEST_F(InstallSequence, WithoutNoVesaEveryPictureIsWaitedFor) {
    // No pictures on the disk: the waits stay, the screen stays in text.
    for (const char* tail : {"", "-novesa", "x -NOVESA"}) {
        SCOPED_TRACE(tail);
        Restart();
        bool waits = std::string(tail) != "-novesa";
        if (waits) Key(AnyKey);
        Key(Escape);
        if (waits) {
            Key(AnyKey);
            Key(AnyKey);
        }
        EXPECT_EQ(Run(tail), 0);
        EXPECT_EQ(HostKeysRead(), keys_.size());
        EXPECT_EQ(Programs(), Expected({{"GORAX.EXE", 1}}));
    }
}

}  // namespace
