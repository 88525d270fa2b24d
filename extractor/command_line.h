// The extractor's command line: GORAX archive [argument ...]. Every argument
// after the archive is the target directory or a member pattern, decided by
// looking at the disk.
#pragma once
#include <stdint.h>
#include "common/counted_string.h"
#include "extractor/path_text.h"

enum : uint16_t { MaxPatterns = 20 };

struct ExtractorOptions {
    PathText archiveName;  // upper-cased, ".PAK" added when it has no dot
    PathText targetDir;    // empty, "X:", or ending in a backslash
    CountedString patterns[MaxPatterns];
    uint16_t patternCount;      // 1..20 after parsing
};

extern ExtractorOptions extractorOptions;

// Fills extractorOptions from the arguments as the system hands them over,
// or else from the command tail, split into words at blanks (any character
// of code 32 or below; there is no quoting). With no argument at all the
// program ends at once, silently, with exit code 0. A word too long for a
// path ends it too, with a message. With `patternsOnly` (the native tool's
// listing and testing, which write nothing) every word after the archive is
// a member pattern, and the disk is not looked at.
void ParseCommandLine(const char* commandTail, bool patternsOnly = false);
