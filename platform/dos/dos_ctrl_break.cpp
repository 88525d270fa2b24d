#include "platform/ctrl_break.h"

#include "platform/dos/dos_ctrl_break.h"
#include "platform/dos/dos_system.h"

extern "C" {
void BreakCatchHandler();
extern uint8_t breakRequested;  // in the code segment
}

namespace {

enum : uint8_t { BiosBreakVector = 0x1B, DosBreakVector = 0x23 };

bool catching;
FarPointer biosBreakBefore;

}  // namespace

void BeginBreakCatch() {
    if (catching) return;
    FarWriteByte(InCode(&breakRequested), 0, 0);
    biosBreakBefore = GetInterruptVector(BiosBreakVector);
    FarPointer handler = InCode(reinterpret_cast<const void*>(&BreakCatchHandler));
    SetInterruptVector(BiosBreakVector, handler);
    SetInterruptVector(DosBreakVector, handler);
    catching = true;
}

bool BreakRequested() { return catching && FarReadByte(InCode(&breakRequested), 0) != 0; }

void EndBreakCatchAtExit() {
    if (!catching) return;
    SetInterruptVector(BiosBreakVector, biosBreakBefore);
    catching = false;
}
