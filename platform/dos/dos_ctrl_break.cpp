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
bool catchingBios;
FarPointer biosBreakBefore;

void CatchDosBreak() {
    FarWriteByte(InCode(&breakRequested), 0, 0);
    SetInterruptVector(DosBreakVector, InCode(reinterpret_cast<const void*>(&BreakCatchHandler)));
    catching = true;
}

}  // namespace

void BeginBreakCatch() {
    if (catching) return;
    CatchDosBreak();
    biosBreakBefore = GetInterruptVector(BiosBreakVector);
    SetInterruptVector(BiosBreakVector, InCode(reinterpret_cast<const void*>(&BreakCatchHandler)));
    catchingBios = true;
}

void BeginDosBreakCatch() {
    if (!catching) CatchDosBreak();
}

bool BreakRequested() { return catching && FarReadByte(InCode(&breakRequested), 0) != 0; }

void EndBreakCatchAtExit() {
    if (!catchingBios) return;
    SetInterruptVector(BiosBreakVector, biosBreakBefore);
    catchingBios = false;
}
