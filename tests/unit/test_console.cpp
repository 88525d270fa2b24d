#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/screen.h"

namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        HostResetForTest();
        ConsoleOpen();
    }
    static uint8_t AttributeAt(uint8_t column, uint8_t row) { return static_cast<uint8_t>(ScreenGetCell(column, row) >> 8); }
};

TEST_F(Console, WritesWrapAtTheWindowEdgeAndScrollInsideIt) {
    ConsoleSetWindow(11, 3, 15, 4);  // five columns, two rows
    ConsoleSetAttribute(0x4D);
    ConsoleWriteText("ABCDEFG");  // wraps after E
    EXPECT_EQ(HostScreenRow(2), "          ABCDE");
    EXPECT_EQ(HostScreenRow(3), "          FG");
    EXPECT_EQ(ConsoleWhereX(), 3);
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleNewLine();  // at the bottom: the window scrolls, the rest of the screen stays
    ConsoleWriteText("H");
    EXPECT_EQ(HostScreenRow(2), "          FG");
    EXPECT_EQ(HostScreenRow(3), "          H");
    EXPECT_EQ(AttributeAt(10, 3), 0x4D);
    EXPECT_EQ(AttributeAt(14, 3), 0x4D);  // the new line is blank in the current attribute
    EXPECT_EQ(HostScreenRow(4), "");
}

TEST_F(Console, ControlCharactersAndCursorPositions) {
    ConsoleWriteText("ABC\rX\nY\bZ");
    EXPECT_EQ(HostScreenRow(0), "XBC");
    EXPECT_EQ(HostScreenRow(1), " Z");
    ConsoleGotoXY(5, 10);
    uint8_t column, row;
    ScreenGetCursor(column, row);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 9);
    ConsoleGotoXY(81, 1);  // outside the window: ignored
    EXPECT_EQ(ConsoleWhereX(), 5);
    ConsoleWriteText("\b\b\b\b\b\b");  // not past the left edge
    EXPECT_EQ(ConsoleWhereX(), 1);
}

TEST_F(Console, ClearFillsTheWindowInTheCurrentAttribute) {
    ConsoleWriteText("outside");
    ConsoleSetWindow(2, 2, 3, 3);
    ConsoleSetAttribute(0x70);
    ConsoleWriteText("abcd");
    ConsoleClear();
    EXPECT_EQ(HostScreenRow(0), "outside");
    EXPECT_EQ(HostScreenRow(1), "");
    EXPECT_EQ(AttributeAt(1, 1), 0x70);
    EXPECT_EQ(AttributeAt(2, 2), 0x70);
    EXPECT_EQ(AttributeAt(3, 2), 0x07);
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 1);
}

TEST_F(Console, StartsWithTheColoursUnderTheCursor) {
    ScreenPutCell(7, 5, ' ', 0x4F);
    ScreenSetCursor(7, 5);
    ConsoleOpen();
    EXPECT_EQ(ConsoleAttribute(), 0x4F);
    EXPECT_EQ(ConsoleWhereX(), 8);
    EXPECT_EQ(ConsoleWhereY(), 6);
}

TEST_F(Console, ExtendedKeysComeAsTwoCodes) {
    HostQueueKeys({0x1E61, 0x3B00, 0x48E0, 0x011B});  // a, F1, grey Up, Escape
    EXPECT_EQ(ConsoleReadKey(), 'a');
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_EQ(ConsoleReadKey(), 0x3B);
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_EQ(ConsoleReadKey(), 0x48);
    EXPECT_EQ(ConsoleReadKey(), 27);
}

// Ctrl+Break leaves the key 0000h: its second code 0 is still a pending
// code, so the key after it is not taken for that second half.
TEST_F(Console, KeyZeroIsTwoCodesToo) {
    HostQueueKeys({0x0000, 0x1E61, 0x00E0});  // Ctrl+Break, a, Alt+224 on the keypad
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_EQ(HostKeysRead(), 1u);
    EXPECT_EQ(ConsoleReadKey(), 'a');
    EXPECT_EQ(ConsoleReadKey(), 0xE0);
}

}  // namespace
