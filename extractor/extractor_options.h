// What the command line gives the member loop, filled once before it runs
// and read-only afterwards: by ParseCommandLine (command_line.h) in
// GORAX.EXE, by the native gorax's own options (host/native_options.h).
#pragma once
#include <stdint.h>
#include "common/counted_string.h"
#include "extractor/path_text.h"

enum : uint16_t { MaxPatterns = 20 };

struct ExtractorOptions {
    PathText archiveName;  // GORAX.EXE: upper-cased, ".PAK" added when it has no dot
    PathText targetDir;    // GORAX.EXE: empty, "X:", or ending in a backslash
    CountedString patterns[MaxPatterns];  // GORAX.EXE's; the native tool keeps its own
    uint16_t patternCount;      // 1..20 after parsing
};

extern ExtractorOptions extractorOptions;
