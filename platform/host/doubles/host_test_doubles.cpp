// The test doubles of the host platform, for test binaries only: a disk
// quota, injected faults for the file and directory calls, a call limit, a
// memory limit, exit as an exception, a transcript of the screen, scripted
// keys, a pretended current directory, critical errors on chosen calls,
// Ctrl-Break and the break catch, the file-sharing answer, the speaker's
// record. They fill the seams of host_seams.h;
// tests steer them through host_test_hooks.h.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/ctrl_break.h"
#include "platform/file_sharing.h"
#include "platform/host/host_seams.h"
#include "platform/host/doubles/host_test_hooks.h"

namespace {

// Calls that are to meet a critical error.
struct CriticalErrorRule {
    std::string pathPart;  // upper case
    uint8_t call;          // a HostCall, or HostCallAny
    bool always;
    uint32_t left;         // how many more, unless always
};

// Calls of one kind that are to fail.
struct Fault {
    uint8_t kind;  // a HostCall, or HostCallDirectory
    // Counted from 1: `seen` is raised before the comparison, so 0 with HostFaultOnce would match
    // no call, while 0 with HostFaultFromThenOn fails every one.
    uint32_t nth;
    bool fromThenOn;
    uint16_t error;
    uint32_t seen;  // calls of the kind since the fault was set
};

// Rests on the order of the HostCall values: whatever stands from HostCallFind up to HostCallCount
// counts as a directory service, HostCallAttributes excepted. A new value placed in that range
// joins them unless it is excluded here too.
bool IsDirectoryCall(HostCall call) {
    return call >= HostCallFind && call != HostCallAttributes && call < HostCallCount;
}

// HostCallAny is not understood here and matches no call; only the critical-error rules know it.
bool OfKind(HostCall call, uint8_t kind) { return kind == call || (kind == HostCallDirectory && IsDirectoryCall(call)); }

// The lambda takes unsigned char because toupper is undefined for the negative values a plain char
// can hold.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(toupper(c)); });
    return text;
}

struct Doubles {
    uint64_t diskQuota = 0;
    // Grows whether or not a quota is set, so a quota set late also counts what was written before
    // it.
    uint64_t bytesWritten = 0;
    std::vector<Fault> faults;
    uint32_t faultsMet = 0;
    uint32_t callsMade[HostCallCount] = {};
    uint32_t callLimit = 0;
    uint32_t callsCounted = 0;  // calls and key reads, against the limit
    std::vector<CriticalErrorRule> criticalErrorRules;
    bool shortWritePending = false;
    uint16_t shortWriteBytes = 0;
    uint32_t memoryLimit = 0;
    uint32_t memoryPeak = 0;
    bool exitThrows = false;
    std::string transcript;
    std::deque<uint16_t> queuedKeys;
    uint32_t keysRead = 0;
    std::vector<std::vector<std::string>> screensAtKeyReads;
    bool terminalEcho = false;
    bool directoryOverridden = false;
    bool beneathByLevels = false;
    std::string overriddenDirectory;
    bool catchingBreaks = false;
    bool breakNoted = false;
    uint8_t fileSharingState = FileSharingLoaded;
    std::vector<std::string> speakerEvents;
};

Doubles doubles;

}  // namespace

// ---- what the tests call -------------------------------------------------

void HostSetExitThrows(bool throws) { doubles.exitThrows = throws; }
void HostSetDiskQuota(uint64_t bytes) { doubles.diskQuota = bytes; }
void HostFailCall(uint8_t kind, uint32_t nth, uint16_t error, HostFaultSpan span) {
    doubles.faults.push_back({kind, nth, span == HostFaultFromThenOn, error, 0});
}
void HostFailNext(HostCall call, uint16_t error) { HostFailCall(call, 1, error); }
uint32_t HostFaultsMet() { return doubles.faultsMet; }
uint32_t HostCallsMade(uint8_t kind) {
    uint32_t calls = 0;
    for (uint8_t call = 0; call < HostCallCount; ++call)
        if (OfKind(static_cast<HostCall>(call), kind)) calls += doubles.callsMade[call];
    return calls;
}
void HostSetCallLimit(uint32_t calls) { doubles.callLimit = calls; }
void HostCriticalErrorOn(const std::string& pathPart, uint8_t call, uint32_t times) {
    doubles.criticalErrorRules.push_back({UpperCase(pathPart), call, times == 0, times});
}
void HostShortWriteNext(uint16_t bytes) {
    doubles.shortWritePending = true;
    doubles.shortWriteBytes = bytes;
}
void HostSetMemoryLimit(uint32_t bytes) { doubles.memoryLimit = bytes; }
uint32_t HostMemoryPeak() { return doubles.memoryPeak; }
// A reference to the live text: it grows with later output and a reset empties it, so copy it to
// compare before and after.
const std::string& HostConsoleTranscript() { return doubles.transcript; }
void HostQueueKeys(const std::vector<uint16_t>& keys) {
    doubles.queuedKeys.insert(doubles.queuedKeys.end(), keys.begin(), keys.end());
}
uint32_t HostKeysRead() { return doubles.keysRead; }
const std::vector<std::vector<std::string>>& HostScreensAtKeyReads() { return doubles.screensAtKeyReads; }
void HostSetTerminalEcho(bool echo) { doubles.terminalEcho = echo; }
void HostOverrideCurrentDirectory(const std::string& dosDirectory) {
    doubles.overriddenDirectory = dosDirectory;
    doubles.directoryOverridden = !dosDirectory.empty();
}
void HostSetFileSharingState(uint8_t state) { doubles.fileSharingState = state; }
void HostSetBeneathByLevels(bool byLevels) { doubles.beneathByLevels = byLevels; }
const std::vector<std::string>& HostSpeakerEvents() { return doubles.speakerEvents; }

// Open files are closed by close() itself, not CloseFile, so faults, critical-error rules and the
// call limit still in force cannot disturb the clean-up.
void HostResetForTest() {
    HostCloseAllFiles();
    HostFreeAllMemory();
    HostResetScreen();
    HostResetDirectorySearches();
    HostResetVideo();
    HostResetLaunch();
    doubles = Doubles{};
}

// ---- the seams -----------------------------------------------------------

namespace {

// With a limit of 3, three calls pass and the fourth throws, as does each one after it. The count
// moves only while a limit is set, and setting another limit does not start it again from zero.
void CountAgainstLimit() {
    if (doubles.callLimit != 0 && ++doubles.callsCounted > doubles.callLimit) throw HostCallLimitReached{};
}

}  // namespace

// Returns 0 to let the call go on, or the error it must answer. A call that has already returned
// with a critical error, as ReadFile does, never gets here and is not counted.
uint16_t HostInjectedFault(HostCall call) {
    CountAgainstLimit();
    ++doubles.callsMade[call];
    uint16_t error = 0;
    for (Fault& fault : doubles.faults) {
        if (!OfKind(call, fault.kind)) continue;
        // Counted even when an earlier fault has already given the error, so that each fault keeps
        // its own place. With nth 2, the first call passes and the second fails; the third fails
        // only with fromThenOn. Where several faults hit one call, the one set first gives the
        // error and faultsMet rises by one.
        ++fault.seen;
        bool fails = fault.seen == fault.nth || (fault.fromThenOn && fault.seen > fault.nth);
        if (fails && error == 0) error = fault.error;
    }
    if (error != 0) ++doubles.faultsMet;
    return error;
}

// At most one rule is used up per call, the first that fits. A spent rule stays in the list but is
// passed over, so a later one can still match.
uint16_t HostCriticalErrorFor(HostCall call, const std::string& dosPath) {
    if (doubles.criticalErrorRules.empty()) return 0;
    std::string path = UpperCase(dosPath);
    for (CriticalErrorRule& rule : doubles.criticalErrorRules) {
        if (rule.call != HostCallAny && rule.call != call) continue;
        if ((!rule.always && rule.left == 0) || path.find(rule.pathPart) == std::string::npos) continue;
        if (!rule.always) --rule.left;
        return HostRaiseCriticalError();
    }
    return 0;
}

// Grants the smallest of the count, a pending short write and what the quota leaves: with a quota
// of 1000 and 900 written, a write of 512 gets 100. Nothing is booked here; the caller must report
// through HostNoteWritten, or the next call sees the same room again.
uint16_t HostWriteRoom(uint16_t count) {
    uint16_t allowed = count;
    if (doubles.shortWritePending) {
        // Used up by this request even if it asks for fewer bytes than the short write allows.
        doubles.shortWritePending = false;
        if (doubles.shortWriteBytes < allowed) allowed = doubles.shortWriteBytes;
    }
    if (doubles.diskQuota != 0) {
        // The comparison keeps the unsigned subtraction from wrapping when the quota is set below
        // what is already written.
        uint64_t room = doubles.bytesWritten >= doubles.diskQuota ? 0 : doubles.diskQuota - doubles.bytesWritten;
        if (room < allowed) allowed = static_cast<uint16_t>(room);
    }
    return allowed;
}

void HostNoteWritten(uint16_t bytes) { doubles.bytesWritten += bytes; }

uint32_t HostMemoryLimit() { return doubles.memoryLimit; }
void HostNoteMemoryInUse(uint32_t bytes) {
    if (bytes > doubles.memoryPeak) doubles.memoryPeak = bytes;
}

void HostBeforeExit(uint8_t exitCode) {
    if (doubles.exitThrows) throw HostProgramExit{exitCode};
}

bool HostRecordScreenCharacter(uint8_t character) {
    doubles.transcript += static_cast<char>(character);
    return doubles.terminalEcho;
}

// The screen is recorded before the queue is looked at, so a read that finds no key leaves its
// picture too. In that case `key` is left as it was.
bool HostTakeScriptedKey(uint16_t& key) {
    CountAgainstLimit();
    ++doubles.keysRead;
    std::vector<std::string> screen;
    for (uint8_t row = 0; row < 25; ++row) screen.push_back(HostScreenRow(row));
    doubles.screensAtKeyReads.push_back(screen);
    if (doubles.queuedKeys.empty()) return false;
    key = doubles.queuedKeys.front();
    doubles.queuedKeys.pop_front();
    if (key == HostKeyCtrlBreak) {
        // A break is noted when its key is read, not when it is queued, and only if a catch is in
        // force by then; the key 0000h is delivered either way.
        if (doubles.catchingBreaks) doubles.breakNoted = true;  // interrupt 1Bh
        key = 0x0000;
    }
    return true;
}

// ---- the break catch of platform/ctrl_break.h ------------------------------

void BeginBreakCatch() { doubles.catchingBreaks = true; }
void BeginDosBreakCatch() { doubles.catchingBreaks = true; }
// Asking does not clear the note: once set, it stays until HostResetForTest.
bool BreakRequested() { return doubles.breakNoted; }

// Not counted against the call limit, so a loop that only polls this is not ended by it.
bool HostHasScriptedKey() { return !doubles.queuedKeys.empty(); }
bool HostKeysFromTerminal() { return doubles.terminalEcho; }

bool HostCurrentDirectoryOverride(std::string& dosDirectory) {
    if (!doubles.directoryOverridden) return false;
    dosDirectory = doubles.overriddenDirectory;
    return true;
}

uint8_t HostFileSharingState() { return doubles.fileSharingState; }
bool HostBeneathByLevels() { return doubles.beneathByLevels; }
void HostNoteSpeaker(const std::string& event) { doubles.speakerEvents.push_back(event); }
