#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/framed_screen.h"
#include "install/line_editor.h"
#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "screen_cells.h"
#include "string_helpers.h"

namespace {

// BIOS key words: scan code high, character low.
enum : uint16_t {
    // The low byte decides: nonzero is the character itself, zero means an extended key told by
    // its high byte. GreyLeft has 0xE0 in the low byte instead of zero and must still move the
    // cursor as Left does.
    Enter = 0x1C0D, Escape = 0x011B, Backspace = 0x0E08, Tab = 0x0F09, CtrlA = 0x1E01,
    Left = 0x4B00, GreyLeft = 0x4BE0, Right = 0x4D00, Home = 0x4700, End = 0x4F00,
    Insert = 0x5200, Delete = 0x5300, PageUp = 0x4900, F1 = 0x3B00, F11 = 0x8500,
    // AltBracket's second code is 27, the number of Escape, so an editor that lost the zero before
    // it would end the edit here.
    CtrlBreak = 0x0000, AltBracket = 0x1B00,  // second codes 0 and 27
};

// The cast comes first so that a character above 127 does not sign-extend into the scan code byte;
// typed characters carry scan code 0.
uint16_t Key(char c) { return static_cast<uint8_t>(c); }
std::vector<uint16_t> Keys(const std::string& typed) {
    std::vector<uint16_t> keys;
    for (char c : typed) keys.push_back(Key(c));
    return keys;
}
// Joins key lists in the tables. A bare braced list cannot be an operand of +, which is why the
// cases spell out the vector type.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cell that fills the field behind the text: a text of 9 characters in a field of 75 is
// followed by 66 of them.
const std::string Dot = "\xFA";
std::string Dots(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += Dot;
    return s;
}

// The installer's use: the framed window, the field from column 1 of a row,
// width 75. Window row 6 is screen row 8.
enum : uint8_t { FieldRow = 6, ScreenFieldRow = FieldRow + 1, FieldWidth = 75 };

// Puts the cursor where the field begins. A cell's column number equals the window column, but its
// row number is one higher than the window row, hence ScreenFieldRow for cells and FieldRow for
// the cursor.
class LineEditor : public ::testing::Test {
protected:
    // The reset must come first, since the console is opened and the frame drawn on the host state
    // it clears. The cursor is placed last, because EditLine takes its field's start from it.
    void SetUp() override {
        HostResetForTest();
        ConsoleOpen();
        DrawFramedScreen();
        ConsoleGotoXY(1, FieldRow);
    }
    // The keys must end with Enter or Escape, the two that end an edit.
    EditResult Edit(const std::string& text, const std::vector<uint16_t>& keys, bool newlineAfter = false) {
        HostQueueKeys(keys);
        return EditLine(Make(text), FieldWidth, newlineAfter);
    }
    static std::string Field() { return CellText(1, ScreenFieldRow, FieldWidth); }
    // Counts whole groups of three speaker events and checks the content of each group on the way.
    static size_t Beeps() {
        // Each beep: 100 Hz for 10 ms.
        size_t beeps = 0;
        const auto& events = HostSpeakerEvents();
        // The bound i + 2 keeps an incomplete last group from being read past the end; the check
        // after the loop catches it instead.
        for (size_t i = 0; i + 2 < events.size(); i += 3) {
            EXPECT_EQ(events[i], "on 100");
            EXPECT_EQ(events[i + 1], "delay 10");
            EXPECT_EQ(events[i + 2], "off");
            ++beeps;
        }
        // Four events, for example, make one beep and leave one over: 4 is not 3, and the test
        // fails.
        EXPECT_EQ(events.size(), beeps * 3);
        return beeps;
    }
};

// The cursor starts just after the text, so Enter at once on the 9 characters of dir leaves it at
// column 10. Two limits differ: typing stops at the field's 75 characters, while Insert may
// lengthen the text to 80, so six Inserts into 75 characters give five blanks and one beep. Escape
// gives back the text as it was passed in and shows it again, but leaves the cursor where the
// editing had brought it.
TEST_F(LineEditor, Keys) {
    const std::string dir = "C:\\TAVERO";
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint16_t> keys;
        std::string result;
        // The character that ended the edit: 13 for Enter, 27 for Escape.
        uint8_t key;
        uint8_t column;     // window-relative cursor afterwards (row stays 6)
        std::string field;  // the field's 75 cells
        size_t beeps;
    } cases[] = {
        {"enter at once", dir, {Enter}, dir, 13, 10, dir + Dots(66), 0},
        {"typing appends", dir, Keys("x") + std::vector<uint16_t>{Enter}, dir + "x", 13, 11, dir + "x" + Dots(65), 0},
        {"home then a letter overwrites", dir, std::vector<uint16_t>{Home} + Keys("D") + std::vector<uint16_t>{Enter},
         "D:\\TAVERO", 13, 2, "D:\\TAVERO" + Dots(66), 0},
        {"backspace at the first position", dir, {Home, Backspace, Enter}, dir, 13, 1, dir + Dots(66), 0},
        {"backspace at the end", dir, {Backspace, Enter}, "C:\\TAVER", 13, 9, "C:\\TAVER" + Dots(67), 0},
        {"backspace in the middle", "abcdef", {Left, Left, Backspace, Enter}, "abcef", 13, 4, "abcef" + Dots(70), 0},
        {"escape after editing", dir, std::vector<uint16_t>{Home} + Keys("DE") + std::vector<uint16_t>{Backspace, Escape},
         dir, 27, 2, dir + Dots(66), 0},
        {"escape at once", dir, {Escape}, dir, 27, 10, dir + Dots(66), 0},
        {"insert on the second of three", "abc", {Home, Right, Insert, Enter}, "a bc", 13, 2, "a bc" + Dots(71), 0},
        {"insert after the end", "ab", {Insert, Enter}, "ab ", 13, 3, "ab " + Dots(72), 0},
        {"left moves and overwrites", dir, std::vector<uint16_t>{GreyLeft, Left} + Keys("X") + std::vector<uint16_t>{Enter},
         "C:\\TAVEXO", 13, 9, "C:\\TAVEXO" + Dots(66), 0},
        {"left at the first position stays", "ab", {Home, Left, Enter}, "ab", 13, 1, "ab" + Dots(73), 0},
        {"right stops after the end", "ab", std::vector<uint16_t>{Home, Right, Right, Right} + Keys("c") + std::vector<uint16_t>{Enter},
         "abc", 13, 4, "abc" + Dots(72), 0},
        {"end after home", dir, std::vector<uint16_t>{Home, End} + Keys("!") + std::vector<uint16_t>{Enter},
         dir + "!", 13, 11, dir + "!" + Dots(65), 0},
        {"other extended keys change nothing", dir,
         std::vector<uint16_t>{Delete, PageUp, F1, F11, CtrlBreak, AltBracket} + Keys("z") + std::vector<uint16_t>{Enter},
         dir + "z", 13, 11, dir + "z" + Dots(65), 0},
        {"tab ignored, control characters stored", "a", {Tab, CtrlA, Enter}, "a\x01", 13, 3, "a\x01" + Dots(73), 0},
        {"the 76th character beeps", "", Keys(std::string(76, 'q')) + std::vector<uint16_t>{Enter},
         std::string(75, 'q'), 13, 76, std::string(75, 'q'), 1},
        {"insert up to 80 characters, then a beep", std::string(75, 'q'),
         std::vector<uint16_t>{Home, Insert, Insert, Insert, Insert, Insert, Insert, Enter},
         std::string(5, ' ') + std::string(75, 'q'), 13, 1, std::string(5, ' ') + std::string(70, 'q'), 1},
        {"overwriting at position 75 and the beep after it", std::string(74, 'q') + "r",
         std::vector<uint16_t>{Left} + Keys("st") + std::vector<uint16_t>{Enter},
         std::string(74, 'q') + "s", 13, 76, std::string(74, 'q') + "s", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has run SetUp only once for the whole table; without this call the beeps,
        // keys and screen of one case would count in the next.
        SetUp();
        EditResult result = Edit(c.text, c.keys);
        EXPECT_EQ(Text(result.text), c.result);
        EXPECT_EQ(result.key, c.key);
        EXPECT_EQ(ConsoleWhereX(), c.column);
        EXPECT_EQ(ConsoleWhereY(), FieldRow);
        EXPECT_EQ(Field(), c.field);
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_EQ(HostKeysRead(), c.keys.size());  // every key read, none past the end
        // The field's colour is still the console's current attribute after the return.
        EXPECT_EQ(ConsoleAttribute(), 0x75);
    }
}

// With newlineAfter set, the cursor ends at column 1 of the row below instead of staying behind
// the text.
TEST_F(LineEditor, FieldColoursAndTheLineEnd) {
    EditResult result = Edit("C:\\TAVERO", {Enter}, true);
    EXPECT_EQ(Text(result.text), "C:\\TAVERO");
    for (uint8_t column = 1; column <= FieldWidth; ++column) EXPECT_EQ(CellAttribute(column, ScreenFieldRow), 0x75) << int(column);
    // The first cell after the field has another attribute, so the colouring stops exactly at
    // column 75.
    EXPECT_EQ(CellAttribute(FieldWidth + 1, ScreenFieldRow), 0x40);
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), FieldRow + 1);
}

// Home goes to column 20, Right to 21, and Insert leaves the cursor on the new blank, so it ends
// at 21. Column 19 must stay blank: nothing is written left of the start.
TEST_F(LineEditor, StartsAtTheCursorsColumn) {
    ConsoleGotoXY(20, FieldRow);
    EditResult result = Edit("ab", {Home, Right, Insert, Enter});
    EXPECT_EQ(Text(result.text), "a b");
    EXPECT_EQ(CellText(20, ScreenFieldRow, 5), "a b" + Dots(2));
    EXPECT_EQ(CellText(19, ScreenFieldRow, 1), " ");
    EXPECT_EQ(ConsoleWhereX(), 21);
}

// The editor's lines are 77 columns wide: a text made longer with Insert
// goes on at column 1 of the next row, and the cursor keys wrap there.
TEST_F(LineEditor, WrapsAtColumn77) {
    // Insert makes 80 characters, so End stands at position 81, which is column 4 of the next row
    // (81 - 77). Three Lefts then reach position 78, column 1.
    std::string text = std::string(40, 'a') + std::string(39, 'b');  // 79 characters
    HostQueueKeys({Home, Insert});
    HostQueueKeys({End});
    HostQueueKeys({Left, Left, Left});  // onto the 78th character, column 1 below
    HostQueueKeys({Left});              // column 77 of the field's row
    HostQueueKeys({Right, Right});      // column 2 below
    HostQueueKeys({Left, Backspace});   // column 1 below: erases column 77 above
    HostQueueKeys({Enter});
    EditResult result = EditLine(Make(text), FieldWidth, false);
    // 79 characters, plus the inserted blank, less the one b that Backspace removes at position
    // 77.
    std::string expected = " " + std::string(40, 'a') + std::string(38, 'b');  // 79 characters again
    EXPECT_EQ(Text(result.text), expected);
    EXPECT_EQ(ConsoleWhereX(), 77);
    EXPECT_EQ(ConsoleWhereY(), FieldRow);
    // One blank, 40 a's and 34 b's fill the 75 cells.
    EXPECT_EQ(CellText(1, ScreenFieldRow, 75), " " + std::string(40, 'a') + std::string(34, 'b'));
    EXPECT_EQ(CellText(77, ScreenFieldRow, 1), " ");          // erased by the Backspace
    EXPECT_EQ(CellText(1, ScreenFieldRow + 1, 3), "bbb");     // what Insert wrote below, as it stands
}

TEST_F(LineEditor, WrapMovesOfTheCursor) {
    // 78 characters: the 78th stands at column 1 of the next row.
    std::string text(78, 'm');
    // A position p above 77 shows at column p - 77 of the next row. After 78 characters the cursor
    // is at position 79, column 2 there; one Left gives column 1, a second column 77 of the
    // field's row.
    struct Case {
        std::vector<uint16_t> keys;
        uint8_t column, row;
    } cases[] = {
        {{Enter}, 2, FieldRow + 1},
        {{Left, Enter}, 1, FieldRow + 1},
        {{Left, Left, Enter}, 77, FieldRow},
        {{Left, Left, Right, Enter}, 1, FieldRow + 1},
        {{Home, Enter}, 1, FieldRow},
        {{Home, End, Enter}, 2, FieldRow + 1},
    };
    for (const Case& c : cases) {
        SetUp();
        EditResult result = Edit(text, c.keys);
        EXPECT_EQ(Text(result.text), text);
        EXPECT_EQ(ConsoleWhereX(), c.column) << c.keys.size();
        EXPECT_EQ(ConsoleWhereY(), c.row) << c.keys.size();
    }
}

}  // namespace
