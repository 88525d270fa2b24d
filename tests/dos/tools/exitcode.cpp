// EXITCODE <code> [text]: shows its whole command tail on the console between
// brackets, writes "out:" and the tail to standard output, and ends with the
// given exit code. The harness's own test program: it shows what a child
// received and how its end is reported.
#include "platform/console.h"
#include "platform/process.h"

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    ConsoleOpen();
    ConsoleWriteChar('[');
    ConsoleWriteText(tail);
    ConsoleWriteChar(']');
    WriteStandardOutput("out:");
    WriteStandardOutput(tail);
    WriteStandardOutput("\r\n");

    const char* p = tail;
    while (*p == ' ') ++p;
    uint8_t code = 0;
    while (*p >= '0' && *p <= '9') code = static_cast<uint8_t>(code * 10 + (*p++ - '0'));
    ExitProgram(code);
}
