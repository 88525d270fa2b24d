/*
 * Runs the check groups in a fixed order and turns their failure count into the exit code.
 */
#include "tests/dos/tools/platest.h"

#include "platform/process.h"
#include "tests/dos/tools/verdicts.h"

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    char* name = tail;
    while (*name == ' ') ++name;
    // The terminating zero also ends this scan.
    char* end = name;
    while (*end > ' ') ++end;
    *end = 0;
    if (!*name || !OpenVerdicts(name)) {
        WriteStandardOutput("PLATEST VERDICTS.TXT\r\n");
        ExitProgram(2);
    }
    // Memory first: nothing has been allocated yet.
    CheckStartupMemory();
    CheckFarMemory();
    CheckFiles();
    CheckDirectories();
    CheckMachine();
    WriteStandardOutput("PLATEST standard output\r\n");
    // Stays the last group: it clears the screen, and the host checks what it draws.
    CheckConsole();
    CloseVerdicts();
    ExitProgram(VerdictFailures() == 0 ? 0 : 1);
}
