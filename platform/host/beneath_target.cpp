#include "platform/host/beneath_target.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_handles.h"
#include "platform/host/host_seams.h"

namespace {

// Whether openat2 may be asked; a kernel without it (before 5.6) answers
// ENOSYS, a sandbox that filters it ENOSYS or EPERM, once, and the walk goes
// by openat from then on, which is as safe, one level at a time.
bool openat2Missing = false;

const uint64_t NoLinksBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

bool UseOpenat2() { return !openat2Missing && !HostBeneathByLevels(); }

// openat2 for a directory below `directory`; -1 with errno, ENOSYS where
// the kernel does not have it.
int OpenDirectoryByOpenat2(int directory, const char* path) {
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = NoLinksBeneath;
    // EAGAIN: the kernel saw a rename race on the way and asks again; a few
    // times, so that another process renaming without end cannot hold the
    // run here.
    long descriptor;
    int tries = 0;
    do {
        descriptor = syscall(SYS_openat2, directory, path, &how, sizeof how);
    } while (descriptor < 0 && (errno == EINTR || (errno == EAGAIN && ++tries < 16)));
    if (descriptor < 0 && (errno == ENOSYS || errno == EPERM)) openat2Missing = true;
    return static_cast<int>(descriptor);
}

// One level: the directory `level` right in `directory`, never through a
// link. A link there fails with ELOOP, whatever the call's own error for it.
int OpenLevel(int directory, const char* level) {
    int descriptor = -1;
    if (UseOpenat2()) descriptor = OpenDirectoryByOpenat2(directory, level);
    if (!UseOpenat2()) {
        do {
            descriptor = openat(directory, level, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (descriptor < 0 && errno == EINTR);
    }
    if (descriptor < 0 && errno != ENOENT) {
        int error = errno;
        struct stat info;
        if (fstatat(directory, level, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) error = ELOOP;
        errno = error;
    }
    return descriptor;
}

// A level of the target's own path, made when it is missing; one that is
// there (a directory, a link to one) is left as it is.
int MakeLevel(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return 0;
    int error = errno;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : error;
}

bool IsPlainLevel(const std::string& level) { return !level.empty() && level != "." && level != ".."; }

bool AllPlainLevels(const std::string& path) {
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        if (!IsPlainLevel(path.substr(start, end == std::string::npos ? std::string::npos : end - start))) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

int OpenTargetDirectory(const char* path, bool make, int& directory) {
    directory = -1;
    std::string whole(path);
    if (whole.empty()) return ENOENT;
    if (make) {
        // Each level in turn from the top, as the user wrote it; one that is
        // there already is fine, whatever it is: the open below judges.
        for (size_t slash = whole.find('/', 1); slash != std::string::npos; slash = whole.find('/', slash + 1))
            if (int error = MakeLevel(whole.substr(0, slash))) return error;
        if (int error = MakeLevel(whole)) return error;
    }
    directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return directory < 0 ? errno : 0;
}

void CloseDirectory(int directory) {
    if (directory >= 0) close(directory);
}

namespace {

// The walk below `directory`, level by level, making what is missing when
// `make` says so; `madeFrom` as OpenDirectoryBeneath's.
int WalkBeneath(int directory, const std::string& whole, bool make, BeneathFailure& failure, uint16_t* madeFrom) {
    int current = fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (current < 0) {
        failure.error = errno;
        return -1;
    }
    size_t start = 0;
    while (start < whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        std::string level = whole.substr(start, end - start);
        failure.levelLength = static_cast<uint16_t>(end);
        if (!IsPlainLevel(level)) {
            close(current);
            failure.error = EINVAL;
            return -1;
        }
        int next = OpenLevel(current, level.c_str());
        if (next < 0 && errno == ENOENT && make) {
            // Made on the same descriptor; should another process put
            // something else there meanwhile, the open after it judges that.
            if (madeFrom && *madeFrom == 0) *madeFrom = static_cast<uint16_t>(end);
            if (mkdirat(current, level.c_str(), 0777) != 0 && errno != EEXIST) {
                failure.error = errno;
                close(current);
                return -1;
            }
            next = OpenLevel(current, level.c_str());
        }
        if (next < 0) {
            failure.error = errno;
            close(current);
            return -1;
        }
        close(current);
        current = next;
        start = end + 1;
    }
    return current;
}

}  // namespace

int OpenDirectoryBeneath(int directory, const char* path, uint16_t length, BeneathFailure& failure,
                         uint16_t* madeFrom) {
    failure = BeneathFailure{0, 0};
    std::string whole(path, length);
    // The whole path in one call, when every level is there already.
    if (length > 0 && UseOpenat2() && AllPlainLevels(whole)) {
        int descriptor = OpenDirectoryByOpenat2(directory, whole.c_str());
        if (descriptor >= 0) return descriptor;
    }
    // Level by level, making what is missing; this also finds the level
    // that fails, for the message.
    return WalkBeneath(directory, whole, true, failure, madeFrom);
}

int RemoveDirectoryBeneath(int directory, const char* path, uint16_t length) {
    std::string whole(path, length);
    size_t slash = whole.find_last_of('/');
    std::string above = slash == std::string::npos ? "" : whole.substr(0, slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (!IsPlainLevel(name)) return EINVAL;
    BeneathFailure failure{0, 0};
    int parent = WalkBeneath(directory, above, false, failure, nullptr);
    if (parent < 0) return failure.error;
    int error = unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
    close(parent);
    return error;
}

namespace {

uint64_t temporaryStart = 0;
uint64_t temporaryCount = 0;

}  // namespace

void ForgetTemporaryNames() {
    temporaryStart = 0;
    temporaryCount = 0;
}

// The names are a random start, taken once, and a count: nobody can guess
// them ahead, and O_EXCL keeps whatever is there already, guessed or not.
int CreateTemporaryFile(int directory, uint16_t mode, FileHandle& handle, char* name) {
    static const char Digits[] = "0123456789abcdef";
    uint64_t& start = temporaryStart;
    uint64_t& count = temporaryCount;
    if (start == 0 && getrandom(&start, sizeof start, 0) != sizeof start)
        start = static_cast<uint64_t>(getpid()) << 32 | static_cast<uint64_t>(time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t value = start + count++ * 0x9E3779B97F4A7C15u;  // a different name each time, all 2^64 of them
        char* out = name;
        for (const char* prefix = ".gorax-"; *prefix;) *out++ = *prefix++;
        for (int shift = 60; shift >= 0; shift -= 4) *out++ = Digits[(value >> shift) & 0x0F];
        *out = 0;
        int descriptor;
        do {
            descriptor = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor >= 0) {
            handle = HostNewHandle(descriptor, name);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int RenameBeneath(int directory, const char* from, const char* to) {
    return renameat(directory, from, directory, to) == 0 ? 0 : errno;
}

int RemoveBeneath(int directory, const char* name) { return unlinkat(directory, name, 0) == 0 ? 0 : errno; }

bool IdentityOfHandle(FileHandle handle, FileIdentity& identity) {
    struct stat info;
    int descriptor = HostDescriptorOf(handle);
    if (descriptor < 0 || fstat(descriptor, &info) != 0) return false;
    identity = FileIdentity{info.st_dev, info.st_ino};
    return true;
}

bool IdentityBeneath(int directory, const char* name, FileIdentity& identity) {
    struct stat info;
    if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    identity = FileIdentity{info.st_dev, info.st_ino};
    return true;
}
