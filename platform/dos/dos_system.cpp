#include "platform/dos/dos_system.h"

#include "platform/dos/interrupt.h"

// Written by start-up (start.S) before ProgramMain runs.
extern "C" {
uint16_t programSegmentPrefix;
}

// Computed by dos.ld: an absolute symbol, so its address is its value.
extern "C" char ProgramParagraphs[];

DosVersion GetDosVersion() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x3000;
    CallDos(r);
    DosVersion version;
    version.major = static_cast<uint8_t>(r.eax);
    version.minor = static_cast<uint8_t>(r.eax >> 8);
    return version;
}

uint16_t GetProgramSegment() { return programSegmentPrefix; }

uint16_t GetProgramParagraphs() {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ProgramParagraphs));
}

FarPointer GetInterruptVector(uint8_t number) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x3500 | number;
    CallDos(r);
    return MakeFarPointer(r.es, static_cast<uint16_t>(r.ebx));
}

void SetInterruptVector(uint8_t number, FarPointer handler) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x2500 | number;
    r.ds = handler.segment;
    r.edx = handler.offset;
    CallDos(r);
}
