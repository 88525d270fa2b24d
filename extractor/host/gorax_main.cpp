// The native gorax: the DOS program's grammar, messages and results, with
// the manners of a Linux command. Its arguments come as the shell gave them
// (blanks kept, any length); its messages go to standard error; and its exit
// code tells what happened (NativeExitCode in run_outcome.h: 0 all whole, 1
// something failed or nothing matched, 2 a command line it cannot use).
// Before the archive it takes options the DOS program does not have: -l
// lists the members and -t tests them (both on standard output), "--" ends
// the options. The DOS program ends with the codes of its own design.
#include <stdio.h>
#include <string.h>

#include "extractor/archive_input.h"
#include "extractor/command_line.h"
#include "extractor/host/list_archive.h"
#include "extractor/host/test_archive.h"
#include "extractor/run_outcome.h"
#include "platform/console.h"
#include "platform/host/host_arguments.h"
#include "platform/process.h"

namespace {

const char UsageText[] =
    "usage: gorax [--] ARCHIVE [DIRECTORY] [PATTERN...]\n"
    "       gorax -l [--] ARCHIVE [PATTERN...]\n"
    "       gorax -t [--] ARCHIVE [PATTERN...]\n"
    "       gorax --version\n"
    "  Unpacks the stored, shrunk and reduced members of a .PAK (ZIP) archive into\n"
    "  DIRECTORY (default: the current one). ARCHIVE gets .PAK when it has no dot;\n"
    "  an argument naming a directory is the target, any other is a member\n"
    "  pattern in the DOS manner (* and ?, default *.*, at most 20).\n"
    "  -l          list the members: size, packed size, method, date and time,\n"
    "              CRC-32 and name, one line each, and a total line\n"
    "  -t          test the members: decode each and check its CRC and size,\n"
    "              writing nothing; one line each (OK or BAD and why), and a total\n"
    "  --          end of the options (for an archive whose name starts with -)\n"
    "  -h, --help  this text\n"
    "  --version   the program's name and version\n"
    "  Extraction is silent when all goes well; messages go to standard error, the\n"
    "  listing and the test lines to standard output. Exit code 0 when every\n"
    "  selected member came out whole with a good CRC (or was listed), 1 when one\n"
    "  did not, the run ended early or no member matched the patterns, 2 for a\n"
    "  command line it cannot use. See gorax(1).\n";

enum class Mode { Extract, List, Test };
Mode runMode = Mode::Extract;

// The exit code the run earns, with the word a Linux user needs for it. A
// test that ended early still names the member it ended in, and its total.
uint8_t FilterExitCode(uint8_t exitCode) {
    if (runMode == Mode::Test) FinishTestEarly();
    uint8_t code = NativeExitCode(runOutcome, exitCode);
    if (exitCode != 0) return code;  // a failed read of the archive: its error number
    if (code == NativeExitUsage) {
        fputs(UsageText, stderr);
    } else if (!runOutcome.runFailed && runOutcome.membersFailed == 0 && NoMemberMatched(runOutcome)) {
        fputs("gorax: no member matches the patterns given\n", stderr);
    }
    return code;
}

int UsageError(const char* problem, const char* word) {
    fprintf(stderr, "gorax: %s%s\n", problem, word);
    fputs(UsageText, stderr);
    return NativeExitUsage;
}

// Lists or tests: the extractor's own start, with every word after the
// archive a pattern (nothing is written, so there is no target). Without a
// pattern every member is taken: "*.*", extraction's default, passes over
// names with a backslash, and a listing that hid them would mislead.
void ReadArchive(Mode mode) {
    ConsoleOpen();
    ParseCommandLine("", true);
    if (!runOutcome.patternsGiven) extractorOptions.patternCount = 0;
    AllocateIOBuffers();
    if (mode == Mode::List)
        ListArchive();
    else
        TestArchive();
}

}  // namespace

int main(int argc, char** argv) {
    // The options stand before the archive; the first word that is not one
    // (or the word after "--") is the archive.
    Mode mode = Mode::Extract;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != 0; ++first) {
        const char* option = argv[first];
        if (strcmp(option, "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
            fputs(UsageText, stdout);
            return 0;
        }
        if (strcmp(option, "--version") == 0) {
            puts("gorax " TAVERO_VERSION);
            return 0;
        }
        Mode chosen = strcmp(option, "-l") == 0 ? Mode::List : strcmp(option, "-t") == 0 ? Mode::Test : Mode::Extract;
        if (chosen == Mode::Extract) return UsageError("unknown option ", option);
        if (mode != Mode::Extract && mode != chosen) return UsageError("-l and -t do not go together", "");
        mode = chosen;
    }
    // The extractor takes the words after the options as its arguments.
    HostSetArguments(argc - first + 1, argv + first - 1);
    runMode = mode;
    SetExitCodeFilter(FilterExitCode);
    if (mode == Mode::Extract)
        ProgramMain();
    else
        ReadArchive(mode);
    ExitProgram(0);
}
