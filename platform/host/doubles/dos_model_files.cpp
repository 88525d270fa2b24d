// The DOS model's files by name: OpenFile, CreateFile, DeleteFile and
// GetFileAttributes take DOS paths (drive letters, "\", names found without
// regard to case, dos_model_paths.h) and answer as DOS does. The calls on
// the handles they open are the host's own (host/host_files.cpp).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/host/doubles/dos_model_paths.h"
#include "platform/host/host_handles.h"
#include "platform/host/host_seams.h"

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
    handle = HostNewHandle(descriptor, path);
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
    handle = HostNewHandle(descriptor, path);
    return 0;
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

