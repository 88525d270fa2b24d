// The console window on the real text screen: a frame drawn around a window,
// then text written into the window that wraps at its right edge and scrolls
// it twice (once by wrapping at the bottom, once by a line feed). The host
// checks the screen through DOSRUN's dump; the attributes, which the dump
// leaves out, are checked here.
#include "platform/console.h"
#include "platform/screen.h"
#include "tests/dos/tools/platest.h"
#include "tests/dos/tools/verdicts.h"

namespace {

enum : uint8_t {
    WindowLeft = 11, WindowTop = 3, WindowRight = 20, WindowBottom = 6,  // 1-based
    WindowAttribute = 0x1E,
};

void DrawFrame() {
    ConsoleSetAttribute(0x07);
    for (uint8_t row = WindowTop - 1; row <= WindowBottom + 1; ++row) {
        bool edge = row == WindowTop - 1 || row == WindowBottom + 1;
        for (uint8_t column = WindowLeft - 1; column <= WindowRight + 1; ++column) {
            if (!edge && column != WindowLeft - 1 && column != WindowRight + 1) continue;
            ConsoleGotoXY(column, row);
            ConsoleWriteChar('#');
        }
    }
}

}  // namespace

void CheckConsole() {
    ConsoleOpen();
    ConsoleClear();
    ConsoleWriteText("PLATEST console");
    DrawFrame();
    ConsoleSetWindow(WindowLeft, WindowTop, WindowRight, WindowBottom);
    ConsoleSetAttribute(WindowAttribute);
    ConsoleClear();
    ConsoleWriteText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij");
    ConsoleNewLine();
    ConsoleWriteChar('Z');

    // 0-based screen cells: the window's first row now starts with "UVW", the
    // blanks behind "efghij" came from the scroll, the frame kept its colour.
    ExpectEqual("console-cell", ScreenGetCell(WindowLeft - 1, WindowTop - 1), 'U' | WindowAttribute << 8);
    ExpectEqual("console-scroll-fill", ScreenGetCell(WindowLeft + 5, WindowTop + 1), ' ' | WindowAttribute << 8);
    ExpectEqual("console-frame-kept", ScreenGetCell(WindowLeft - 2, WindowTop - 1), '#' | 0x07 << 8);
    ExpectEqual("console-where-x", ConsoleWhereX(), 2);
    ExpectEqual("console-where-y", ConsoleWhereY(), 4);
}
