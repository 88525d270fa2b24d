// The extractor's command line: GORAX archive [argument ...]. Every argument
// after the archive is the target directory or a member pattern, decided by
// looking at the disk.
#pragma once
#include "extractor/extractor_options.h"

// Fills extractorOptions from the arguments as the system hands them over,
// or else from the command tail, split into words at blanks (any character
// of code 32 or below; there is no quoting). With no argument at all the
// program ends at once, silently, with exit code 0. A word too long for a
// path ends it too, with a message.
void ParseCommandLine(const char* commandTail);
