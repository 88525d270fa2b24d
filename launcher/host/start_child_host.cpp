// The host has no memory to swap: the child goes straight to the platform's
// seam (in the tests, a scripted child), with the redirections it would get
// on DOS.
#include "launcher/start_child.h"

#include "launcher/run_results.h"
#include "platform/host/host_seams.h"

namespace {

std::string SlotText(const CountedString* slot) { return slot ? std::string(slot->text, slot->length) : std::string(); }

}  // namespace

uint16_t StartChild(const CountedString& programPath, const CountedString& argumentText, uint16_t swapOptions,
                    uint16_t neededParagraphs, const RedirectionSlots& slots) {
    (void)swapOptions;
    (void)neededParagraphs;
    HostRedirections redirections;
    redirections.input = SlotText(slots.stdinName);
    redirections.output = SlotText(slots.stdoutName);
    redirections.error = SlotText(slots.stderrName);
    uint16_t returnCode = 0;
    uint16_t error = HostExecuteProgram(programPath.text, argumentText.text, redirections, returnCode);
    if (error != 0) return static_cast<uint16_t>(LoadFailed + (error & 0xFF));
    return returnCode;
}
