#include "install/framed_screen.h"

#include "install/console_text.h"
#include "install/text_helpers.h"
#include "platform/console.h"
#include "platform/video_bios.h"

namespace {

const char* const InstallerTitle = " Tavero Boardsystem Installation 1.5 by Halvik ";

enum : uint8_t {
    FrameColour = 4,
    FrameRows = 23,
    WindowLeft = 2, WindowTop = 3, WindowRight = 80, WindowBottom = 24,
    WindowAttribute = 0x4F,  // white on colour 4
};

void WriteBar(uint8_t width) {
    CountedString bar = MakeText("@X70");
    Append(bar, CentreText(MakeText(InstallerTitle), width));
    WriteCoded(bar);
}

}  // namespace

void DrawFramedScreen() {
    // 1. The mode set resets the window to the whole screen; the console
    //    starts again on the new screen (its memory, its cursor).
    ConsoleClear();
    SetVideoMode(ColourTextMode80x25);
    ConsoleOpen();
    // 2, 3. Colour 4 becomes red 0, green 10, blue 10, the border too.
    SetDacRegister(FrameColour, 0, 10, 10);
    SetBorderColour(FrameColour);
    // 4. The top bar fills row 1; the cursor wraps to row 2.
    ConsoleGotoXY(1, 1);
    WriteBar(80);
    // 5. Rows 2 to 24, black on colour 4.
    CountedString frameRow = MakeText("@X40");
    Append(frameRow, CentreText(MakeText(""), 80));
    for (uint8_t i = 0; i < FrameRows; ++i) WriteCoded(frameRow);
    // 6, 7. The bottom bar in 79 columns, and its last cell through the BIOS
    //    writer, so that the screen does not scroll.
    ConsoleGotoXY(1, 25);
    WriteBar(79);
    ConsoleGotoXY(80, 25);
    WriteWithAttribute(TitleBarAttribute, MakeText(" "));
    // 8, 9. The window inside the frame, white on colour 4.
    ConsoleSetWindow(WindowLeft, WindowTop, WindowRight, WindowBottom);
    ConsoleSetAttribute(WindowAttribute);
}

void RestoreTextScreen() {
    SetVideoMode(ColourTextMode80x25);
    ConsoleOpen();
    ConsoleClear();
}

void RestoreCursorShape() { SetCursorShape(5, 6); }
