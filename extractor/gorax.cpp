// GORAX: unpacks one archive into a target directory. Silent when all goes
// well; it writes only when something is wrong.
#include "extractor/archive_input.h"
#include "extractor/command_line.h"
#include "extractor/extract_member.h"
#include "platform/console.h"
#include "platform/process.h"

void ProgramMain() {
    ConsoleOpen();
    char commandTail[256];
    GetCommandTail(commandTail);
    ParseCommandLine(commandTail);
    AllocateIOBuffers();
    ProcessArchive();
    // Buffers and tables are left to the end of the process.
}
