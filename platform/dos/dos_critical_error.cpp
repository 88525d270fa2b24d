#include "platform/critical_error.h"

#include "platform/dos/dos_system.h"

extern "C" {
void CriticalErrorHandler();
extern uint8_t criticalErrorSeen;  // in the code segment
}

namespace {

enum : uint8_t { CriticalErrorVector = 0x24 };

FarPointer previousHandler;

uint16_t CodeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

}  // namespace

void BeginCriticalErrorGuard() {
    FarPointer seen = MakeFarPointer(CodeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&criticalErrorSeen)));
    FarWriteByte(seen, 0, 0);
    previousHandler = GetInterruptVector(CriticalErrorVector);
    SetInterruptVector(CriticalErrorVector,
                       MakeFarPointer(CodeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&CriticalErrorHandler))));
}

bool EndCriticalErrorGuard() {
    SetInterruptVector(CriticalErrorVector, previousHandler);
    FarPointer seen = MakeFarPointer(CodeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&criticalErrorSeen)));
    return FarReadByte(seen, 0) != 0;
}
