#include <gtest/gtest.h>

#include "launcher/command_resolution.h"
#include "launcher/redirections.h"
#include "tests/unit/string_helpers.h"

namespace {

std::string SlotText(const CountedString* slot) { return slot ? Text(*slot) : "(none)"; }

TEST(ParseRedirections, TakesOperatorsAndNamesOutOfTheText) {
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
        if (ok && c.ok) {
            EXPECT_EQ(Text(text), c.rest);
            EXPECT_EQ(SlotText(slots.stdinName), c.input);
            EXPECT_EQ(SlotText(slots.stdoutName), c.output);
            EXPECT_EQ(SlotText(slots.stderrName), c.error);
            for (CountedString* slot : {slots.stdinName, slots.stdoutName, slots.stderrName}) {
                if (slot) {
                    EXPECT_EQ(slot->text[slot->length], 0);
                }
            }
        }
        ReleaseSlots(slots);
        EXPECT_EQ(slots.stdinName, nullptr);
    }
}

TEST(ParseRedirections, SlotsAreFreeAgainAfterEveryRun) {
    // Far more runs than the pool holds blocks: a slot that stayed taken
    // would make a later run fail.
    for (int run = 0; run < 100; ++run) {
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

}  // namespace
