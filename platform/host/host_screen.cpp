// The host's text screen: a cell array that tests read back. Nobody looks
// at the cells of a native tool, so every character the console writes also
// goes to standard error, where a Linux user expects a command's messages
// (and `2>log` catches them); standard output stays free.
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"
#include "platform/screen.h"

HostScreen hostScreen;

namespace {

// One key from the terminal, in raw mode; Enter when there is no terminal,
// so that a key wait never hangs a run without one.
uint16_t ReadTerminalKey() {
    int descriptor = open("/dev/tty", O_RDONLY);
    if (descriptor < 0) return 0x1C0D;
    struct termios saved, raw;
    uint16_t key = 0x1C0D;
    if (tcgetattr(descriptor, &saved) == 0) {
        raw = saved;
        raw.c_lflag &= ~(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(descriptor, TCSANOW, &raw);
        unsigned char character;
        if (read(descriptor, &character, 1) == 1) key = character == '\n' ? 0x1C0D : character;
        tcsetattr(descriptor, TCSANOW, &saved);
    }
    close(descriptor);
    return key;
}

}  // namespace

void ScreenOpen() {}

void ScreenPutCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
    if (column < ScreenColumns && row < ScreenRows)
        hostScreen.cells[row][column] = static_cast<uint16_t>(character | (attribute << 8));
}

uint16_t ScreenGetCell(uint8_t column, uint8_t row) {
    return column < ScreenColumns && row < ScreenRows ? hostScreen.cells[row][column] : 0;
}

void ScreenScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute) {
    uint16_t (&cells)[ScreenRows][ScreenColumns] = hostScreen.cells;
    for (uint8_t row = top; row < bottom; ++row)
        for (uint8_t column = left; column <= right; ++column) cells[row][column] = cells[row + 1][column];
    for (uint8_t column = left; column <= right; ++column) cells[bottom][column] = static_cast<uint16_t>(' ' | (attribute << 8));
}

void ScreenSetCursor(uint8_t column, uint8_t row) {
    hostScreen.cursorColumn = column;
    hostScreen.cursorRow = row;
}

void ScreenGetCursor(uint8_t& column, uint8_t& row) {
    column = hostScreen.cursorColumn;
    row = hostScreen.cursorRow;
}

void ScreenEcho(uint8_t character) {
    if (character == 13) return;
    if (HostRecordScreenCharacter(character)) {
        fputc(character, stderr);
        if (character == 10) fflush(stderr);
    }
}

uint16_t ReadKeyboard() {
    fflush(stderr);
    uint16_t key;
    if (HostTakeScriptedKey(key)) return key;
    return HostKeysFromTerminal() ? ReadTerminalKey() : 0x1C0D;
}

bool KeyboardHasKey() { return HostHasScriptedKey(); }
