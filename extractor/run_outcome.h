// What became of the run, for the native tool's exit code (the DOS program
// ends with the codes its design gives, whatever this says).
#pragma once
#include <stdint.h>

struct RunOutcome {
    bool commandLineUnusable;  // no archive word, or a word too long for a path
    bool patternsGiven;        // GORAX.EXE: the member patterns came from the command line
    bool runFailed;            // a fatal error, or the archive could not be read or closed
    uint32_t membersSelected;
    uint32_t membersFailed;    // refused, skipped, not created, damaged, or with a bad CRC
    bool damageReported;       // a member's data broke its method's rules: reported, passed over
};

extern RunOutcome runOutcome;

// The native tool's exit code for a run that ended with the DOS program's
// `exitCode`:
//   0  every selected member was extracted whole, with a good CRC
//   1  a member failed or was skipped, the run ended early (a failed read of
//      the archive too, which ends GORAX.EXE with its error number), or
//      patterns were given and no member matched them
//   2  a command line it cannot use
enum : uint8_t { NativeExitWhole = 0, NativeExitFailed = 1, NativeExitUsage = 2 };

inline bool NoMemberMatched(const RunOutcome& outcome) {
    return outcome.patternsGiven && outcome.membersSelected == 0;
}

inline uint8_t NativeExitCode(const RunOutcome& outcome, uint8_t exitCode) {
    if (exitCode != 0) return NativeExitFailed;
    if (outcome.commandLineUnusable) return NativeExitUsage;
    if (outcome.runFailed || outcome.membersFailed != 0 || outcome.damageReported) return NativeExitFailed;
    if (NoMemberMatched(outcome)) return NativeExitFailed;
    return NativeExitWhole;
}
