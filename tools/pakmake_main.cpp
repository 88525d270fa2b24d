// pakmake [-m METHOD] [-1 ... -9] [-q] [--dos] [--threads N] ARCHIVE FILE|DIRECTORY...
//
// Writes a ".PAK" archive of the given files, each under the name given on
// the command line (without a leading "/" or "./"), and of the given
// directories' trees, under names relative to each directory
// (tools/input_files.h). Without -m each member is the smaller of stored
// and shrunk, which every reader of the old methods takes; METHOD is store,
// shrink, reduce1 to reduce4, or best: the smallest of all. The level sets
// how hard the encoders try. Every name is judged before any file is read:
// what the extractor would refuse is refused, and names DOS cannot hold as
// they stand (tools/dos_names.h) are summed up in a warning, or with --dos
// refused one by one. The members are compressed on every core and written
// in their order as they are done (tools/member_workers.h). One line per
// member on standard output; warnings and errors on standard error (-q:
// errors only), exit code 1 (2 for a wrong command line or a name --dos
// refuses), and no archive left behind.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/shown_name.h"
#include "tools/archive_writer.h"
#include "tools/dos_names.h"
#include "tools/input_files.h"
#include "tools/member_workers.h"
#include "tools/pak_member.h"

namespace {

const char UsageText[] =
    "usage: pakmake [-m METHOD] [-1 ... -9] [-q] [--dos] [--threads N] ARCHIVE FILE|DIRECTORY...\n"
    "  Writes a .PAK archive of the FILEs, under the names given, and of each\n"
    "  DIRECTORY's whole tree, under names relative to it (\"/\" between them).\n"
    "Options:\n"
    "  -m METHOD   compress every member with METHOD (default: for each file the\n"
    "              smaller of stored and shrunk, which every unzip reads)\n"
    "  -1 ... -9   how hard to try: -1 the fastest, -9 the smallest (default -6)\n"
    "  -q          quiet: errors only\n"
    "  --dos       refuse names DOS cannot hold as they stand (else: one warning\n"
    "              line sums them up), and record every member as made on DOS\n"
    "  --threads N compress on N threads (default: every core)\n"
    "  -h, --help  show this text\n"
    "  --version   show the program's name and version\n"
    "  --          end of the options (for an ARCHIVE or FILE starting with -)\n"
    "Methods:\n"
    "  store       the bytes as they are\n"
    "  shrink      LZW codes of 9 to 13 bits\n"
    "  reduce1     copies of up to 385 bytes from up to 512 back, follower sets\n"
    "  reduce2     copies of up to 321 bytes from up to 1024 back, follower sets\n"
    "  reduce3     copies of up to 289 bytes from up to 2048 back, follower sets\n"
    "  reduce4     copies of up to 273 bytes from up to 4096 back, follower sets\n"
    "  best        the smallest of these for each file, stored when nothing is smaller\n";

enum : int { ExitFailed = 1, ExitUsage = 2 };

// How many names a summing-up warning shows.
constexpr size_t NamesShown = 3;

struct Settings {
    PackSettings pack;
    bool quiet = false;
    bool dosOnly = false;
};

int Usage(const std::string& problem) {
    fprintf(stderr, "pakmake: %s\n", problem.c_str());
    fputs(UsageText, stderr);
    return ExitUsage;
}

// Every name by the member-name rule; false after the first refusal.
bool NamesAllowed(const std::vector<InputFile>& inputs) {
    for (const InputFile& input : inputs) {
        if (const char* problem = MemberNameProblem(input.name)) {
            fprintf(stderr, "pakmake: %s: %s\n", ShownName(input.name).c_str(), problem);
            return false;
        }
    }
    return true;
}

void DosNameLine(const char* lead, const std::string& name, const std::string& why) {
    fprintf(stderr, "pakmake: %s%s: DOS cannot hold this name as it stands: %s\n", lead, ShownName(name).c_str(),
            why.c_str());
}

// The names DOS cannot hold. With --dos each is refused on a line of its
// own. Otherwise two names that become one file on DOS are warned of one
// by one, since one of the two would be lost there; the others, often
// thousands in a Unix tree, are summed up in one line with the first few
// names (a single one keeps its line). Answers how many there were.
size_t JudgeDosNames(const std::vector<InputFile>& inputs, const Settings& settings) {
    std::vector<std::string> names;
    for (const InputFile& input : inputs) names.push_back(input.name);
    std::vector<DosNameProblem> problems = DosNameProblems(names);
    size_t count = 0;
    std::vector<size_t> summed;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (problems[i].why.empty()) continue;
        ++count;
        if (settings.dosOnly) {
            DosNameLine("", inputs[i].name, problems[i].why);
        } else if (problems[i].clash) {
            if (!settings.quiet) DosNameLine("warning: ", inputs[i].name, problems[i].why);
        } else {
            summed.push_back(i);
        }
    }
    if (settings.quiet || summed.empty()) return count;
    if (summed.size() == 1) {
        DosNameLine("warning: ", inputs[summed[0]].name, problems[summed[0]].why);
        return count;
    }
    std::string shown;
    for (size_t k = 0; k < summed.size() && k < NamesShown; ++k) {
        shown += (k == 0 ? "" : ", ") + ShownName(inputs[summed[k]].name);
    }
    if (summed.size() > NamesShown) shown += ", ...";
    fprintf(stderr, "pakmake: warning: DOS cannot hold %zu names as they stand (--dos lists them): %s\n",
            summed.size(), shown.c_str());
    return count;
}

// Parses the options before ARCHIVE; answers the exit code when the run
// ends there (0 after --help), else -1 with `arg` at ARCHIVE.
int ParseOptions(int argc, char** argv, int& arg, Settings& settings) {
    while (arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0') {
        std::string option = argv[arg++];
        if (option == "-h" || option == "--help") {
            fputs(UsageText, stdout);
            return 0;
        }
        if (option == "--version") {
            puts("pakmake " TAVERO_VERSION);
            return 0;
        }
        if (option == "--") break;
        if (option == "--dos") {
            settings.dosOnly = true;
        } else if (option == "-q") {
            settings.quiet = true;
        } else if (option.size() == 2 && option[1] >= '1' && option[1] <= '9') {
            settings.pack.level = static_cast<uint8_t>(option[1] - '0');
        } else if (option == "--threads") {
            if (arg >= argc) return Usage("--threads needs a number");
            char* end = nullptr;
            unsigned long threads = strtoul(argv[arg], &end, 10);
            if (argv[arg][0] < '1' || argv[arg][0] > '9' || *end != '\0' || threads > 1024)
                return Usage("--threads takes a number from 1 to 1024, not " + ShownName(argv[arg]));
            settings.pack.threads = static_cast<unsigned>(threads);
            arg++;
        } else if (option == "-m") {
            if (arg >= argc) return Usage("-m needs a method");
            if (!ParseMethodChoice(argv[arg], settings.pack.choice)) return Usage("unknown method " + ShownName(argv[arg]));
            arg++;
        } else {
            return Usage("unknown option " + ShownName(option));
        }
    }
    return -1;
}

// A tree's directories stay open until their files are read: let the run
// have as many descriptors as the system allows it.
void AllowEveryDescriptor() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    int arg = 1;
    int ended = ParseOptions(argc, argv, arg, settings);
    if (ended >= 0) return ended;
    if (argc - arg < 2) return Usage(argc - arg == 0 ? "no archive given" : "no files given");
    std::string archivePath = argv[arg++];
    settings.pack.unixModes = !settings.dosOnly;
    AllowEveryDescriptor();

    std::vector<InputFile> inputs;
    InputOptions inputOptions;
    inputOptions.quiet = settings.quiet;
    bool strippedRoot = false;
    for (; arg < argc; ++arg) {
        std::string error;
        if (!AddInput(argv[arg], archivePath, inputOptions, inputs, strippedRoot, error)) {
            fprintf(stderr, "pakmake: %s\n", error.c_str());
            return ExitFailed;
        }
    }
    if (inputs.empty()) {
        fputs("pakmake: nothing to archive: the directories given hold no files\n", stderr);
        return ExitFailed;
    }
    if (strippedRoot && !settings.quiet) fputs("pakmake: warning: removing leading \"/\" from member names\n", stderr);
    // Every name is judged before any file is read.
    if (!NamesAllowed(inputs)) return ExitFailed;
    if (inputs.size() > 0xFFFF) {
        fprintf(stderr, "pakmake: %s: too many members (%zu; at most 65535)\n", ShownName(archivePath).c_str(),
                inputs.size());
        return ExitFailed;
    }
    size_t dosProblems = JudgeDosNames(inputs, settings);
    if (settings.dosOnly && dosProblems > 0) {
        fprintf(stderr, "pakmake: --dos: %zu name%s DOS cannot hold; nothing written\n", dosProblems,
                dosProblems == 1 ? "" : "s");
        return ExitUsage;
    }

    struct stat existing;
    bool replacing = stat(archivePath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    ArchiveFile archive;
    std::string error;
    if (!OpenArchive(archive, archivePath, error)) {
        fprintf(stderr, "pakmake: %s\n", ShownName(error).c_str());
        return ExitFailed;
    }
    if (replacing && !settings.quiet) printf("replacing %s\n", ShownName(archivePath).c_str());
    auto write = [&](const PakMember& m, std::string& problem) {
        if (!AddMember(archive, m, problem)) return false;
        if (!settings.quiet)
            printf("  %-8s %10u -> %10zu  %s\n", MethodName(m.method), m.uncompressedSize, m.data.size(),
                   ShownName(m.name).c_str());
        return true;
    };
    if (!PackMembers(inputs, settings.pack, write, error) || !FinishArchive(archive, error)) {
        AbandonArchive(archive);
        fprintf(stderr, "pakmake: %s\n", ShownName(error).c_str());
        return ExitFailed;
    }
    return 0;
}
