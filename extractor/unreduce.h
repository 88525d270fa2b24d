// Methods 2 to 5 (reduced with factor 1 to 4): bytes coded as literals or as
// indexes into the follower set of the byte before, and that byte stream
// escaped with 0x90 for copies from the last 4096 bytes of output.
#pragma once
#include <stdint.h>
#include "common/reduce_format.h"

// Obtains the follower sets and the window; false at the first block that
// cannot be obtained.
bool AllocateUnreduceTables();
void FreeUnreduceTables();
// Decodes the current member until its uncompressed size is written.
void Unreduce(uint8_t factor);
