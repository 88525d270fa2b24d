// INSTALL.EXE: the installation sequence on DOS. Built a second time as
// INSTSTK.EXE (REPORT_STACK_USE), which also tells on standard output how
// deep its stack went, so that a test can hold it against the stack's size.
#include "install/install_sequence.h"
#include "platform/process.h"

#if defined(REPORT_STACK_USE)
#include "common/counted_string.h"
#include "platform/stack_use.h"
#endif

// A full installation takes almost 8 KiB of stack, most of it in the
// launcher's frames below the sequence's own texts: twice that leaves room.
// The linker script takes the size from this symbol.
asm(".globl ProgramStackBytes\n\t.set ProgramStackBytes, 16384");

void ProgramMain() {
#if defined(REPORT_STACK_USE)
    MarkUnusedStack();
#endif
    uint8_t exitCode = RunInstaller();
#if defined(REPORT_STACK_USE)
    CountedString line;
    Assign(line, "stack used ");
    AppendDecimal(line, StackBytesUsed());
    AppendText(line, " of ");
    AppendDecimal(line, StackBytesTotal());
    AppendText(line, " bytes\r\n");
    WriteStandardOutput(line.text);
#endif
    ExitProgram(exitCode);
}
