/*
 * Draws the installer's framed screen on the host's test double and checks cells, video mode, DAC,
 * border, window and cursor shape. The fixture resets the host and opens the console before each
 * test, so a test sees only the state it sets up itself.
 */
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

const std::string Title = " Tavero Boardsystem Installation 1.5 by Halvik ";

// The framed screen as it must look, row by row.
CellRuns ExpectedRow(uint8_t row) {
    // The title is 47 characters, so 16 + 47 + 17 fills the 80 columns.
    if (row == 0) return {{std::string(16, ' ') + Title + std::string(17, ' '), 0x70}};
    if (row == 24) return {{std::string(16, ' ') + Title + std::string(16, ' ') + " ", 0x70}};
    return {{std::string(80, ' '), 0x40}};
}

class FramedScreen : public ::testing::Test {
protected:
    void SetUp() override {
        HostResetForTest();
        ConsoleOpen();
    }
};

TEST_F(FramedScreen, EveryCellOfTheScreen) {
    SetVideoMode(0x13);  // as a picture may have left it
    WriteCoded(Make("@X1Eleft over"));
    DrawFramedScreen();
    for (uint8_t row = 0; row < ScreenRows; ++row) EXPECT_EQ(ReadRuns(0, row, ExpectedRow(row)), ExpectedRow(row)) << "row " << int(row + 1);
    const HostVideoState& video = HostVideo();
    EXPECT_EQ(video.mode, ColourTextMode80x25);
    EXPECT_EQ(video.dac[4][0], 0);
    EXPECT_EQ(video.dac[4][1], 10);
    EXPECT_EQ(video.dac[4][2], 10);
    // Colour 4 is also the background in attribute 0x40, so border and frame share the DAC entry
    // checked above.
    EXPECT_EQ(video.border, 4);
}

TEST_F(FramedScreen, TheWindowInsideTheFrame) {
    DrawFramedScreen();
    EXPECT_EQ(ConsoleAttribute(), 0x4F);
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 1);
    uint8_t column, row;
    // Screen positions count from 0, window positions from 1: window (1, 1) is column 1, row 2
    // here.
    ScreenGetCursor(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    // 79 columns by 22 rows: a clear reaches exactly rows 3 to 24, columns 2 to 80.
    WriteCoded(Make("@X1F@CLS@"));
    // Cells just outside the window keep the frame's attributes; its first and last cells take the
    // new 0x1F.
    EXPECT_EQ(CellAttribute(0, 2), 0x40);
    EXPECT_EQ(CellAttribute(1, 2), 0x1F);
    EXPECT_EQ(CellAttribute(79, 23), 0x1F);
    EXPECT_EQ(CellAttribute(79, 1), 0x40);
    EXPECT_EQ(CellAttribute(79, 24), 0x70);
}

TEST_F(FramedScreen, DrawnAgainAfterAChildTheDacChangeComesBack) {
    DrawFramedScreen();
    SetVideoMode(ColourTextMode80x25);  // what a child program may do
    // A value other than the frame's, so the check on green passes only if drawing sets the
    // register again.
    SetDacRegister(4, 42, 0, 0);
    DrawFramedScreen();
    EXPECT_EQ(HostVideo().dac[4][1], 10);
    EXPECT_EQ(HostVideo().border, 4);
    EXPECT_EQ(ReadRuns(0, 24, ExpectedRow(24)), ExpectedRow(24));
}

TEST_F(FramedScreen, RestoreCursorShape) {
    // Bit 5 of the start line hides a VGA cursor.
    SetCursorShape(0x20, 0);
    RestoreCursorShape();
    EXPECT_EQ(HostVideo().cursorStart, 5);
    EXPECT_EQ(HostVideo().cursorEnd, 6);
}

}  // namespace
