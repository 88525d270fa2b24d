// The native gorax: the DOS program's grammar, messages and results, with
// the manners of a Linux command. Its arguments come as the shell gave them
// (blanks kept, any length); its messages go to standard error; and its exit
// code tells what happened (NativeExitCode in run_outcome.h: 0 all whole, 1
// something failed or nothing matched, 2 a command line it cannot use).
// The DOS program ends with the codes of its own design.
#include <stdio.h>
#include <string.h>

#include "extractor/run_outcome.h"
#include "platform/host/host_arguments.h"
#include "platform/process.h"

namespace {

const char UsageText[] =
    "usage: gorax ARCHIVE [DIRECTORY] [PATTERN...]\n"
    "  Unpacks the stored, shrunk and reduced members of a .PAK (ZIP) archive into\n"
    "  DIRECTORY (default: the current one). ARCHIVE gets .PAK when it has no dot;\n"
    "  an argument naming a directory is the target, any other is a member\n"
    "  pattern in the DOS manner (* and ?, default *.*, at most 20).\n"
    "  Silent when all goes well; messages on standard error. Exit code 0 when\n"
    "  every selected member came out whole with a good CRC, 1 when one did not\n"
    "  or no member matched the patterns, 2 for a command line it cannot use.\n";

// The exit code the run earns, with the word a Linux user needs for it.
uint8_t FilterExitCode(uint8_t exitCode) {
    uint8_t code = NativeExitCode(runOutcome, exitCode);
    if (exitCode != 0) return code;  // a failed read of the archive: its error number
    if (code == NativeExitUsage) {
        fputs(UsageText, stderr);
    } else if (!runOutcome.runFailed && runOutcome.membersFailed == 0 && NoMemberMatched(runOutcome)) {
        fputs("gorax: no member matches the patterns given\n", stderr);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(UsageText, stdout);
        return 0;
    }
    HostSetArguments(argc, argv);
    SetExitCodeFilter(FilterExitCode);
    ProgramMain();
    ExitProgram(0);
}
