// The swap file: its name where DOS cannot make one up (before DOS 3), and
// its length reserved before anything is written to it.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "platform/files.h"

// Appends "$$AAAAAA.AAA" to the directory and counts it up while a file of
// that name exists: the last letter runs through the alphabet, then the one
// before it, the dot passed over. False, with no name to use, once the count
// would reach the "$$" (the search ends there rather than going on into the
// directory part of the path).
bool MakeSwapFileName(CountedString& path);

// Makes the open file `bytes` long by one write at its last byte, then moves
// back to its start. False when the disk has no room: DOS reports a write
// that found none as a success of 0 bytes, so the count decides.
bool ExtendSwapFile(FileHandle file, uint32_t bytes);
