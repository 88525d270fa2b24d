// pakmake [-m METHOD] ARCHIVE FILE...
//
// Writes a ".PAK" archive of the given files, each under the name given on
// the command line. METHOD is store, shrink, reduce1 to reduce4, or best
// (the default): the smallest result for each file, stored when nothing is
// smaller. One line per member on standard output; errors on standard
// error, exit code 1 (2 for a wrong command line), and no archive left
// behind.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "common/dos_date_time.h"
#include "tools/pak_member.h"

namespace {

const char UsageText[] =
    "usage: pakmake [-m METHOD] ARCHIVE FILE...\n"
    "  METHOD: store, shrink, reduce1, reduce2, reduce3, reduce4, best (default)\n";

int Usage(const char* problem) {
    if (problem) fprintf(stderr, "pakmake: %s\n", problem);
    fputs(UsageText, stderr);
    return 2;
}

bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes, DosDateTime& stamp, std::string& error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = path + ": is a directory (give the files inside it)";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFu) {
        error = path + ": too large for an archive member (at most 4 GiB - 1)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    stamp = DosDateTimeFromUnix(info.st_mtime);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    MethodChoice choice = MethodChoice::Best;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0') {
        std::string option = argv[arg++];
        if (option == "-h" || option == "--help") {
            fputs(UsageText, stdout);
            return 0;
        }
        if (option == "--") break;
        if (option != "-m") return Usage(("unknown option " + option).c_str());
        if (arg >= argc) return Usage("-m needs a method");
        if (!ParseMethodChoice(argv[arg], choice)) {
            return Usage((std::string("unknown method ") + argv[arg]).c_str());
        }
        arg++;
    }
    if (argc - arg < 2) return Usage(argc - arg == 0 ? "no archive given" : "no files given");
    std::string archivePath = argv[arg++];

    // Every name is checked before any work is done.
    for (int i = arg; i < argc; ++i) {
        if (const char* problem = MemberNameProblem(argv[i])) {
            fprintf(stderr, "pakmake: %s: %s\n", argv[i], problem);
            return 1;
        }
    }
    std::vector<PakMember> members;
    for (int i = arg; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        DosDateTime stamp;
        std::string error;
        if (!ReadInput(argv[i], bytes, stamp, error)) {
            fprintf(stderr, "pakmake: %s\n", error.c_str());
            return 1;
        }
        members.push_back(MakePakMember(argv[i], bytes, choice, stamp));
        const PakMember& m = members.back();
        printf("  %-8s %10u -> %10zu  %s\n", MethodName(m.method), m.uncompressedSize, m.data.size(),
               m.name.c_str());
    }
    std::string error;
    if (!WritePakArchive(archivePath, members, error)) {
        fprintf(stderr, "pakmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
