#include <gtest/gtest.h>

#include <string>

#include "install/console_text.h"
#include "install/framed_screen.h"
#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/video_bios.h"
#include "screen_cells.h"
#include "string_helpers.h"

namespace {

class ConsoleText : public ::testing::Test {
protected:
    void SetUp() override {
        HostResetForTest();
        ConsoleOpen();
        ConsoleSetAttribute(0x07);
    }
};

TEST_F(ConsoleText, CodeLanguage) {
    struct Case {
        std::string text;
        uint8_t startAttribute;
        CellRuns cells;  // row 1 from column 1
        uint8_t endAttribute;
        uint8_t endColumn;
    } cases[] = {
        {"@X4Dabc", 0x07, {{"abc", 0x4D}}, 0x4D, 4},
        {"@XCDabc", 0x07, {{"abc", 0x4D}}, 0x4D, 4},  // bright background C folds to 4
        {"@X4dabc", 0x07, {{"abc", 0x43}}, 0x43, 4},  // lower-case d is no hexadecimal digit: cyan
        {"@XZZab", 0x07, {{"ab", 0x73}}, 0x73, 3},
        {"@X4F", 0x07, {}, 0x4F, 1},
        {"@X70@X45@X40@X75x", 0x07, {{"x", 0x75}}, 0x75, 2},
        {"@X9Fa@X8Eb@XFFc", 0x07, {{"a", 0x1F}, {"b", 0x0E}, {"c", 0x7F}}, 0x7F, 4},
        {"@X12x", 0x8F, {{"x", 0x12}}, 0x12, 2},  // blink never survives a code
        {"x@X4Fy", 0x07, {{"x", 0x07}, {"y", 0x4F}}, 0x4F, 3},
        {"a\tb", 0x4D, {{"a        b", 0x4D}}, 0x4D, 11},  // tab: eight spaces, no tab stop
        {"ab\bc", 0x07, {{"ac", 0x07}}, 0x07, 3},         // backspace as the console takes it
        // An "@" that starts no complete code is written as it stands, and a
        // code cut short by the end of the text is no code.
        {"a@b", 0x07, {{"a@b", 0x07}}, 0x07, 4},
        {"@x4Dab", 0x07, {{"@x4Dab", 0x07}}, 0x07, 7},
        {"ab@X4", 0x07, {{"ab@X4", 0x07}}, 0x07, 6},
        {"ab@X", 0x07, {{"ab@X", 0x07}}, 0x07, 5},
        {"ab@", 0x07, {{"ab@", 0x07}}, 0x07, 4},
        {"@CLS", 0x07, {{"@CLS", 0x07}}, 0x07, 5},
        {"@@X4Fz", 0x07, {{"@", 0x07}, {"z", 0x4F}}, 0x4F, 3},
        {"\xFE \xFA", 0x4F, {{"\xFE \xFA", 0x4F}}, 0x4F, 4},  // code page 437 bytes, one cell each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HostResetForTest();
        ConsoleOpen();
        ConsoleSetAttribute(c.startAttribute);
        WriteCoded(Make(c.text));
        EXPECT_EQ(ReadRuns(0, 0, c.cells), c.cells);
        EXPECT_EQ(ConsoleAttribute(), c.endAttribute);
        EXPECT_EQ(ConsoleWhereX(), c.endColumn);
        EXPECT_EQ(ConsoleWhereY(), 1);
    }
}

TEST_F(ConsoleText, ColourCharacters) {
    const std::string backgrounds = "0123456789ABCDEFaZ@";
    const uint8_t backgroundColours[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7};
    const std::string foregrounds = "0123456789ABCDEFabfZ ";
    const uint8_t foregroundColours[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3, 3, 3, 3, 3};
    for (size_t i = 0; i < backgrounds.size(); ++i) EXPECT_EQ(BackgroundColourOf(backgrounds[i]), backgroundColours[i]) << backgrounds[i];
    for (size_t i = 0; i < foregrounds.size(); ++i) EXPECT_EQ(ForegroundColourOf(foregrounds[i]), foregroundColours[i]) << foregrounds[i];
}

TEST_F(ConsoleText, ClearCodeInMidTextStartsAgainAtTheWindowsTopLeft) {
    ConsoleSetWindow(11, 3, 20, 5);
    ConsoleSetAttribute(0x4D);
    WriteCoded(Make("abcdefghijklm"));
    WriteCoded(Make("xy@X4F@CLS@cd"));
    EXPECT_EQ(HostScreenRow(2), std::string(10, ' ') + "cd");
    EXPECT_EQ(HostScreenRow(3), "");
    EXPECT_EQ(CellAttribute(15, 3), 0x4F);  // cleared in the attribute in force
    EXPECT_EQ(CellAttribute(9, 2), 0x07);   // outside the window: untouched
    EXPECT_EQ(ConsoleWhereX(), 3);
    EXPECT_EQ(ConsoleWhereY(), 1);
}

TEST_F(ConsoleText, CarriageReturnEndsTheLineAndScrollsTheWindow) {
    ConsoleSetWindow(1, 1, 10, 2);
    WriteCoded(Make("a\rb\rc"));
    EXPECT_EQ(HostScreenRow(0), "b");
    EXPECT_EQ(HostScreenRow(1), "c");
    EXPECT_EQ(ConsoleWhereY(), 2);
}

TEST_F(ConsoleText, WriteCodedLineAndTheLastPosition) {
    struct Case {
        size_t length;       // of a text of letters
        size_t shown;        // letters on screen
        bool lineEnded;
    } cases[] = {{0, 0, true}, {253, 253, true}, {254, 254, false}, {255, 254, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        HostResetForTest();
        ConsoleOpen();
        WriteCodedLine(Make(std::string(c.length, 'a')));
        size_t shown = 0;
        for (uint8_t row = 0; row < ScreenRows; ++row) shown += HostScreenRow(row).size();
        EXPECT_EQ(shown, c.shown);
        uint8_t row = static_cast<uint8_t>(c.shown / 80 + 1), column = static_cast<uint8_t>(c.shown % 80 + 1);
        if (c.lineEnded) ++row, column = 1;
        EXPECT_EQ(ConsoleWhereX(), column);
        EXPECT_EQ(ConsoleWhereY(), row);
    }
    HostResetForTest();
    ConsoleOpen();
    WriteCoded(Make(std::string(255, 'b')));  // the 255th character is never reached
    EXPECT_EQ(HostScreenRow(3), std::string(14, 'b'));
}

// The line end is no part of the text: an incomplete code before it stays
// text, and the line still ends.
TEST_F(ConsoleText, IncompleteCodeBeforeTheLineEnd) {
    for (const char* text : {"ab@X4", "ab@CLS"}) {
        HostResetForTest();
        ConsoleOpen();
        WriteCodedLine(Make(text));
        EXPECT_EQ(HostScreenRow(0), text);
        EXPECT_EQ(ConsoleAttribute(), 0x07);
        EXPECT_EQ(ConsoleWhereY(), 2);
    }
}

TEST_F(ConsoleText, WriteCodedLineOfACodeAloneSetsTheColourAndEndsTheLine) {
    WriteCodedLine(Make("@X4F"));
    EXPECT_EQ(HostScreenRow(0), "");
    EXPECT_EQ(ConsoleAttribute(), 0x4F);
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 2);
}

// A line that fills the window wraps at once: a line end after it leaves an
// empty line, as in the framed window with a 79-character line.
TEST_F(ConsoleText, FullLineWrapsBeforeTheLineEnd) {
    DrawFramedScreen();
    WriteCodedLine(Make(std::string(79, 'w')));
    WriteCoded(Make("next"));
    EXPECT_EQ(CellText(1, 2, 79), std::string(79, 'w'));
    EXPECT_EQ(CellText(1, 3, 4), "    ");
    EXPECT_EQ(CellText(1, 4, 4), "next");
    EXPECT_EQ(ConsoleWhereY(), 3);
    // 78 columns, as the installer centres its texts, end the line once.
    WriteCodedLine(Make(std::string(74, 'v')));
    WriteCoded(Make("after"));
    EXPECT_EQ(CellText(1, 5, 5), "after");
}

TEST_F(ConsoleText, PlainWritersShowCodesAsText) {
    ConsoleSetAttribute(0x4D);
    WritePlainLine(Make("mail@X4Fhost\tx"));
    WritePlain(Make("@CLS@"));
    EXPECT_EQ(HostScreenRow(0), "mail@X4Fhost\tx");
    EXPECT_EQ(HostScreenRow(1), "@CLS@");
    EXPECT_EQ(ConsoleAttribute(), 0x4D);
    EXPECT_EQ(CellAttribute(4, 0), 0x4D);
    EXPECT_EQ(ConsoleWhereX(), 6);
}

TEST_F(ConsoleText, ShowField) {
    const std::string dot = "\xFA";
    struct Case {
        std::string text;
        uint8_t width;
        std::string shown;
    } cases[] = {
        {"abc", 5, "abc" + dot + dot},
        {"abcdefgh", 5, "abcde"},
        {"", 3, dot + dot + dot},
        {"C:\\@CLS@", 8, "C:\\@CLS@"},  // the operator's text is never read as codes
        {"a\tb\r", 4, "a\tb\r"},       // nor as control characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HostResetForTest();
        ConsoleOpen();
        ConsoleSetAttribute(0x4F);
        ConsoleGotoXY(30, 10);
        ShowField(Make(c.text), 5, 2, c.width);
        EXPECT_EQ(ReadRuns(4, 1, {{c.shown, 0x75}}), (CellRuns{{c.shown, 0x75}}));
        EXPECT_EQ(CellText(static_cast<uint8_t>(4 + c.width), 1, 1), " ");
        EXPECT_EQ(ConsoleWhereX(), 30);
        EXPECT_EQ(ConsoleWhereY(), 10);
        EXPECT_EQ(ConsoleAttribute(), 0x75);
        EXPECT_EQ(HostScreenRow(0), "");
    }
}

TEST_F(ConsoleText, WriteWithAttributeNeverScrolls) {
    WriteCoded(Make("top"));
    ConsoleGotoXY(79, 25);
    WriteWithAttribute(0x70, Make("xyz"));  // z lands on y's cell: the cursor stays at the edge
    EXPECT_EQ(HostScreenRow(0), "top");
    EXPECT_EQ(CellText(78, 24, 2), "xz");
    EXPECT_EQ(CellAttribute(79, 24), 0x70);
    EXPECT_EQ(ConsoleWhereX(), 80);
    EXPECT_EQ(ConsoleWhereY(), 25);
    EXPECT_EQ(ConsoleAttribute(), 0x07);  // the attribute in force is not changed
}

// After a child program has written to the screen the console goes on where
// the child left the cursor, kept inside the window.
TEST_F(ConsoleText, WritersTakeTheCursorFromTheScreen) {
    DrawFramedScreen();
    struct Case {
        uint8_t column, row;          // where the child left the cursor (0-based screen cells)
        uint8_t cellColumn, cellRow;  // where the next text lands
    } cases[] = {{10, 7, 10, 7}, {0, 24, 1, 23}, {79, 0, 79, 2}};
    for (const Case& c : cases) {
        ScreenSetCursor(c.column, c.row);
        WriteCoded(Make("@X4Fk"));
        EXPECT_EQ(CellText(c.cellColumn, c.cellRow, 1), "k") << int(c.column) << "," << int(c.row);
    }
}

}  // namespace
