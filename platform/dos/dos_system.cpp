#include "platform/dos/dos_system.h"

#include "platform/dos/interrupt.h"

// Written by start-up (start.S) before ProgramMain runs.
extern "C" {
uint16_t programSegmentPrefix;
}

// Computed by dos.ld: an absolute symbol, so its address is its value.
extern "C" char ProgramParagraphs[];

DosVersion GetDosVersion() {
    Registers r = RegistersFor(0x3000);
    CallDos(r);
    DosVersion version;
    version.major = r.al;
    version.minor = r.ah;
    return version;
}

uint16_t GetProgramSegment() { return programSegmentPrefix; }

uint16_t GetProgramParagraphs() {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ProgramParagraphs));
}

FarPointer GetInterruptVector(uint8_t number) {
    Registers r = RegistersFor(0x3500);
    r.al = number;
    CallDos(r);
    return MakeFarPointer(r.es, r.bx);
}

void SetInterruptVector(uint8_t number, FarPointer handler) {
    Registers r = RegistersFor(0x2500);
    r.al = number;
    r.ds = handler.segment;
    r.dx = handler.offset;
    CallDos(r);
}
