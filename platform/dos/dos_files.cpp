// Files through DOS handles (functions 3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h,
// 57h; 40h with no bytes truncates). Paths are near strings, so DS:DX points
// at them as they stand; buffers are far, so DS:DX is the buffer's own
// segment and offset.
#include "platform/files.h"

#include "platform/dos/interrupt.h"

namespace {

uint16_t CallWithPath(uint16_t ax, const char* path, uint16_t cx, uint16_t& result) {
    Registers r;
    InitRegisters(r);
    r.eax = ax;
    r.ecx = cx;
    r.edx = NearOffset(path);
    uint16_t error = CallDos(r);
    if (error == 0) result = static_cast<uint16_t>(r.eax);
    return error;
}

uint16_t MoveBytes(uint16_t ax, FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    Registers r;
    InitRegisters(r);
    r.eax = ax;
    r.ebx = handle;
    r.ecx = count;
    r.ds = buffer.segment;
    r.edx = buffer.offset;
    uint16_t error = CallDos(r);
    done = error ? 0 : static_cast<uint16_t>(r.eax);
    return error;
}

}  // namespace

uint16_t OpenFile(const char* path, uint8_t accessMode, FileHandle& handle) {
    return CallWithPath(0x3D00 | accessMode, path, 0, handle);
}

uint16_t CreateFile(const char* path, uint8_t attributes, FileHandle& handle) {
    return CallWithPath(0x3C00, path, attributes, handle);
}

uint16_t CloseFile(FileHandle handle) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x3E00;
    r.ebx = handle;
    return CallDos(r);
}

uint16_t ReadFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    return MoveBytes(0x3F00, handle, buffer, count, done);
}

uint16_t WriteFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    return MoveBytes(0x4000, handle, buffer, count, done);
}

uint16_t TruncateFile(FileHandle handle) {
    uint16_t done;
    return MoveBytes(0x4000, handle, NullFarPointer(), 0, done);
}

uint16_t SeekFile(FileHandle handle, uint8_t origin, int32_t distance, uint32_t& newPosition) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4200 | origin;
    r.ebx = handle;
    uint32_t d = static_cast<uint32_t>(distance);
    r.ecx = d >> 16;
    r.edx = d & 0xFFFF;
    uint16_t error = CallDos(r);
    if (error == 0) newPosition = ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
    return error;
}

uint16_t GetFileDateTime(FileHandle handle, uint16_t& date, uint16_t& time) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x5700;
    r.ebx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) {
        date = static_cast<uint16_t>(r.edx);
        time = static_cast<uint16_t>(r.ecx);
    }
    return error;
}

uint16_t SetFileDateTime(FileHandle handle, uint16_t date, uint16_t time) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x5701;
    r.ebx = handle;
    r.ecx = time;
    r.edx = date;
    return CallDos(r);
}

uint16_t DeleteFile(const char* path) {
    uint16_t unused;
    return CallWithPath(0x4100, path, 0, unused);
}

uint16_t GetFileAttributes(const char* path, uint8_t& attributes) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4300;
    r.edx = NearOffset(path);
    uint16_t error = CallDos(r);
    if (error == 0) attributes = static_cast<uint8_t>(r.ecx);
    return error;
}

uint16_t GetDeviceInformation(FileHandle handle, uint16_t& information) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4400;
    r.ebx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) information = static_cast<uint16_t>(r.edx);
    return error;
}
