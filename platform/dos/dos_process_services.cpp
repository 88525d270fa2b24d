#include "platform/dos/dos_process_services.h"

#include "platform/dos/interrupt.h"

uint16_t DuplicateHandle(FileHandle handle, FileHandle& duplicate) {
    Registers r = RegistersFor(0x4500);
    r.bx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) duplicate = r.ax;
    return error;
}

uint16_t ForceDuplicateHandle(FileHandle source, FileHandle target) {
    Registers r = RegistersFor(0x4600);
    r.bx = source;
    r.cx = target;
    return CallDos(r);
}

uint16_t IsHandleRemote(FileHandle handle, bool& remote) {
    Registers r = RegistersFor(0x440A);
    r.bx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) remote = (r.dx & 0x8000) != 0;
    return error;
}

uint16_t CreateUniqueFile(char* directory, uint8_t attributes, FileHandle& handle) {
    Registers r = RegistersFor(0x5A00);
    r.cx = attributes;
    r.dx = NearOffset(directory);
    uint16_t error = CallDos(r);
    if (error == 0) handle = r.ax;
    return error;
}

FarPointer ParseFileName(FarPointer text, FarPointer fcb) {
    Registers r = RegistersFor(0x2901);  // skip leading separators
    r.ds = text.segment;
    r.si = text.offset;
    r.es = fcb.segment;
    r.di = fcb.offset;
    CallInterrupt(0x21, r, r);
    return MakeFarPointer(r.ds, r.si);
}

uint16_t GetChildReturnCode() {
    Registers r = RegistersFor(0x4D00);
    CallDos(r);
    return r.ax;
}
