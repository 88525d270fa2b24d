// What tests read back of the host platform's own state (host_state.h), and
// how a test sets it back to what a fresh program finds.
#include <stdlib.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/host/host_state.h"

void HostSetCommandTail(const std::string& tail) {
    hostCommandLine = HostCommandLine{};
    hostCommandLine.tail = tail;
}

std::string HostScreenRow(uint8_t row) {
    std::string text;
    for (uint8_t column = 0; column < ScreenColumns; ++column)
        text += static_cast<char>(hostScreen.cells[row][column] & 0xFF);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

const HostVideoState& HostVideo() { return hostVideo; }

void HostCloseAllFiles() {
    for (auto& entry : hostFiles.descriptors) close(entry.second);
    hostFiles = HostFiles{};
}

void HostFreeAllMemory() {
    for (auto& entry : hostMemory.blocks) free(entry.first);
    hostMemory = HostMemory{};
}

void HostResetScreen() {
    for (auto& row : hostScreen.cells)
        for (auto& cell : row) cell = 0x0720;
    hostScreen.cursorColumn = hostScreen.cursorRow = 0;
    ConsoleForgetPendingKey();
}

void HostResetDirectorySearches() { hostSearches.clear(); }

void HostResetVideo() { hostVideo = HostVideoState{}; }
