// MEMLEFT PARAGRAPHS PROGRAM.EXE arguments...
//
// Runs the program with only about PARAGRAPHS paragraphs of memory left for
// it: a filler block takes the rest of the largest free block first. DOS
// loads the child into the largest block, so the child's own block and
// everything it allocates must fit into what is left. Ends with the child's
// exit code (255 when it could not be loaded). Used to find out how much
// memory a program really asks DOS for, and to reach its out-of-memory paths.
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/program_exec.h"

namespace {

bool IsSeparator(char c) { return static_cast<uint8_t>(c) <= ' '; }

}  // namespace

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    const char* p = tail;
    while (*p && IsSeparator(*p)) ++p;
    uint32_t wanted = 0;
    while (*p >= '0' && *p <= '9') wanted = wanted * 10 + static_cast<uint32_t>(*p++ - '0');
    while (*p && IsSeparator(*p)) ++p;
    char program[128];
    uint16_t length = 0;
    while (*p && !IsSeparator(*p) && length < sizeof program - 1) program[length++] = *p++;
    program[length] = 0;
    if (length == 0) {
        WriteStandardOutput("MEMLEFT PARAGRAPHS PROGRAM.EXE [arguments]\r\n");
        ExitProgram(255);
    }

    // The filler's own memory control block takes one paragraph of the rest.
    FarPointer filler = NullFarPointer();
    uint16_t largest = LargestFreeParagraphs();
    if (largest > wanted + 1) AllocateMemory((static_cast<uint32_t>(largest) - wanted - 1) * 16, filler);

    uint16_t returnCode = 0;
    uint16_t error = ExecuteProgram(program, p, returnCode);
    if (!IsNullFarPointer(filler)) FreeMemory(filler);
    ExitProgram(error != 0 ? 255 : static_cast<uint8_t>(returnCode));
}
