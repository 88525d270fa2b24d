// The host's text screen: a cell array that tests read back, plus the
// terminal. Nobody looks at the cells of a native tool, so every character
// the console writes is echoed to the terminal: /dev/tty when there is one,
// else standard error, never standard output.
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "platform/host/host_test_hooks.h"
#include "platform/console.h"
#include "platform/screen.h"

namespace {

uint16_t cells[ScreenRows][ScreenColumns];
uint8_t cursorColumn = 0, cursorRow = 0;
std::string transcript;
std::deque<uint16_t> queuedKeys;
uint32_t keysRead = 0;
bool terminalEcho = false;
FILE* terminal = nullptr;

void BlankScreen() {
    for (auto& row : cells)
        for (auto& cell : row) cell = 0x0720;
    cursorColumn = cursorRow = 0;
}

FILE* Terminal() {
    if (!terminal) {
        terminal = fopen("/dev/tty", "w");
        if (!terminal) terminal = stderr;
    }
    return terminal;
}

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

void HostResetScreen() {
    BlankScreen();
    transcript.clear();
    queuedKeys.clear();
    keysRead = 0;
    ConsoleForgetPendingKey();
}

const std::string& HostConsoleTranscript() { return transcript; }

std::string HostScreenRow(uint8_t row) {
    std::string text;
    for (uint8_t column = 0; column < ScreenColumns; ++column) text += static_cast<char>(cells[row][column] & 0xFF);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void HostQueueKeys(const std::vector<uint16_t>& keys) { queuedKeys.insert(queuedKeys.end(), keys.begin(), keys.end()); }
uint32_t HostKeysRead() { return keysRead; }
void HostSetTerminalEcho(bool echo) { terminalEcho = echo; }

void ScreenOpen() {}

void ScreenPutCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
    if (column < ScreenColumns && row < ScreenRows) cells[row][column] = static_cast<uint16_t>(character | (attribute << 8));
}

uint16_t ScreenGetCell(uint8_t column, uint8_t row) {
    return column < ScreenColumns && row < ScreenRows ? cells[row][column] : 0;
}

void ScreenScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute) {
    for (uint8_t row = top; row < bottom; ++row)
        for (uint8_t column = left; column <= right; ++column) cells[row][column] = cells[row + 1][column];
    for (uint8_t column = left; column <= right; ++column) cells[bottom][column] = static_cast<uint16_t>(' ' | (attribute << 8));
}

void ScreenSetCursor(uint8_t column, uint8_t row) {
    cursorColumn = column;
    cursorRow = row;
}

void ScreenGetCursor(uint8_t& column, uint8_t& row) {
    column = cursorColumn;
    row = cursorRow;
}

void ScreenEcho(uint8_t character) {
    if (character == 13) return;
    transcript += static_cast<char>(character == 10 ? '\n' : character);
    if (terminalEcho) {
        fputc(character == 10 ? '\n' : character, Terminal());
        if (character == 10) fflush(Terminal());
    }
}

uint16_t ReadKeyboard() {
    if (terminal) fflush(terminal);
    ++keysRead;
    if (!queuedKeys.empty()) {
        uint16_t key = queuedKeys.front();
        queuedKeys.pop_front();
        return key;
    }
    return terminalEcho ? ReadTerminalKey() : 0x1C0D;
}

bool KeyboardHasKey() { return !queuedKeys.empty(); }
