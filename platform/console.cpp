#include "platform/console.h"

#include "platform/screen.h"

namespace {

struct ConsoleState {
    uint8_t left, top, right, bottom;  // window, 0-based screen cells, inclusive
    uint8_t column, row;               // cursor, 0-based screen cells
    uint8_t attribute;
    uint8_t pendingScanCode;  // second half of an extended key...
    bool scanCodePending;     // ...kept apart, since a key of code 0000h has a second half 0
};

ConsoleState console;

void PlaceCursor() { ScreenSetCursor(console.column, console.row); }

void LineFeed() {
    if (console.row < console.bottom)
        ++console.row;
    else
        ScreenScrollUp(console.left, console.top, console.right, console.bottom, console.attribute);
}

// The character's own cell, then one column on: past the right edge the
// cursor wraps at once to the next line (scrolling at the bottom), so a line
// that fills the window is followed by the next one without a line end.
void PutGlyph(uint8_t character) {
    ScreenPutCell(console.column, console.row, character, console.attribute);
    if (console.column < console.right) {
        ++console.column;
    } else {
        console.column = console.left;
        LineFeed();
    }
}

}  // namespace

void ConsoleOpen() {
    ScreenOpen();
    console.left = 0;
    console.top = 0;
    console.right = ScreenColumns - 1;
    console.bottom = ScreenRows - 1;
    // A pending second code belongs to the keyboard, not to the screen: it
    // stays for the next read when the screen starts again after a mode set.
    ScreenGetCursor(console.column, console.row);
    if (console.column > console.right) console.column = console.right;
    if (console.row > console.bottom) console.row = console.bottom;
    // The current colours are those already on the screen at the cursor, so
    // a program started from a coloured screen writes in its colours.
    console.attribute = static_cast<uint8_t>(ScreenGetCell(console.column, console.row) >> 8);
}

void ConsoleSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right || top > bottom)
        return;
    console.left = left - 1;
    console.top = top - 1;
    console.right = right - 1;
    console.bottom = bottom - 1;
    console.column = console.left;
    console.row = console.top;
    PlaceCursor();
}

void ConsoleGotoXY(uint8_t column, uint8_t row) {
    if (column < 1 || row < 1) return;
    if (console.left + column - 1 > console.right || console.top + row - 1 > console.bottom) return;
    console.column = console.left + column - 1;
    console.row = console.top + row - 1;
    PlaceCursor();
}

void ConsoleSyncCursor() {
    uint8_t column, row;
    ScreenGetCursor(column, row);
    if (column < console.left) column = console.left;
    if (column > console.right) column = console.right;
    if (row < console.top) row = console.top;
    if (row > console.bottom) row = console.bottom;
    console.column = column;
    console.row = row;
    PlaceCursor();
}

uint8_t ConsoleWhereX() { return console.column - console.left + 1; }
uint8_t ConsoleWhereY() { return console.row - console.top + 1; }
void ConsoleSetAttribute(uint8_t attribute) { console.attribute = attribute; }
uint8_t ConsoleAttribute() { return console.attribute; }

void ConsoleClear() {
    for (uint8_t row = console.top; row <= console.bottom; ++row)
        for (uint8_t column = console.left; column <= console.right; ++column)
            ScreenPutCell(column, row, ' ', console.attribute);
    console.column = console.left;
    console.row = console.top;
    PlaceCursor();
}

void ConsoleWriteChar(uint8_t character) {
    ScreenEcho(character);
    switch (character) {
    case 13:
        console.column = console.left;
        break;
    case 10:
        LineFeed();
        break;
    case 8:
        if (console.column > console.left) --console.column;
        break;
    case 7:
        break;
    default:
        PutGlyph(character);
        break;
    }
    PlaceCursor();
}

void ConsoleWriteGlyph(uint8_t character) {
    ScreenEcho(character < 32 ? '.' : character);
    PutGlyph(character);
    PlaceCursor();
}

void ConsoleWrite(const char* text, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) ConsoleWriteChar(static_cast<uint8_t>(text[i]));
}

void ConsoleWriteText(const char* zeroTerminated) {
    while (*zeroTerminated) ConsoleWriteChar(static_cast<uint8_t>(*zeroTerminated++));
}

void ConsoleNewLine() {
    ConsoleWriteChar(13);
    ConsoleWriteChar(10);
}

void ConsoleForgetPendingKey() { console.scanCodePending = false; }

uint8_t ConsoleReadKey() {
    if (console.scanCodePending) {
        console.scanCodePending = false;
        return console.pendingScanCode;
    }
    uint16_t key = ReadKeyboard();
    uint8_t character = static_cast<uint8_t>(key & 0xFF);
    if (character == 0 || character == 0xE0) {
        uint8_t scan = static_cast<uint8_t>(key >> 8);
        if (character == 0xE0 && scan == 0) return character;
        console.pendingScanCode = scan;
        console.scanCodePending = true;
        return 0;
    }
    return character;
}
