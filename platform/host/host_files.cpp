// The calls on an open handle, the same for the native platform and the
// DOS model of the tests: reads, writes, seeks, the date and time, what
// kind of file it is, and the native tools' long reads and writes. The
// files are opened by name elsewhere: host_file_names.cpp (exact Linux
// names) or doubles/dos_model_files.cpp (DOS names, folded).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/dos_date_time.h"
#include "platform/files.h"
#include "platform/host/host_handles.h"
#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"

HostFiles hostFiles;

FileHandle HostNewHandle(int descriptor, const char* name) {
    FileHandle handle = 5;
    while (hostFiles.descriptors.count(handle)) ++handle;
    hostFiles.descriptors[handle] = descriptor;
    hostFiles.dosPaths[handle] = name;
    return handle;
}

int HostDescriptorOf(FileHandle handle) {
    auto found = hostFiles.descriptors.find(handle);
    return found == hostFiles.descriptors.end() ? -1 : found->second;
}

int HostLastSystemError() { return hostFiles.lastError; }
void HostNoteSystemError(int error) { hostFiles.lastError = error; }

namespace {

// A critical error that a test has the call on this handle meet.
uint16_t CriticalErrorOnHandle(HostCall call, FileHandle handle) {
    auto found = hostFiles.dosPaths.find(handle);
    return found == hostFiles.dosPaths.end() ? 0 : HostCriticalErrorFor(call, found->second);
}

int DescriptorOf(FileHandle handle) { return HostDescriptorOf(handle); }

// Writes up to `count` bytes, as many calls as it takes; `done` is how many
// went. A full disk, a full quota or the file-size limit ends it with fewer
// bytes written, which the caller reports as a full disk, as on DOS; any
// other failure is error 5. The system's reason is noted either way.
uint16_t WriteAll(int descriptor, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t put = write(descriptor, bytes + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            HostNoteSystemError(errno);
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            return 5;
        }
        if (put == 0) {  // nothing taken: trying again would never end
            HostNoteSystemError(ENOSPC);
            break;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Reads up to `count` bytes, as many calls as it takes, up to the end of
// the file.
uint16_t ReadAll(int descriptor, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t got = read(descriptor, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            HostNoteSystemError(errno);
            return 5;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return 0;
}

}  // namespace

uint16_t CloseFile(FileHandle handle) {
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    uint16_t critical = CriticalErrorOnHandle(HostCallClose, handle);  // closed all the same
    hostFiles.descriptors.erase(handle);
    hostFiles.dosPaths.erase(handle);
    int closed = close(descriptor);
    if (closed != 0) HostNoteSystemError(errno);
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
    size_t got = 0;
    uint16_t error = ReadAll(descriptor, buffer, count, got);
    done = static_cast<uint16_t>(got);
    return error;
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
    if (position < 0) {
        HostNoteSystemError(errno);
        return 25;  // seek error
    }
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

// Long reads and writes: the native tools move the bytes of stored members
// in runs longer than a 16-bit count, one call of the system each.

uint16_t ReadFileLong(FileHandle handle, FarPointer buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (uint16_t error = CriticalErrorOnHandle(HostCallRead, handle)) return error;
    if (uint16_t fault = HostInjectedFault(HostCallRead)) return fault;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) return 6;
    size_t got = 0;
    uint16_t error = ReadAll(descriptor, buffer, count, got);
    done = static_cast<uint32_t>(got);
    return error;
}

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
