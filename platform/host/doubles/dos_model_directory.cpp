// The DOS model's directories, for the host tests of the DOS code: searches
// with DOS wildcards and attributes, drive C as every drive there is, the
// current directory in DOS's form, changing and making directories, and true
// names, all over the host's folders with names found without regard to case
// (dos_model_paths.h).
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/dos_date_time.h"
#include "platform/directory.h"
#include "platform/host/doubles/dos_model_paths.h"
#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"

std::vector<HostSearch> hostSearches;

namespace {

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// "*.*" is every name in DOS; otherwise "*" and "?" as the host knows them,
// without regard to case.
bool WildcardMatches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// Fills the record for `name` in `directory`; false when the entry is not to
// be shown (a directory without the directory attribute asked for).
bool Describe(const std::string& directory, const std::string& name, uint8_t attributes, FindResult& result) {
    std::string path = directory == "/" ? "/" + name : directory + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    bool isDirectory = S_ISDIR(info.st_mode);
    if (isDirectory && !(attributes & AttributeDirectory)) return false;
    result.attributes = isDirectory ? AttributeDirectory : AttributeArchive;
    if (!isDirectory && !(info.st_mode & S_IWUSR)) result.attributes |= AttributeReadOnly;
    DosDateTime stamp = DosDateTimeFromUnix(info.st_mtime);
    result.date = stamp.date;
    result.time = stamp.time;
    result.size = static_cast<uint32_t>(info.st_size);
    strncpy(result.name, name.c_str(), sizeof result.name - 1);
    result.name[sizeof result.name - 1] = 0;
    return true;
}

uint16_t HandOutNext(uint32_t id, FindResult& result) {
    if (id >= hostSearches.size()) return DosErrorNoMoreFiles;
    HostSearch& search = hostSearches[id];
    while (!search.names.empty()) {
        std::string name = search.names.front();
        search.names.erase(search.names.begin());
        if (Describe(search.directory, name, search.attributes, result)) return 0;
    }
    return DosErrorNoMoreFiles;
}

}  // namespace

uint16_t FindFirst(const char* pattern, uint8_t attributes, FindResult& result) {
    memset(&result, 0, sizeof result);
    if (uint16_t error = HostCriticalErrorFor(HostCallFind, pattern)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallFind)) return fault;
    std::string dosDirectory, namePattern;
    SplitDosPath(pattern, dosDirectory, namePattern);
    std::string directory = HostPathFromDos(dosDirectory.empty() ? "." : dosDirectory.c_str());
    if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 3;
    if (namePattern.empty()) return 2;

    HostSearch search;
    search.directory = directory;
    search.attributes = attributes;
    if (!HasWildcard(namePattern)) {
        std::string host = HostPathFromDos(pattern);
        size_t slash = host.find_last_of('/');
        search.names.push_back(slash == std::string::npos ? host : host.substr(slash + 1));
    } else {
        // Directory order on the host is arbitrary; sorted names make the
        // "first entry found" the same on every run.
        DIR* listing = opendir(directory.c_str());
        if (!listing) return 3;
        while (dirent* entry = readdir(listing))
            if (WildcardMatches(namePattern, entry->d_name)) search.names.push_back(entry->d_name);
        closedir(listing);
        std::sort(search.names.begin(), search.names.end());
    }
    uint32_t id = static_cast<uint32_t>(hostSearches.size());
    hostSearches.push_back(search);
    memcpy(result.reserved, &id, sizeof id);
    uint16_t error = HandOutNext(id, result);
    return error == DosErrorNoMoreFiles ? 2 : error;
}

uint16_t FindNext(FindResult& result) {
    if (uint16_t fault = HostInjectedFault(HostCallFind)) return fault;
    uint32_t id;
    memcpy(&id, result.reserved, sizeof id);
    return HandOutNext(id, result);
}

uint8_t GetCurrentDrive() { return 2; }  // every host path lives on drive C

uint16_t SelectDrive(uint8_t drive) {
    if (HostInjectedFault(HostCallSelectDrive)) return 15;  // the drive did not become current
    return drive == 2 ? 0 : 15;
}

uint16_t GetCurrentDirectory(uint8_t drive, char* path) {
    if (HostDriveNotReady(drive)) return 15;  // invalid drive, after the critical error
    if (uint16_t fault = HostInjectedFault(HostCallCurrentDirectory)) return fault;
    std::string current;
    if (!HostCurrentDirectoryOverride(current)) {
        char buffer[4096];
        if (!getcwd(buffer, sizeof buffer)) return 15;
        current = buffer + 1;  // without the leading "/"
        std::replace(current.begin(), current.end(), '/', '\\');
    }
    // DOS keeps at most 63 characters of it.
    strncpy(path, current.c_str(), 63);
    path[63] = 0;
    return 0;
}

uint16_t ChangeDirectory(const char* path) {
    if (uint16_t error = HostCriticalErrorFor(HostCallChangeDirectory, path)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallChangeDirectory)) return fault;
    std::string host = HostPathFromDos(path);
    return chdir(host.c_str()) == 0 ? 0 : 3;
}

uint16_t MakeDirectory(const char* path) {
    if (uint16_t error = HostCriticalErrorFor(HostCallMakeDirectory, path)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallMakeDirectory)) return fault;
    std::string host = HostPathFromDos(path);
    return mkdir(host.c_str(), 0777) == 0 ? 0 : 5;
}

namespace {
FarPointer transferArea = nullptr;
}

FarPointer GetDiskTransferArea() { return transferArea; }
void SetDiskTransferArea(FarPointer area) { transferArea = area; }

namespace {

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The directory with its symbolic links followed, as a file in it would be
// reached. Levels that are not there yet (a member's directory the archive
// does not make) are taken as written: nothing lies behind them, and
// creating the file there fails and says so. False for anything the host
// cannot resolve: a path past its limit, a link that leads nowhere, a loop.
bool ResolveDirectory(const std::string& directory, std::string& resolved) {
    std::string existing = directory, missing;
    char buffer[PATH_MAX];
    while (!realpath(existing.c_str(), buffer)) {
        if (errno != ENOENT && errno != ENOTDIR) return false;
        struct stat info;
        if (lstat(existing.c_str(), &info) == 0) return false;  // there, yet it leads nowhere
        if (errno != ENOENT && errno != ENOTDIR) return false;
        size_t slash = existing.find_last_of('/');
        std::string name = slash == std::string::npos ? existing : existing.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return false;
        missing = "/" + name + missing;
        existing = ParentOf(existing);
    }
    resolved = buffer;
    if (resolved == "/" && !missing.empty()) resolved.clear();
    resolved += missing;
    return true;
}

}  // namespace

// The host has no canonicaliser of DOS names; the directory part is
// resolved by the host (symbolic links followed, as the file would be
// reached), the last component kept as it is (a link there is replaced,
// not followed), and the result given the DOS form "C:\DIR\NAME". A path
// that ends in a separator names a directory, which the host reaches
// through a link of that name too: it is resolved whole, as the target
// directory is. A result longer than TrueNameSize is an error.
uint16_t GetTrueName(const char* path, char* trueName) {
    if (uint16_t fault = HostInjectedFault(HostCallTrueName)) return fault;
    std::string host = HostPathFromDos(path);
    bool namesDirectory = host.size() > 1 && host.back() == '/';
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    std::string directory = host, last;
    size_t slash = host.find_last_of('/');
    std::string tail = slash == std::string::npos ? host : host.substr(slash + 1);
    if (!namesDirectory && tail != "." && tail != "..") {
        directory = ParentOf(host);
        last = tail;
    }
    std::string resolved;
    if (!ResolveDirectory(directory, resolved)) return 3;
    std::string result = "C:" + resolved;
    if (!last.empty()) {
        if (result.back() != '/') result += '/';
        result += last;
    }
    std::replace(result.begin(), result.end(), '/', '\\');
    if (result.size() >= TrueNameSize) return 3;
    memcpy(trueName, result.c_str(), result.size() + 1);
    return 0;
}
