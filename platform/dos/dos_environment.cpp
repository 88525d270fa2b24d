// The environment block: its segment is the word at PSP:2Ch.
#include "platform/environment.h"

#include "platform/dos/dos_records.h"
#include "platform/dos/dos_system.h"

FarPointer GetEnvironmentBlock() {
    FarPointer psp = MakeFarPointer(GetProgramSegment(), 0);
    return MakeFarPointer(FarReadWord(psp, PspEnvironment), 0);
}
