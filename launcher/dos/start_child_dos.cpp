// RunProgram's back half on DOS: the memory test, the swap directory and
// file name, PrepareSwap, the exchange of the run-time vectors, SwapAndExec.
#include "launcher/start_child.h"

#include "launcher/dos/swap_control.h"
#include "launcher/dos/swap_media.h"
#include "launcher/dos/swapping_executor.h"
#include "launcher/launcher.h"
#include "launcher/run_results.h"
#include "platform/dos/dos_system.h"
#include "platform/memory.h"

namespace {

// The vectors a run-time support may take over at start-up; the child runs
// with the values they had then, the program's own come back afterwards.
const uint8_t RunTimeVectors[] = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
enum : uint16_t { RunTimeVectorCount = sizeof RunTimeVectors };

struct StartUpVectors {
    FarPointer values[RunTimeVectorCount];
    // Runs with the other static initialisers, before ProgramMain.
    StartUpVectors() {
        for (uint16_t i = 0; i < RunTimeVectorCount; ++i) values[i] = GetInterruptVector(RunTimeVectors[i]);
    }
};

StartUpVectors startUpVectors;
FarPointer programVectors[RunTimeVectorCount];

bool SameVector(FarPointer a, FarPointer b) { return a.segment == b.segment && a.offset == b.offset; }

void ExchangeVectors(bool toStartUp) {
    for (uint16_t i = 0; i < RunTimeVectorCount; ++i) {
        if (toStartUp) {
            programVectors[i] = GetInterruptVector(RunTimeVectors[i]);
            if (!SameVector(programVectors[i], startUpVectors.values[i]))
                SetInterruptVector(RunTimeVectors[i], startUpVectors.values[i]);
        } else if (!SameVector(programVectors[i], startUpVectors.values[i])) {
            SetInterruptVector(RunTimeVectors[i], programVectors[i]);
        }
    }
}

}  // namespace

uint16_t StartChild(const CountedString& programPath, const CountedString& argumentText, uint16_t swapOptions,
                    uint16_t neededParagraphs, const RedirectionSlots& slots) {
    // Running without swapping is not part of this system: with less needed
    // than is free the child could run beside us, but it is swapped anyway.
    (void)neededParagraphs;
    LargestFreeParagraphs();
    uint16_t options = swapOptions;

    char swapPath[SwapPathCapacity + 13];  // create-unique appends the name it chose
    swapPath[0] = 0;
    if (options & SwapToFile) {
        CountedString directory;
        if (!FindSwapDirectory(directory)) {
            options &= static_cast<uint16_t>(~SwapToFile);
        } else if (GetDosVersion().major >= 3) {
            options |= UniqueSwapName;
        } else if (!MakeSwapFileName(directory)) {
            options &= static_cast<uint16_t>(~SwapToFile);  // every name is taken
        }
        for (uint16_t i = 0; i <= directory.length; ++i) swapPath[i] = directory.text[i];
    }
    options |= KeepEnvironment;

    int8_t method = PrepareSwap(options, swapPath);
    if (method == NoMedium) return NoSwapMedium;
    if (method == LayoutError) return ResidentAreaOverlapsCode;

    ExchangeVectors(true);
    uint16_t result = SwapAndExec(options, programPath, argumentText, slots);
    ExchangeVectors(false);
    return result;
}
