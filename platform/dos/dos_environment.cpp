// The environment block: its segment is the word at PSP:2Ch.
#include "platform/environment.h"

#include "platform/dos/dos_system.h"

enum : uint16_t { PspEnvironmentSegment = 0x2C };

FarPointer GetEnvironmentBlock() {
    FarPointer psp = MakeFarPointer(GetProgramSegment(), 0);
    return MakeFarPointer(FarReadWord(psp, PspEnvironmentSegment), 0);
}
