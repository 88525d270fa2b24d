/*
 * Checks how redirections are taken out of a command line and how their files are opened, cut,
 * closed or abandoned. ParseRedirections moves the names into slots for stdin, stdout and stderr,
 * and OpenRedirectionFiles turns the slots into handles. CutRedirectionFiles then empties the
 * files to be overwritten, as a separate step, so that a run refused while opening loses no data.
 * After that the files are closed normally or abandoned, which deletes those the run created.
 * Slots are cleared before parsing and released afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/command_resolution.h"
#include "launcher/redirection_files.h"
#include "launcher/redirections.h"
#include "platform/files.h"
#include "tests/unit/launcher_fixture.h"
#include "tests/unit/string_helpers.h"

namespace {

// Makes an unused slot distinguishable from a used one in the comparisons.
std::string SlotText(const CountedString* slot) { return slot ? Text(*slot) : "(none)"; }

TEST(ParseRedirections, TakesOperatorsAndNamesOutOfTheText) {
    // An appending redirection keeps one ">" at the front of its name: ">>OUT.TXT" gives
    // ">OUT.TXT" for stdout, and ">&>ERR.TXT" gives ">ERR.TXT" for stderr. Blanks between operator
    // and name are dropped, but those around the redirection stay in the rest, hence the three
    // spaces between x and y.
    struct Case {
        std::string text;
        bool ok;
        std::string rest, input, output, error;
    } cases[] = {
        {"INSTALL.DAT . >NUL", true, "INSTALL.DAT . ", "(none)", "NUL", "(none)"},
        {"ARC.PAK C:\\TAVERO\\ >NUL ", true, "ARC.PAK C:\\TAVERO\\  ", "(none)", "NUL", "(none)"},
        {" /C COPY A B > NUL ", true, " /C COPY A B  ", "(none)", "NUL", "(none)"},
        {"x <IN.TXT >>OUT.TXT y", true, "x   y", "IN.TXT", ">OUT.TXT", "(none)"},
        {"x >& ERR.TXT", true, "x ", "(none)", "(none)", "ERR.TXT"},
        {"x >&>ERR.TXT", true, "x ", "(none)", "(none)", ">ERR.TXT"},
        {"x <\tIN.TXT", true, "x ", "IN.TXT", "(none)", "(none)"},
        {"x >OUT/SWITCH", true, "x /SWITCH", "(none)", "OUT", "(none)"},          // a slash ends the name
        {"x >C:\\DIR\\OUT.TXT", true, "x ", "(none)", "C:\\DIR\\OUT.TXT", "(none)"},  // a backslash does not
        {"x <A>B", true, "x ", "A", "B", "(none)"},  // an operator ends a name
        {"x >", false, "", "", "", ""},
        {"x > ", false, "", "", "", ""},
        {"x <<IN", false, "", "", "", ""},
        {"x >A >B", false, "", "", "", ""},
        {"x <A <B", false, "", "", "", ""},
        {"x >A >>B", false, "", "", "", ""},
        {"x >A>B", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CountedString text = Make(c.text);
        RedirectionSlots slots;
        ClearSlots(slots);
        CountedString operators = Make("<>");
        bool ok = ParseRedirections(text, FirstOf(text, operators), slots);
        EXPECT_EQ(ok, c.ok);
        // After a refusal only the result is checked; the text and the slots are not compared.
        if (ok && c.ok) {
            EXPECT_EQ(Text(text), c.rest);
            EXPECT_EQ(SlotText(slots.stdinName), c.input);
            EXPECT_EQ(SlotText(slots.stdoutName), c.output);
            EXPECT_EQ(SlotText(slots.stderrName), c.error);
            for (CountedString* slot : {slots.stdinName, slots.stdoutName, slots.stderrName}) {
                if (slot) {
                    // A zero byte must follow the counted characters, so that the name can also be
                    // used as a C string.
                    EXPECT_EQ(slot->text[slot->length], 0);
                }
            }
        }
        // Needed after a refusal too: in "x >A >B" the first name may already hold a slot when the
        // second is refused.
        ReleaseSlots(slots);
        EXPECT_EQ(slots.stdinName, nullptr);
    }
}

TEST(ParseRedirections, SlotsAreFreeAgainAfterEveryRun) {
    // Far more runs than the pool holds blocks: a slot that stayed taken
    // would make a later run fail.
    for (int run = 0; run < 100; ++run) {
        // The operator is the first character, and positions count from 1, hence the 1 passed
        // below. This text fills all three slots, so 100 runs take 300 of them.
        CountedString text = Make("<I >O >&E");
        RedirectionSlots slots;
        ClearSlots(slots);
        ASSERT_TRUE(ParseRedirections(text, 1, slots)) << run;
        ReleaseSlots(slots);
        CountedString twice = Make(">A >B");
        ClearSlots(slots);
        ASSERT_FALSE(ParseRedirections(twice, 1, slots));
        ReleaseSlots(slots);
    }
}


// The files of a run's redirections, in a test directory made current:
// KEEP.TXT and LOG.TXT hold data, IN.TXT is for reading, RO.TXT is
// read-only, SUB is a directory.
class RedirectionFilesTest : public LauncherDisk {
protected:
    void SetUp() override {
        LauncherDisk::SetUp();
        for (const char* name : {"KEEP.TXT", "LOG.TXT", "IN.TXT", "RO.TXT"}) Put(name, "kept");
        std::filesystem::permissions(dir_ / "RO.TXT", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        MakeFile("SUB/");
    }
    void Put(const std::string& name, const std::string& text) {
        WriteWholeFile(dir_ / name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A missing file gives "(none)" and an empty one "", so the tests can tell a deleted file from
    // one that was cut.
    std::string Held(const std::string& name) {
        if (!FileExistsOnHost(dir_ / name)) return "(none)";
        std::vector<uint8_t> bytes = ReadWholeFile(dir_ / name);
        return std::string(bytes.begin(), bytes.end());
    }
    // Returns 0 or a DOS error code. The caller must release the slots in either case. The parse
    // is checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    uint16_t Open(const std::string& argumentText, RedirectionSlots& slots, RedirectionFiles& files) {
        CountedString text = Make(argumentText);
        ClearSlots(slots);
        EXPECT_TRUE(ParseRedirections(text, FirstOf(text, Make("<>")), slots));
        return OpenRedirectionFiles(slots, files);
    }
    // DOS hands out the lowest free handle: 5 again means nothing stayed open.
    void ExpectNothingOpen() {
        // Handles 0 to 4 are the standard DOS devices, so 5 is the first free one. The probe is
        // closed again, or the next check would get 6.
        FileHandle probe;
        ASSERT_EQ(OpenFile("IN.TXT", AccessRead, probe), 0);
        EXPECT_EQ(probe, 5);
        CloseFile(probe);
    }
};

TEST_F(RedirectionFilesTest, ARefusedRunLeavesEveryFileAsItWas) {
    // The errors are DOS codes: 2 is file not found, 3 path not found, 5 access denied. In most
    // cases a later file fails after an earlier one could be opened, so the earlier one has to be
    // undone.
    struct Case {
        std::string text;
        uint16_t error;
    } cases[] = {
        {">KEEP.TXT >&NODIR\\E.TXT", 3},
        {">>LOG.TXT >&NODIR\\E.TXT", 3},
        {">NEW.TXT >&NODIR\\E.TXT", 3},
        {">>NEW.TXT >&>NODIR\\E.TXT", 3},
        {"<IN.TXT >NEW.TXT >&KEEP.TXT\\X", 3},
        {"<MISSING.TXT >KEEP.TXT >&NEW.TXT", 2},
        {">KEEP.TXT >&RO.TXT", 5},
        {">NEW.TXT >&SUB", 5},
        {">RO.TXT", 5},
        {">>RO.TXT", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RedirectionSlots slots;
        RedirectionFiles files;
        // Nothing is closed or abandoned here after the failure, so OpenRedirectionFiles itself
        // must close what it opened and delete a NEW.TXT it created.
        EXPECT_EQ(Open(c.text, slots, files), c.error);
        ReleaseSlots(slots);
        for (const char* name : {"KEEP.TXT", "LOG.TXT", "IN.TXT", "RO.TXT"}) EXPECT_EQ(Held(name), "kept") << name;
        EXPECT_EQ(Held("NEW.TXT"), "(none)");
        ExpectNothingOpen();
    }
}

TEST_F(RedirectionFilesTest, OutputIsCutOnlyOnceEveryFileIsOpen) {
    RedirectionSlots slots;
    RedirectionFiles files;
    ASSERT_EQ(Open("<IN.TXT >KEEP.TXT >&>LOG.TXT", slots, files), 0);
    EXPECT_EQ(Held("KEEP.TXT"), "kept");
    // Only the plain ">" file is emptied; the input and the appended file keep their data.
    EXPECT_EQ(CutRedirectionFiles(files), 0);
    EXPECT_EQ(Held("KEEP.TXT"), "");
    EXPECT_EQ(Held("IN.TXT"), "kept");
    uint16_t done;
    uint8_t more[] = {'+'};
    // Index 2 is stderr and index 1 is stdout. LOG.TXT must be positioned at its end, giving
    // "kept+", while KEEP.TXT was cut and starts again at 0, giving "+".
    EXPECT_EQ(WriteFile(files.handles[2], more, 1, done), 0);  // ">&>" appends
    EXPECT_EQ(WriteFile(files.handles[1], more, 1, done), 0);
    CloseRedirectionFiles(files);
    ReleaseSlots(slots);
    EXPECT_EQ(Held("LOG.TXT"), "kept+");
    EXPECT_EQ(Held("KEEP.TXT"), "+");
    ExpectNothingOpen();
}

TEST_F(RedirectionFilesTest, AbandonedRunDeletesOnlyWhatItCreated) {
    RedirectionSlots slots;
    RedirectionFiles files;
    // Both names mean one file: stdout creates it, stderr finds it there. Abandoning must still
    // delete it, although one of the two handles did not create it.
    ASSERT_EQ(Open(">NEW.TXT >&NEW.TXT", slots, files), 0);  // the second finds the first's file
    EXPECT_EQ(Held("NEW.TXT"), "");
    AbandonRedirectionFiles(files);
    ReleaseSlots(slots);
    EXPECT_EQ(Held("NEW.TXT"), "(none)");
    // Here KEEP.TXT existed before and was not cut yet, so it must survive with its data. NEW.TXT
    // was created for appending and has to go all the same.
    ASSERT_EQ(Open("<IN.TXT >KEEP.TXT >&>NEW.TXT", slots, files), 0);
    AbandonRedirectionFiles(files);
    ReleaseSlots(slots);
    EXPECT_EQ(Held("KEEP.TXT"), "kept");
    EXPECT_EQ(Held("IN.TXT"), "kept");
    EXPECT_EQ(Held("NEW.TXT"), "(none)");
    ExpectNothingOpen();
}

}  // namespace
