// The native gorax: the extractor's member loop and decoders as a Linux
// command. Its options and patterns are a Linux tool's (native_options.h,
// shell_patterns.h), its files are written beneath the target by the
// kernel (native_member_file.h), its messages go to standard error as
// "gorax: NAME: what went wrong" (native_report.h), and its exit code is 0
// when every selected member came out whole with a good CRC, 1 when one did
// not, the run ended early, the archive is cut short or a pattern matched
// nothing, and 2 for a command line it cannot use. -l lists the members and
// -t tests them, on standard output.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "common/shown_name.h"
#include "extractor/archive_input.h"
#include "extractor/extract_member.h"
#include "extractor/extractor_options.h"
#include "extractor/host/extract_workers.h"
#include "extractor/host/list_archive.h"
#include "extractor/host/member_positions.h"
#include "extractor/host/native_member_file.h"
#include "extractor/host/native_options.h"
#include "extractor/host/native_report.h"
#include "extractor/host/shell_patterns.h"
#include "extractor/host/test_archive.h"
#include "extractor/host/unix_modes.h"
#include "extractor/run_outcome.h"
#include "platform/process.h"

namespace {

const char UsageText[] =
    "usage: gorax [-C] [-d DIRECTORY] [--] ARCHIVE [PATTERN...]\n"
    "       gorax [-C] [--] ARCHIVE DIRECTORY/ [PATTERN...]\n"
    "       gorax -l [-C] [--] ARCHIVE [PATTERN...]\n"
    "       gorax -t [-C] [--] ARCHIVE [PATTERN...]\n"
    "       gorax --version\n"
    "  Unpacks the stored, shrunk and reduced members of a .PAK (ZIP) archive into\n"
    "  DIRECTORY (default: the current one), making it and the members' directories\n"
    "  where they are missing. ARCHIVE is tried as given, then with .PAK and .pak\n"
    "  when its name has no dot. PATTERNs are shell patterns over the whole member\n"
    "  name (* also crosses /), with case; without one every member is taken.\n"
    "  -d DIRECTORY  the target; every word after the archive is then a pattern\n"
    "                (else a word after it that ends in / or names a directory,\n"
    "                and holds no wildcard, is the target)\n"
    "  -C            patterns match without regard to case\n"
    "  -l            list the members: size, packed size, method, date and time,\n"
    "                CRC-32 and name, one line each, and a total line\n"
    "  -t            test the members: decode each and check its CRC and size,\n"
    "                writing nothing; one line each (OK or BAD and why), and a total\n"
    "  --            end of the options (for an archive whose name starts with -)\n"
    "  -h, --help    this text\n"
    "  --version     the program's name and version\n"
    "  A file is written under a name of its own and takes the member's name only\n"
    "  when it came out whole with a good CRC; no link below the target is ever\n"
    "  followed. Extraction is silent when all goes well; messages go to standard\n"
    "  error, the listing and the test lines to standard output. Exit code 0 when\n"
    "  every selected member came out whole with a good CRC (or was listed), 1 when\n"
    "  one did not, the run ended early, the archive is cut short or a pattern\n"
    "  matched nothing, 2 for a command line it cannot use. See gorax(1).\n";

bool runCompleted;  // the member loop went to the end of the list

uint8_t FilterExitCode(uint8_t exitCode) {
    DiscardMemberFile();
    EndWorkers();
    if (nativeOptions.mode == NativeMode::Test) FinishTestEarly();
    bool unmatched = false;
    if (runCompleted) {
        if (!ReportArchiveEnd()) runOutcome.runFailed = true;
        unmatched = ReportUnmatchedPatterns();
    }
    uint8_t code = NativeExitCode(runOutcome, exitCode);
    if (unmatched && code == NativeExitWhole) code = NativeExitFailed;
    return code;
}

int UsageError(const std::string& problem) {
    fprintf(stderr, "gorax: %s\n", problem.c_str());
    fputs(UsageText, stderr);
    return NativeExitUsage;
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The archive as given; when nothing has that name and its last component
// has no dot, the name with ".PAK", then with ".pak", where there is one.
std::string ArchivePath(const std::string& given) {
    size_t slash = given.find_last_of('/');
    bool hasDot = given.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    if (IsFile(given) || hasDot) return given;
    for (const char* extension : {".PAK", ".pak"})
        if (IsFile(given + extension)) return given + extension;
    return given;
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    switch (ParseNativeOptions(argc, argv, problem)) {
    case OptionsVerdict::Help:
        fputs(UsageText, stdout);
        return NativeExitWhole;
    case OptionsVerdict::Version:
        puts("gorax " TAVERO_VERSION);
        return NativeExitWhole;
    case OptionsVerdict::Unusable:
        return UsageError(problem);
    case OptionsVerdict::Run:
        break;
    }
    std::string archive = ArchivePath(nativeOptions.archive);
    ClearPath(extractorOptions.archiveName);
    if (!AppendToPath(extractorOptions.archiveName, archive.data(), static_cast<uint16_t>(archive.size() < 0xFFFF ? archive.size() : 0xFFFF)))
        return UsageError(ShownName(archive) + ": longer than a path can be");

    SetExitCodeFilter(FilterExitCode);
    AllocateIOBuffers();
    switch (nativeOptions.mode) {
    case NativeMode::Extract:
        ReadUnixModes();
        ExtractArchive();
        runCompleted = true;
        break;
    case NativeMode::List:
        ListArchive();
        runCompleted = true;
        break;
    case NativeMode::Test:
        TestArchive();
        runCompleted = true;
        break;
    }
    ExitProgram(0);
}
