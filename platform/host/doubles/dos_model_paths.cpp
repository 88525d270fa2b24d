#include "platform/host/doubles/dos_model_paths.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `component` without regard to
// case; the component itself when there is none (a name yet to be created).
std::string MatchComponent(const std::string& directory, const std::string& component) {
    std::string exact = directory == "/" ? "/" + component : directory + "/" + component;
    if (component == "." || component == ".." || Exists(exact)) return component;
    DIR* listing = opendir(directory.c_str());
    if (!listing) return component;
    std::string found = component;
    while (dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path with every component as `match` gives it (separators as "/").
template <typename Match>
std::string JoinComponents(const std::string& path, Match match) {
    std::string result = !path.empty() && IsSeparator(path[0]) ? "/" : "";
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) continue;
        if (i > start) {
            std::string actual = match(result.empty() ? "." : result, path.substr(start, i - start));
            if (!result.empty() && result.back() != '/') result += '/';
            result += actual;
        }
        start = i + 1;
    }
    if (!path.empty() && IsSeparator(path.back()) && result.back() != '/') result += '/';
    return result.empty() ? "." : result;
}

}  // namespace

std::string HostPathFromDos(const char* dosPath) {
    std::string path(dosPath);
    if (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) path.erase(0, 2);
    // A path that is on disk exactly as written has every component so:
    // one look instead of one for each component. Written with "/" alone and
    // no empty component, it is already in the joined form.
    bool joined = !path.empty() && path.find('\\') == std::string::npos && path.find("//") == std::string::npos;
    std::string asWritten =
        joined ? path : JoinComponents(path, [](const std::string&, const std::string& c) { return c; });
    if (Exists(asWritten)) return asWritten;
    return JoinComponents(path, MatchComponent);
}

void SplitDosPath(const char* dosPath, std::string& directory, std::string& lastComponent) {
    std::string path(dosPath);
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) {
        directory.clear();
        lastComponent = path;
    } else {
        directory = path.substr(0, cut + 1);
        lastComponent = path.substr(cut + 1);
    }
}

unsigned short DosErrorFromErrno(int error, const std::string& hostPath) {
    switch (error) {
    case ENOENT: {
        size_t slash = hostPath.find_last_of('/');
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
        struct stat info;
        bool parentIsDirectory = stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return parentIsDirectory ? 2 : 3;
    }
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EBADF:
        return 6;
    default:
        return 5;  // access denied: EACCES, EPERM, EISDIR, EROFS, ...
    }
}
