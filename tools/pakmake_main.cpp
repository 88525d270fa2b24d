// pakmake [-m METHOD] [--dos] ARCHIVE FILE|DIRECTORY...
//
// Writes a ".PAK" archive of the given files, each under the name given on
// the command line, and of the given directories' trees, under names
// relative to each directory (tools/input_files.h). METHOD is store, shrink,
// reduce1 to reduce4, or best (the default): the smallest result for each
// file, stored when nothing is smaller. Every name is judged before any
// file is read: what the extractor would refuse is refused, and a name DOS
// cannot hold as it stands (tools/dos_names.h) gets a warning line, or with
// --dos is refused. One line per member on standard output; warnings and
// errors on standard error, exit code 1 (2 for a wrong command line or a
// name --dos refuses), and no archive left behind.
#include <stdio.h>

#include <string>
#include <vector>

#include "common/dos_date_time.h"
#include "common/shown_name.h"
#include "tools/archive_writer.h"
#include "tools/dos_names.h"
#include "tools/input_files.h"
#include "tools/pak_member.h"

namespace {

const char UsageText[] =
    "usage: pakmake [-m METHOD] [--dos] ARCHIVE FILE|DIRECTORY...\n"
    "  Writes a .PAK archive of the FILEs, under the names given, and of each\n"
    "  DIRECTORY's whole tree, under names relative to it (\"/\" between them).\n"
    "Options:\n"
    "  -m METHOD   compress every member with METHOD (default: best)\n"
    "  --dos       refuse names DOS cannot hold as they stand (else: a warning each)\n"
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

// One line for each name DOS cannot hold: a warning, or with --dos a
// refusal. Answers how many there were.
size_t JudgeDosNames(const std::vector<InputFile>& inputs, bool refuse) {
    std::vector<std::string> names;
    for (const InputFile& input : inputs) names.push_back(input.name);
    std::vector<std::string> problems = DosNameProblems(names);
    size_t count = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (problems[i].empty()) continue;
        ++count;
        fprintf(stderr, "pakmake: %s%s: DOS cannot hold this name as it stands: %s\n", refuse ? "" : "warning: ",
                ShownName(inputs[i].name).c_str(), problems[i].c_str());
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    MethodChoice choice = MethodChoice::Best;
    bool dosOnly = false;
    int arg = 1;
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
            dosOnly = true;
            continue;
        }
        if (option != "-m") return Usage("unknown option " + ShownName(option));
        if (arg >= argc) return Usage("-m needs a method");
        if (!ParseMethodChoice(argv[arg], choice)) return Usage("unknown method " + ShownName(argv[arg]));
        arg++;
    }
    if (argc - arg < 2) return Usage(argc - arg == 0 ? "no archive given" : "no files given");
    std::string archivePath = argv[arg++];

    std::vector<InputFile> inputs;
    for (; arg < argc; ++arg) {
        std::string error;
        if (!AddInput(argv[arg], archivePath, inputs, error)) {
            fprintf(stderr, "pakmake: %s\n", error.c_str());
            return ExitFailed;
        }
    }
    if (inputs.empty()) {
        fputs("pakmake: nothing to archive: the directories given hold no files\n", stderr);
        return ExitFailed;
    }
    // Every name is judged before any file is read.
    if (!NamesAllowed(inputs)) return ExitFailed;
    size_t dosProblems = JudgeDosNames(inputs, dosOnly);
    if (dosOnly && dosProblems > 0) {
        fprintf(stderr, "pakmake: --dos: %zu name%s DOS cannot hold; nothing written\n", dosProblems,
                dosProblems == 1 ? "" : "s");
        return ExitUsage;
    }

    std::vector<PakMember> members;
    for (const InputFile& input : inputs) {
        std::vector<uint8_t> bytes;
        DosDateTime stamp;
        std::string error;
        if (!ReadInputFile(input, bytes, stamp, error)) {
            fprintf(stderr, "pakmake: %s\n", error.c_str());
            return ExitFailed;
        }
        members.push_back(MakePakMember(input.name, bytes, choice, stamp));
        const PakMember& m = members.back();
        printf("  %-8s %10u -> %10zu  %s\n", MethodName(m.method), m.uncompressedSize, m.data.size(),
               ShownName(m.name).c_str());
    }
    std::string error;
    if (!WritePakArchive(archivePath, members, error)) {
        fprintf(stderr, "pakmake: %s\n", ShownName(error).c_str());
        return ExitFailed;
    }
    return 0;
}
