// The extractor's command line: GORAX archive [argument ...]. Every argument
// after the archive is the target directory or a member pattern, decided by
// looking at the disk.
#pragma once
#include <stdint.h>
#include "common/counted_string.h"

enum : uint16_t { MaxPatterns = 20 };

struct ExtractorOptions {
    CountedString archiveName;  // upper-cased, ".PAK" added when it has no dot
    CountedString targetDir;    // empty or ending in a backslash
    CountedString patterns[MaxPatterns];
    uint16_t patternCount;      // 1..20 after parsing
};

extern ExtractorOptions extractorOptions;

// Fills extractorOptions from the command tail; with no argument at all the
// program ends at once, silently, with exit code 0.
void ParseCommandLine(const char* commandTail);
