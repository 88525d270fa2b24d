#include "platform/dos/dos_process_services.h"

#include "platform/dos/interrupt.h"

uint16_t DuplicateHandle(FileHandle handle, FileHandle& duplicate) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4500;
    r.ebx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) duplicate = static_cast<FileHandle>(r.eax);
    return error;
}

uint16_t ForceDuplicateHandle(FileHandle source, FileHandle target) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4600;
    r.ebx = source;
    r.ecx = target;
    return CallDos(r);
}

uint16_t IsHandleRemote(FileHandle handle, bool& remote) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x440A;
    r.ebx = handle;
    uint16_t error = CallDos(r);
    if (error == 0) remote = (r.edx & 0x8000) != 0;
    return error;
}

uint16_t CreateUniqueFile(char* directory, uint8_t attributes, FileHandle& handle) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x5A00;
    r.ecx = attributes;
    r.edx = NearOffset(directory);
    uint16_t error = CallDos(r);
    if (error == 0) handle = static_cast<FileHandle>(r.eax);
    return error;
}

FarPointer ParseFileName(FarPointer text, FarPointer fcb) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x2901;  // skip leading separators
    r.ds = text.segment;
    r.esi = text.offset;
    r.es = fcb.segment;
    r.edi = fcb.offset;
    CallInterrupt(0x21, r, r);
    return MakeFarPointer(r.ds, static_cast<uint16_t>(r.esi));
}

uint16_t GetChildReturnCode() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4D00;
    CallDos(r);
    return static_cast<uint16_t>(r.eax);
}
