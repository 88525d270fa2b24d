#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host_arguments.h"
#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"
#include "platform/file_sharing.h"
#include "platform/process.h"

HostCommandLine hostCommandLine;

namespace {

ExitCodeFilter exitCodeFilter = nullptr;

}  // namespace

void HostSetArguments(int argc, char** argv) {
    hostCommandLine.tail.clear();
    hostCommandLine.words.assign(argv + 1, argv + argc);
    hostCommandLine.haveWords = true;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) hostCommandLine.tail += ' ';
        hostCommandLine.tail += argv[i];
    }
}

uint16_t ArgumentWordCount() {
    const std::vector<std::string>& words = hostCommandLine.words;
    if (!hostCommandLine.haveWords) return NoArgumentWords;
    return static_cast<uint16_t>(words.size() < NoArgumentWords ? words.size() : NoArgumentWords - 1);
}

const char* ArgumentWord(uint16_t index) {
    const std::vector<std::string>& words = hostCommandLine.words;
    return index < words.size() ? words[index].c_str() : "";
}

void SetExitCodeFilter(ExitCodeFilter filter) { exitCodeFilter = filter; }
uint8_t FileSharingState() { return HostFileSharingState(); }

uint8_t GetCommandTail(char* tail) {
    const std::string& text = hostCommandLine.tail;
    size_t length = text.size() > 255 ? 255 : text.size();
    memcpy(tail, text.data(), length);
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
