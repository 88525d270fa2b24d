// Files by name on the native platform: the path is a Linux path, taken as
// it stands (its bytes with their case, "/" the only separator), and the
// system resolves it. The native tools open only what they read this way
// (the archive); whatever they write goes beneath a target directory
// (beneath_target.h). They make no file by name, and so this platform has no
// CreateFile, DeleteFile or GetFileAttributes: code that calls them does not
// link into a native tool.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/host/host_handles.h"
#include "platform/host/host_seams.h"

uint16_t OpenFile(const char* path, uint8_t accessMode, FileHandle& handle) {
    if (uint16_t fault = HostInjectedFault(HostCallOpen)) return fault;
    static const int Flags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    int access = accessMode & 0x07;
    if (access > 2) return 12;  // invalid access code
    int descriptor = open(path, Flags[access] | O_CLOEXEC);
    if (descriptor < 0) {
        HostNoteSystemError(errno);
        return errno == ENOENT ? 2 : errno == ENOTDIR ? 3 : 5;
    }
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(descriptor);
        HostNoteSystemError(EISDIR);
        return 5;
    }
    handle = HostNewHandle(descriptor, path);
    return 0;
}
