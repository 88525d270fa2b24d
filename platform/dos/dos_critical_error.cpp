#include "platform/critical_error.h"

#include "platform/dos/dos_critical_error.h"
#include "platform/dos/dos_system.h"

extern "C" {
void CriticalErrorHandler();
void CriticalErrorFailsCall();
extern uint8_t criticalErrorSeen;    // in the code segment
extern uint8_t failedCriticalError;  // the code DOS gave the failing handler, plus one; 0 none
}

namespace {

enum : uint8_t { CriticalErrorVector = 0x24 };

FarPointer previousHandler;
// What each BeginFailingCriticalErrors found, innermost last.
FarPointer handlersBeforeFailing[MaxFailingDepth];
uint8_t failingDepth;
uint8_t failingOverflow;  // Begins past the depth: they and their Ends change nothing

}  // namespace

void BeginCriticalErrorGuard() {
    FarPointer seen = InCode(&criticalErrorSeen);
    FarWriteByte(seen, 0, 0);
    previousHandler = GetInterruptVector(CriticalErrorVector);
    SetInterruptVector(CriticalErrorVector, InCode(reinterpret_cast<const void*>(&CriticalErrorHandler)));
}

bool EndCriticalErrorGuard() {
    SetInterruptVector(CriticalErrorVector, previousHandler);
    return FarReadByte(InCode(&criticalErrorSeen), 0) != 0;
}

FarPointer FailingCriticalErrorHandler() { return InCode(reinterpret_cast<const void*>(&CriticalErrorFailsCall)); }

uint16_t TakeFailedCriticalError() {
    FarPointer failed = InCode(&failedCriticalError);
    uint8_t code = FarReadByte(failed, 0);
    FarWriteByte(failed, 0, 0);
    return code == 0 ? 0 : static_cast<uint16_t>(DosErrorWriteProtected + code - 1);
}

void BeginFailingCriticalErrors() {
    if (failingDepth == MaxFailingDepth) {
        ++failingOverflow;
        return;
    }
    handlersBeforeFailing[failingDepth++] = GetInterruptVector(CriticalErrorVector);
    SetInterruptVector(CriticalErrorVector, FailingCriticalErrorHandler());
}

void EndFailingCriticalErrors() {
    if (failingOverflow > 0) {
        --failingOverflow;
        return;
    }
    if (failingDepth == 0) return;
    SetInterruptVector(CriticalErrorVector, handlersBeforeFailing[--failingDepth]);
}
