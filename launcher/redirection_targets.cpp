#include "launcher/redirection_targets.h"

#include "launcher/path_qualification.h"
#include "launcher/run_results.h"
#include "platform/critical_error.h"
#include "platform/directory.h"

namespace {

bool HasWildcard(const CountedString* slot) {
    return slot && (FindChar(*slot, '?') != 0 || FindChar(*slot, '*') != 0);
}

// The file name of an output slot, without the ">" that asks for appending.
CountedString OutputName(const CountedString& slot) {
    CountedString name;
    CopyPart(name, slot, CharAt(slot, 1) == '>' ? 2 : 1, MaxStringLength);
    return name;
}

bool SameText(const char* a, const char* b) {
    for (; *a && UpperCaseChar(*a) == UpperCaseChar(*b); ++a, ++b) {
    }
    return UpperCaseChar(*a) == UpperCaseChar(*b);
}

// Two qualified paths name one file: as they are (QualifyPath has resolved
// the directories and cut the names as DOS does), or as DOS itself resolves
// them, through whatever gives a file a second name (SUBST, JOIN, a network
// redirector). A true name DOS cannot give leaves the first answer.
bool SameFile(const CountedString& a, const CountedString& b) {
    if (SameText(a.text, b.text)) return true;
    char trueA[TrueNameSize], trueB[TrueNameSize];
    return GetTrueName(a.text, trueA) == 0 && GetTrueName(b.text, trueB) == 0 && SameText(trueA, trueB);
}

}  // namespace

uint16_t CheckRedirectionTargets(const RedirectionSlots& slots, const CountedString running[], uint16_t count) {
    if (HasWildcard(slots.stdinName) || HasWildcard(slots.stdoutName) || HasWildcard(slots.stderrName))
        return RedirectionWildcard;
    const CountedString* outputs[2] = {slots.stdoutName, slots.stderrName};
    for (const CountedString* slot : outputs) {
        if (!slot) continue;
        QualifiedPath target;
        int16_t flags = QualifyPath(OutputName(*slot), 0, target);
        // A name that cannot be qualified names no file there is (no such
        // drive or directory, a path too long for DOS): its open fails
        // before anything changes. Only a critical error leaves it open
        // whether the file is there; the open would meet it as well.
        if (flags == CriticalErrorSeen) return static_cast<uint16_t>(RedirectionFailed + DosErrorCriticalErrorFailed);
        if (flags < 0) continue;
        for (uint16_t i = 0; i < count; ++i)
            if (SameFile(target.fullPath, running[i])) return RedirectionOntoProgram;
    }
    return 0;
}
