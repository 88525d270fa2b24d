// SHOWGIF [/DUMP:PREFIX] NAME...
//
// Shows each picture with ShowPicture, as the installer does. Without /DUMP
// it waits for a key after each picture; with it, it writes for the n-th
// picture the file PREFIXn.BIN: the 640 x 480 visible frame read back
// through the bank window (307,200 bytes, row by row), then the 768 bytes of
// the DAC read back through its ports, and goes straight on. At the end it
// sets the 80 x 25 text mode and exits with 0 (or with ShowPicture's 1).
#include "common/counted_string.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/video_bios.h"
#include "splash/show_picture.h"
#include "splash/vesa_display.h"

namespace {

enum : uint16_t { FrameWidth = 640, FrameHeight = 480, RowsPerWrite = 8 };

const char Usage[] = "SHOWGIF [/DUMP:PREFIX] NAME...";
const char DumpOption[] = "/DUMP:";
const char DumpFailed[] = "Cannot write ";

uint8_t rows[RowsPerWrite * FrameWidth];
uint8_t dac[256][3];

// The next blank-separated word of the tail, from `at` on.
bool NextWord(const char* tail, uint16_t& at, CountedString& word) {
    while (tail[at] && IsBlank(tail[at])) ++at;
    uint16_t start = at;
    while (tail[at] && !IsBlank(tail[at])) ++at;
    AssignBytes(word, tail + start, static_cast<uint16_t>(at - start));
    return word.length > 0;
}

bool StartsWithDumpOption(const CountedString& word) {
    for (uint16_t i = 0; DumpOption[i]; ++i)
        if (UpperCaseChar(CharAt(word, static_cast<uint16_t>(i + 1))) != DumpOption[i]) return false;
    return true;
}

bool WriteAll(FileHandle file, const void* bytes, uint16_t count) {
    uint16_t done = 0;
    return WriteFile(file, NearToFar(bytes), count, done) == 0 && done == count;
}

void WriteDump(const CountedString& prefix, uint16_t pictureNumber) {
    CountedString name = prefix;
    AppendDecimal(name, pictureNumber);
    AppendText(name, ".BIN");
    FileHandle file;
    bool written = CreateFile(name.text, 0, file) == 0;
    if (written) {
        for (uint16_t y = 0; y < FrameHeight && written; y = static_cast<uint16_t>(y + RowsPerWrite)) {
            for (uint16_t r = 0; r < RowsPerWrite; ++r)
                ReadScreenRow(static_cast<uint16_t>(y + r), rows + r * FrameWidth, FrameWidth);
            written = WriteAll(file, rows, sizeof rows);
        }
        ReadPalette(dac);
        written = written && WriteAll(file, dac, sizeof dac);
        written = CloseFile(file) == 0 && written;
    }
    if (!written) {
        SetVideoMode(ColourTextMode80x25);
        ConsoleOpen();
        ConsoleWriteText(DumpFailed);
        ConsoleWrite(name.text, name.length);
        ConsoleNewLine();
        ExitProgram(1);
    }
}

}  // namespace

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    ConsoleOpen();
    uint16_t at = 0;
    CountedString word;
    CountedString prefix;
    bool dump = false;
    bool more = NextWord(tail, at, word);
    if (more && StartsWithDumpOption(word)) {
        dump = true;
        CopyPart(prefix, word, sizeof DumpOption, MaxStringLength);
        more = NextWord(tail, at, word);
    }
    if (!more) {
        ConsoleWriteText(Usage);
        ConsoleNewLine();
        ExitProgram(1);
    }
    for (uint16_t n = 1; more; ++n) {
        ShowPicture(word);
        if (dump)
            WriteDump(prefix, n);
        else
            ReadKeyboard();
        more = NextWord(tail, at, word);
    }
    SetVideoMode(ColourTextMode80x25);
    ExitProgram(0);
}
