// GORAX: unpacks one archive into a target directory. Silent when all goes
// well; it writes only when something is wrong.
#include "extractor/archive_input.h"
#include "extractor/command_line.h"
#include "extractor/extract_member.h"
#include "platform/console.h"
#include "platform/process.h"

#ifdef TARGET_DOS
#include "common/extractor_exit_codes.h"
#include "extractor/io_report.h"
#include "extractor/member_output.h"
#include "extractor/open_member_file.h"
#include "platform/ctrl_break.h"

namespace {

// Ctrl-Break on DOS. Left to DOS, a break ends the program in the middle of
// a member: its file stays, cut short, and whoever started GORAX cannot
// tell (the installer went on to its closing notes). So DOS's Ctrl-C exit
// is caught (interrupt 23h, platform/ctrl_break.h: DOS meets the break in
// one of the program's calls and goes on with it) and the note looked at
// after each write of a member's file and once more at the end: the member
// being written is closed and deleted, one line says so, and the program
// ends with ExtractorStoppedByBreak. Members already written stay whole.
void StopIfBreakRequested() {
    if (!BreakRequested()) return;
    if (const PathText* path = DeleteOpenMemberFile()) {
        WriteText("Ctrl-Break: extraction stopped; the unfinished ");
        WriteName(path->text, path->length);
        WriteLine(" was deleted.");
    } else {
        WriteLine("Ctrl-Break: extraction stopped.");
    }
    ExitProgram(ExtractorStoppedByBreak);
}

}  // namespace
#endif

void ProgramMain() {
    ConsoleOpen();
#ifdef TARGET_DOS
    BeginDosBreakCatch();
    outputFlushed = StopIfBreakRequested;
#endif
    char commandTail[256];
    GetCommandTail(commandTail);
    ParseCommandLine(commandTail);
    AllocateIOBuffers();
    ProcessArchive();
#ifdef TARGET_DOS
    StopIfBreakRequested();
#endif
    // Buffers and tables are left to the end of the process.
}
