// The running program: command tail from the PSP, exit (function 4Ch) and
// the standard output handle (function 40h).
#include "platform/process.h"

#include "platform/dos/dos_records.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/interrupt.h"

// From dos_ctrl_break.h, weak: only a program that uses the break catch
// links it, and the others need not.
extern void EndBreakCatchAtExit() __attribute__((weak));

enum : uint16_t { StandardOutput = 1 };

uint8_t GetCommandTail(char* tail) {
    // PSP:80h holds the length, then the text, then a carriage return that
    // the length does not count.
    FarPointer psp = MakeFarPointer(GetProgramSegment(), 0);
    uint8_t length = FarReadByte(psp, PspCommandTail);
    if (length > 127) length = 127;
    FarCopyIn(tail, psp, PspCommandTail + 1, length);
    tail[length] = 0;
    return length;
}

uint16_t ArgumentWordCount() { return NoArgumentWords; }
const char* ArgumentWord(uint16_t) { return ""; }
void SetExitCodeFilter(ExitCodeFilter) {}

void ExitProgram(uint8_t exitCode) {
    if (EndBreakCatchAtExit) EndBreakCatchAtExit();
    Registers r = RegistersFor(0x4C00);
    r.al = exitCode;
    CallDos(r);
    __builtin_unreachable();
}

void WriteStandardOutput(const char* text) {
    uint16_t length = 0;
    while (text[length]) ++length;
    Registers r = RegistersFor(0x4000);
    r.bx = StandardOutput;
    r.cx = length;
    r.dx = NearOffset(text);
    CallDos(r);
}
