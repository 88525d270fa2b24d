#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/host/host_arguments.h"
#include "platform/host/host_seams.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/file_sharing.h"
#include "platform/process.h"

namespace {

std::string commandTail;
std::vector<std::string> argumentWords;
bool haveArgumentWords = false;
ExitCodeFilter exitCodeFilter = nullptr;
uint8_t fileSharingState = FileSharingLoaded;

}  // namespace

void HostSetArguments(int argc, char** argv) {
    commandTail.clear();
    argumentWords.assign(argv + 1, argv + argc);
    haveArgumentWords = true;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandTail += ' ';
        commandTail += argv[i];
    }
}

void HostSetCommandTail(const std::string& tail) {
    commandTail = tail;
    argumentWords.clear();
    haveArgumentWords = false;
}

uint16_t ArgumentWordCount() {
    if (!haveArgumentWords) return NoArgumentWords;
    return static_cast<uint16_t>(argumentWords.size() < NoArgumentWords ? argumentWords.size() : NoArgumentWords - 1);
}

const char* ArgumentWord(uint16_t index) { return index < argumentWords.size() ? argumentWords[index].c_str() : ""; }

void SetExitCodeFilter(ExitCodeFilter filter) { exitCodeFilter = filter; }
void HostSetFileSharingState(uint8_t state) { fileSharingState = state; }
uint8_t FileSharingState() { return fileSharingState; }

uint8_t GetCommandTail(char* tail) {
    size_t length = commandTail.size() > 255 ? 255 : commandTail.size();
    memcpy(tail, commandTail.data(), length);
    tail[length] = 0;
    return static_cast<uint8_t>(length);
}

void ExitProgram(uint8_t exitCode) {
    fflush(stdout);
    fflush(stderr);
    if (exitCodeFilter) {
        ExitCodeFilter filter = exitCodeFilter;
        exitCodeFilter = nullptr;  // a filter that ends the program itself ends it for good
        exitCode = filter(exitCode);
    }
    HostBeforeExit(exitCode);
    exit(exitCode);
}

void WriteStandardOutput(const char* text) { fputs(text, stdout); }
