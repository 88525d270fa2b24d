// DOSRUN RESULT.TXT PROGRAM.EXE arguments...
//
// Runs one program on a clear screen and records what it left behind, for
// the tests on the host side to read:
//
//   exit <code>               or  exit <code> ended <how>  (how: 1 Ctrl-C,
//                                 2 critical error, 3 stayed resident)
//   exec-error <dos error>    when DOS could not load the program
//   cursor <column> <row>     0-based, page 0
//   25 lines                  the text screen, trailing blanks removed,
//                             bytes as they are (code page 437)
//
// Lines end in CR LF. The program name is passed to DOS as given (with its
// extension; a plain name is looked for in the current directory). The
// result file's name is made absolute before the program runs, since the
// program may change the current drive or directory.
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program_exec.h"
#include "platform/screen.h"
#include "tests/dos/tools/line_buffer.h"

namespace {

enum : uint8_t { Blank = ' ', ClearAttribute = 0x07 };

const char Usage[] = "DOSRUN RESULT.TXT PROGRAM.EXE [arguments]\r\n";

bool IsSeparator(char c) { return static_cast<uint8_t>(c) <= Blank; }

// Cuts the next word out of `text` in place: returns its start and leaves
// `text` at the separator after it (or at the end).
char* NextWord(char*& text) {
    while (*text && IsSeparator(*text)) ++text;
    char* start = text;
    while (*text && !IsSeparator(*text)) ++text;
    return start;
}

void Copy(char* destination, uint16_t& length, const char* source) {
    while (*source) destination[length++] = *source++;
    destination[length] = 0;
}

// Drive, colon and the path from the root, so the name still means the same
// file after the program has moved to another drive or directory.
void QualifyPath(const char* path, char* full) {
    uint8_t drive;  // 1 = A
    if (path[0] && path[1] == ':') {
        drive = static_cast<uint8_t>((path[0] & ~0x20) - 'A' + 1);
        path += 2;
    } else {
        drive = static_cast<uint8_t>(GetCurrentDrive() + 1);
    }
    uint16_t length = 0;
    full[length++] = static_cast<char>('A' + drive - 1);
    full[length++] = ':';
    if (path[0] != '\\') {
        char directory[64];
        if (GetCurrentDirectory(drive, directory) != 0) directory[0] = 0;
        full[length++] = '\\';
        full[length] = 0;
        if (directory[0]) {
            Copy(full, length, directory);
            full[length++] = '\\';
        }
    }
    full[length] = 0;
    Copy(full, length, path);
}

void ClearScreen() {
    ScreenOpen();
    for (uint8_t row = 0; row < ScreenRows; ++row)
        for (uint8_t column = 0; column < ScreenColumns; ++column) ScreenPutCell(column, row, Blank, ClearAttribute);
    ScreenSetCursor(0, 0);
}

uint16_t WriteScreen(FileHandle result, CountedString& line) {
    ScreenOpen();  // the program may have switched the video mode
    uint8_t column, row;
    ScreenGetCursor(column, row);
    AppendText(line, "cursor ");
    AppendDecimal(line, column);
    AppendText(line, " ");
    AppendDecimal(line, row);
    uint16_t error = WriteLine(result, line);
    for (row = 0; row < ScreenRows && error == 0; ++row) {
        char text[ScreenColumns];
        uint8_t length = 0;
        for (column = 0; column < ScreenColumns; ++column) {
            text[column] = static_cast<char>(ScreenGetCell(column, row) & 0xFF);
            if (text[column] != Blank) length = column + 1;
        }
        AssignBytes(line, text, length);  // the line is empty after each WriteLine
        error = WriteLine(result, line);
    }
    return error;
}

}  // namespace

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    char* rest = tail;
    char* resultName = NextWord(rest);
    if (*rest) *rest++ = 0;
    char* program = NextWord(rest);
    if (!*resultName || !*program) {
        WriteStandardOutput(Usage);
        ExitProgram(1);
    }
    // The arguments keep their leading separator, as DOS passes a tail.
    char arguments[128];
    uint16_t argumentsLength = 0;
    Copy(arguments, argumentsLength, rest);
    *rest = 0;

    char resultPath[160];
    QualifyPath(resultName, resultPath);
    FileHandle result;
    if (CreateFile(resultPath, 0, result) != 0) {
        WriteStandardOutput("DOSRUN: cannot create the result file\r\n");
        ExitProgram(1);
    }

    ClearScreen();
    uint16_t returnCode = 0;
    uint16_t execError = ExecuteProgram(program, arguments, returnCode);

    CountedString line;
    Clear(line);
    if (execError != 0) {
        AppendText(line, "exec-error ");
        AppendDecimal(line, execError);
    } else {
        AppendText(line, "exit ");
        AppendDecimal(line, returnCode & 0xFF);
        if (returnCode >> 8) {
            AppendText(line, " ended ");
            AppendDecimal(line, returnCode >> 8);
        }
    }
    uint16_t error = WriteLine(result, line);
    if (error == 0) error = WriteScreen(result, line);
    CloseFile(result);
    if (error != 0) {
        WriteStandardOutput("DOSRUN: cannot write the result file\r\n");
        ExitProgram(1);
    }
}
