// TIMEIT RUNS PROGRAM.EXE [arguments]: runs the program RUNS times (decimal)
// and writes "TICKS <BIOS timer ticks> RUNS <runs> FAILED <failed loads or
// nonzero exits>" to standard output. The BIOS tick is 1/18.2 s: give it
// enough runs. For the benchmarks.
#include "common/counted_string.h"
#include "platform/far_memory.h"
#include "platform/process.h"
#include "platform/program_exec.h"

namespace {

uint32_t Ticks() {
    FarPointer bios = MakeFarPointer(0x0040, 0x006C);
    return FarReadWord(bios, 0) | (static_cast<uint32_t>(FarReadWord(bios, 2)) << 16);
}

}  // namespace

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    const char* p = tail;
    while (*p == ' ') ++p;
    uint32_t runs = 0;
    while (*p >= '0' && *p <= '9') runs = runs * 10 + static_cast<uint32_t>(*p++ - '0');
    while (*p == ' ') ++p;
    char program[128];
    uint16_t length = 0;
    while (*p && *p != ' ' && length < sizeof program - 1) program[length++] = *p++;
    program[length] = 0;
    if (runs == 0 || length == 0) {
        WriteStandardOutput("TIMEIT RUNS PROGRAM.EXE [arguments]\r\n");
        ExitProgram(1);
    }
    uint32_t failed = 0;
    uint32_t start = Ticks();
    for (uint32_t i = 0; i < runs; ++i) {
        uint16_t returnCode = 0;
        if (ExecuteProgram(program, p, returnCode) != 0 || returnCode != 0) ++failed;
    }
    uint32_t ticks = Ticks() - start;
    CountedString line;
    Assign(line, "TICKS ");
    AppendDecimal(line, ticks);
    AppendText(line, " RUNS ");
    AppendDecimal(line, runs);
    AppendText(line, " FAILED ");
    AppendDecimal(line, failed);
    AppendText(line, "\r\n");
    WriteStandardOutput(line.text);
}
