// Files through DOS handles (functions 3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h,
// 57h; 40h with no bytes truncates). Paths are near strings, so DS:DX points
// at them as they stand; buffers are far, so DS:DX is the buffer's own
// segment and offset.
#include "platform/files.h"

#include "platform/dos/interrupt.h"

namespace {

uint16_t CallWithPath(uint16_t ax, const char* path, uint16_t cx, uint16_t& result) {
    Registers r = RegistersFor(ax);
    r.cx = cx;
    r.dx = NearOffset(path);
    uint16_t error = CallDos(r);
    if (error == 0) result = r.ax;
    return error;
}

uint16_t MoveBytes(uint16_t ax, FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done) {
    Registers r = RegistersFor(ax);
    r.bx = handle;
    r.cx = count;
    r.ds = buffer.segment;
    r.dx = buffer.offset;
    uint16_t error = CallDos(r);
    done = error ? 0 : r.ax;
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
    Registers r = RegistersFor(0x3E00);
    r.bx = handle;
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
    Registers r = RegistersFor(0x4200);
    r.al = origin;
    r.bx = handle;
    uint32_t d = static_cast<uint32_t>(distance);
    r.cx = static_cast<uint16_t>(d >> 16);
    r.dx = static_cast<uint16_t>(d);
    uint16_t error = CallDos(r);
    if (error == 0) newPosition = static_cast<uint32_t>(r.dx) << 16 | r.ax;
    return error;
}

uint16_t GetFileDateTime(FileHandle handle, uint16_t& date, uint16_t& time) {
    Registers r = RegistersFor(0x5700);
    r.bx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) {
        date = r.dx;
        time = r.cx;
    }
    return error;
}

uint16_t SetFileDateTime(FileHandle handle, uint16_t date, uint16_t time) {
    Registers r = RegistersFor(0x5701);
    r.bx = handle;
    r.cx = time;
    r.dx = date;
    return CallDos(r);
}

uint16_t DeleteFile(const char* path) {
    uint16_t unused;
    return CallWithPath(0x4100, path, 0, unused);
}

uint16_t GetFileAttributes(const char* path, uint8_t& attributes) {
    Registers r = RegistersFor(0x4300);
    r.dx = NearOffset(path);
    uint16_t error = CallDos(r);
    if (error == 0) attributes = r.cl;
    return error;
}

uint16_t GetDeviceInformation(FileHandle handle, uint16_t& information) {
    Registers r = RegistersFor(0x4400);
    r.bx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) information = r.dx;
    return error;
}
