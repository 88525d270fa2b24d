// What the host platform keeps between calls, one record per service. Its
// own files keep these records; the test doubles (doubles/) read them back
// and set them to what a fresh program finds, so that the readers and the
// resets live with the doubles and never in a shipped tool.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/screen.h"
#include "platform/video_bios.h"

// The open files (host_handles.h). DOS hands out handles from 5 up (0 to 4
// are the standard devices).
struct HostFiles {
    std::map<FileHandle, int> descriptors;
    std::map<FileHandle, std::string> dosPaths;  // as the program named them
    int lastError = 0;                           // errno of the last call that failed
};
extern HostFiles hostFiles;

// The directory searches under way (the DOS model's); a search's id (its
// index) lives in FindResult::reserved.
struct HostSearch {
    std::vector<std::string> names;  // host names still to hand out, first one next
    std::string directory;           // host directory they are in
    uint8_t attributes;
};
extern std::vector<HostSearch> hostSearches;

// The memory blocks handed out, with the bytes of each in whole paragraphs.
struct HostMemory {
    std::map<uint8_t*, uint32_t> blocks;
    uint32_t inUse = 0;
};
extern HostMemory hostMemory;

// The text screen's cells (character | attribute << 8) and its cursor.
struct HostScreen {
    uint16_t cells[ScreenRows][ScreenColumns];
    uint8_t cursorColumn, cursorRow;
};
extern HostScreen hostScreen;

// The video BIOS as the program left it, starting as the BIOS hands it
// over. SetVideoMode blanks the cell screen and resets the DAC and the
// border, as the BIOS does.
struct HostVideoState {
    uint8_t mode = ColourTextMode80x25;
    uint8_t cursorStart = 6, cursorEnd = 7;
    uint8_t border = 0;
    bool refreshOn = true;
    uint8_t dac[256][3] = {};
    uint32_t modeSets = 0;  // SetVideoMode calls
};
extern HostVideoState hostVideo;

// The command line: the tail, and the words as the shell gave them when a
// main() handed them over (HostSetArguments).
struct HostCommandLine {
    std::string tail;
    std::vector<std::string> words;
    bool haveWords = false;
};
extern HostCommandLine hostCommandLine;
