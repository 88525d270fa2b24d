// Directory search and the current drive and directory (functions 1Ah, 4Eh,
// 4Fh, 19h, 47h, 3Bh, 39h).
#include "platform/directory.h"

#include "platform/dos/interrupt.h"

namespace {

// DOS writes search results to the disk transfer area and keeps its search
// state there. Pointing the area at the caller's record before each call
// lets several searches run side by side, and keeps DOS off the command tail
// in the PSP, where the area starts out.
void SetTransferArea(FindResult& result) {
    Registers r = RegistersFor(0x1A00);
    r.dx = NearOffset(&result);
    CallDos(r);
}

uint16_t CallWithPath(uint16_t ax, const char* path) {
    Registers r = RegistersFor(ax);
    r.dx = NearOffset(path);
    return CallDos(r);
}

}  // namespace

uint16_t FindFirst(const char* pattern, uint8_t attributes, FindResult& result) {
    SetTransferArea(result);
    Registers r = RegistersFor(0x4E00);
    r.cx = attributes;
    r.dx = NearOffset(pattern);
    return CallDos(r);
}

uint16_t FindNext(FindResult& result) {
    SetTransferArea(result);
    Registers r = RegistersFor(0x4F00);
    return CallDos(r);
}

uint8_t GetCurrentDrive() {
    Registers r = RegistersFor(0x1900);
    CallDos(r);
    return r.al;
}

uint16_t SelectDrive(uint8_t drive) {
    Registers r = RegistersFor(0x0E00);
    r.dl = drive;
    CallDos(r);
    return GetCurrentDrive() == drive ? 0 : 15;
}

uint16_t GetCurrentDirectory(uint8_t drive, char* path) {
    Registers r = RegistersFor(0x4700);
    r.dl = drive;
    r.si = NearOffset(path);
    return CallDos(r);
}

uint16_t ChangeDirectory(const char* path) { return CallWithPath(0x3B00, path); }
uint16_t MakeDirectory(const char* path) { return CallWithPath(0x3900, path); }

FarPointer GetDiskTransferArea() {
    Registers r = RegistersFor(0x2F00);
    CallDos(r);
    return MakeFarPointer(r.es, r.bx);
}

void SetDiskTransferArea(FarPointer area) {
    Registers r = RegistersFor(0x1A00);
    r.ds = area.segment;
    r.dx = area.offset;
    CallDos(r);
}

uint16_t GetTrueName(const char* path, char* trueName) {
    Registers r = RegistersFor(0x6000);
    r.si = NearOffset(path);
    r.di = NearOffset(trueName);
    return CallDos(r);
}
