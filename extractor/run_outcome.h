// What became of the run, for the native tool's exit code (the DOS program
// ends with the codes its design gives, whatever this says).
#pragma once
#include <stdint.h>

struct RunOutcome {
    bool commandLineUnusable;  // no archive word, or a word too long for a path
    bool patternsGiven;        // the member patterns came from the command line
    bool runFailed;            // a fatal error, or the archive could not be read
    uint32_t membersSelected;
    uint32_t membersFailed;    // refused, skipped, not created, damaged, or with a bad CRC
};

extern RunOutcome runOutcome;
