#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/dos_date_time.h"
#include "platform/files.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"

HostFiles hostFiles;

namespace {

FileHandle NewHandle(int descriptor, const char* dosPath) {
    FileHandle handle = 5;
    while (hostFiles.descriptors.count(handle)) ++handle;
    hostFiles.descriptors[handle] = descriptor;
    hostFiles.dosPaths[handle] = dosPath;
    return handle;
}

// A critical error that a test has the call on this handle meet.
uint16_t CriticalErrorOnHandle(HostCall call, FileHandle handle) {
    auto found = hostFiles.dosPaths.find(handle);
    return found == hostFiles.dosPaths.end() ? 0 : HostCriticalErrorFor(call, found->second);
}

int DescriptorOf(FileHandle handle) {
    auto found = hostFiles.descriptors.find(handle);
    return found == hostFiles.descriptors.end() ? -1 : found->second;
}

// Writes up to `count` bytes, as many calls as it takes; `done` is how many
// went. A full disk, a full quota or the file-size limit ends it with fewer
// bytes written, which the caller reports as a full disk, as on DOS; any
// other failure is error 5.
uint16_t WriteAll(int descriptor, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t put = write(descriptor, bytes + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            return 5;
        }
        if (put == 0) break;  // nothing taken: trying again would never end
        done += static_cast<size_t>(put);
    }
    return 0;
}

}  // namespace

uint16_t OpenFile(const char* path, uint8_t accessMode, FileHandle& handle) {
    if (uint16_t error = HostCriticalErrorFor(HostCallOpen, path)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallOpen)) return fault;
    std::string hostPath = HostPathFromDos(path);
    static const int Flags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    int access = accessMode & 0x07;
    if (access > 2) return 12;  // invalid access code
    int descriptor = open(hostPath.c_str(), Flags[access]);
    if (descriptor < 0) return DosErrorFromErrno(errno, hostPath);
    struct stat info;
    bool known = fstat(descriptor, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        close(descriptor);  // DOS does not open directories as files
        return 5;
    }
    if (known && access != 0 && !(info.st_mode & S_IWUSR)) {
        close(descriptor);  // nor a read-only file for writing, even for root
        return 5;
    }
    handle = NewHandle(descriptor, path);
    return 0;
}

uint16_t CreateFile(const char* path, uint8_t attributes, FileHandle& handle) {
    (void)attributes;
    if (uint16_t error = HostCriticalErrorFor(HostCallCreate, path)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallCreate)) return fault;
    std::string hostPath = HostPathFromDos(path);
    // A new file under the name, never through a link that appears
    // meanwhile; a pipe without a reader does not hold the open up.
    int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK;
    struct stat info;
    if (lstat(hostPath.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR))) {
            // DOS knows no links: an existing name is replaced by a new file,
            // never written through, so that whatever else shares its data (a
            // file a link points to, another hard link) is left alone.
            if (unlink(hostPath.c_str()) != 0) return DosErrorFromErrno(errno, hostPath);
        } else if (S_ISDIR(info.st_mode) || !(info.st_mode & S_IWUSR)) {
            // A read-only file (no write permission for its owner) is refused
            // as DOS refuses one with the read-only attribute, even for root.
            return 5;
        } else {
            flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK;  // a device or a pipe: the caller asks which
        }
    }
    int descriptor = open(hostPath.c_str(), flags, 0666);
    if (descriptor < 0) return DosErrorFromErrno(errno, hostPath);
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    handle = NewHandle(descriptor, path);
    return 0;
}

uint16_t CloseFile(FileHandle handle) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    uint16_t critical = CriticalErrorOnHandle(HostCallClose, handle);  // closed all the same
    hostFiles.descriptors.erase(handle);
    hostFiles.dosPaths.erase(handle);
    int closed = close(descriptor);
    if (critical) return critical;
    if (uint16_t fault = HostInjectedFault(HostCallClose)) return fault;
    return closed == 0 ? 0 : 5;
}

uint16_t ReadFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    done = 0;
    if (uint16_t error = CriticalErrorOnHandle(HostCallRead, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallRead)) return fault;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    while (done < count) {
        ssize_t got = read(descriptor, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 5;
        }
        if (got == 0) break;
        done = static_cast<uint16_t>(done + got);
    }
    return 0;
}

uint16_t WriteFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    done = 0;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    if (uint16_t error = CriticalErrorOnHandle(HostCallWrite, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallWrite)) return fault;
    uint16_t allowed = HostWriteRoom(count);
    size_t written = 0;
    uint16_t error = WriteAll(descriptor, buffer, allowed, written);
    done = static_cast<uint16_t>(written);
    if (error) return error;
    HostNoteWritten(done);
    return 0;
}

uint16_t TruncateFile(FileHandle handle) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    if (uint16_t fault = HostInjectedFault(HostCallWrite)) return fault;  // DOS cuts with a write of nothing
    off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0) return 5;
    return ftruncate(descriptor, position) == 0 ? 0 : 5;
}

uint16_t SeekFile(FileHandle handle, uint8_t origin, int32_t distance, uint32_t& newPosition) {
    if (uint16_t error = CriticalErrorOnHandle(HostCallSeek, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallSeek)) return fault;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    off_t offset;
    int whence;
    switch (origin) {
    case SeekFromStart:
        offset = static_cast<off_t>(static_cast<uint32_t>(distance));
        whence = SEEK_SET;
        break;
    case SeekFromCurrent:
        offset = distance;
        whence = SEEK_CUR;
        break;
    case SeekFromEnd:
        offset = distance;
        whence = SEEK_END;
        break;
    default:
        return 1;
    }
    off_t position = lseek(descriptor, offset, whence);
    if (position < 0) return 25;  // seek error
    newPosition = static_cast<uint32_t>(position);
    return 0;
}

uint16_t GetFileDateTime(FileHandle handle, uint16_t& date, uint16_t& time) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    struct stat info;
    if (fstat(descriptor, &info) != 0) return 5;
    DosDateTime stamp = DosDateTimeFromUnix(info.st_mtime);
    date = stamp.date;
    time = stamp.time;
    return 0;
}

// DOS keeps local time; the host file gets the same wall-clock time.
uint16_t SetFileDateTime(FileHandle handle, uint16_t date, uint16_t time) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    struct tm local = {};
    local.tm_year = (date >> 9) + 1980 - 1900;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    local.tm_isdst = -1;
    time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1)) return 1;
    struct timespec times[2];
    times[0].tv_sec = when;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return futimens(descriptor, times) == 0 ? 0 : 5;
}

uint16_t DeleteFile(const char* path) {
    std::string hostPath = HostPathFromDos(path);
    struct stat info;
    if (stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 5;
    return unlink(hostPath.c_str()) == 0 ? 0 : DosErrorFromErrno(errno, hostPath);
}

uint16_t GetFileAttributes(const char* path, uint8_t& attributes) {
    if (uint16_t error = HostCriticalErrorFor(HostCallAttributes, path)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallAttributes)) return fault;
    std::string hostPath = HostPathFromDos(path);
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0) return DosErrorFromErrno(errno, hostPath);
    attributes = S_ISDIR(info.st_mode) ? AttributeDirectory : AttributeArchive;
    if (!(info.st_mode & S_IWUSR)) attributes |= AttributeReadOnly;
    return 0;
}

// Terminals, pipes, sockets and device nodes answer as DOS character devices.
uint16_t GetDeviceInformation(FileHandle handle, uint16_t& information) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    struct stat info;
    if (fstat(descriptor, &info) != 0) return 5;
    bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    information = device ? DeviceInfoCharacterDevice : 2;  // 2: a file on drive C
    return 0;
}

// Views and long writes: stored members of the native gorax pass from the
// archive to their files through these, with no copy in between.

namespace {

struct FileView {
    uint8_t* base = nullptr;
    size_t length = 0;
};
FileView fileView;
volatile sig_atomic_t fileViewLost = 0;
bool busHandlerInstalled = false;
struct sigaction previousBusAction;

// A file cut while a view of it is read makes the pages past its new end
// fault. Zero pages take the place of the whole view, the loss is noted for
// the caller, and the read goes on; a fault anywhere else gets what it would
// have got without us.
void OnBusError(int signal, siginfo_t* info, void* context) {
    (void)signal;
    (void)context;
    uint8_t* address = static_cast<uint8_t*>(info->si_addr);
    if (fileView.base != nullptr && address >= fileView.base && address < fileView.base + fileView.length) {
        mmap(fileView.base, fileView.length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        fileViewLost = 1;
        return;
    }
    sigaction(SIGBUS, &previousBusAction, nullptr);
}

void InstallBusHandler() {
    if (busHandlerInstalled) return;
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &previousBusAction) == 0) busHandlerInstalled = true;
}

}  // namespace

bool FileCanBeViewed(FileHandle handle) {
    int descriptor = DescriptorOf(handle);
    struct stat info;
    return descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

uint16_t ViewFile(FileHandle handle, uint32_t count, FarPointer& view, uint32_t& done) {
    done = 0;
    view = nullptr;
    if (uint16_t error = CriticalErrorOnHandle(HostCallRead, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallRead)) return fault;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    EndFileView();
    struct stat info;
    off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || fstat(descriptor, &info) != 0) return 5;
    if (position >= info.st_size || count == 0) return 0;
    uint64_t left = static_cast<uint64_t>(info.st_size - position);
    uint32_t size = left < count ? static_cast<uint32_t>(left) : count;
    off_t start = position & ~static_cast<off_t>(sysconf(_SC_PAGESIZE) - 1);
    size_t length = static_cast<size_t>(position - start) + size;
    InstallBusHandler();
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, start);
    if (mapped == MAP_FAILED) return 8;
    fileView.base = static_cast<uint8_t*>(mapped);
    fileView.length = length;
    if (lseek(descriptor, position + size, SEEK_SET) < 0) {
        EndFileView();
        return 5;
    }
    view = fileView.base + (position - start);
    done = size;
    return 0;
}

void EndFileView() {
    if (fileView.base != nullptr) munmap(fileView.base, fileView.length);
    fileView = FileView();
    fileViewLost = 0;
}

bool FileViewLost() { return fileViewLost != 0; }

uint16_t WriteFileLong(FileHandle handle, FarPointer buffer, uint32_t count, uint32_t& done) {
    done = 0;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    if (uint16_t error = CriticalErrorOnHandle(HostCallWrite, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallWrite)) return fault;
    // The room on the disk is asked for as WriteFile asks it, in pieces of a
    // 16-bit count, each noted as it is granted; the system then gets all of
    // it in one call.
    uint32_t allowed = 0;
    while (allowed < count) {
        uint16_t piece = count - allowed < 0x8000 ? static_cast<uint16_t>(count - allowed) : 0x8000;
        uint16_t room = HostWriteRoom(piece);
        HostNoteWritten(room);
        allowed += room;
        if (room < piece) break;
    }
    size_t written = 0;
    uint16_t error = WriteAll(descriptor, buffer, allowed, written);
    done = static_cast<uint32_t>(written);
    return error;
}
