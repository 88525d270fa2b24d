// Method 1 (shrunk): LZW codes of 9 to 13 bits over a code table that is
// only ever partly cleared.
#pragma once
#include <stdint.h>

// Obtains and initialises the code table, the free list and the decode
// stack; false at the first block that cannot be obtained.
bool AllocateUnshrinkTables();
void FreeUnshrinkTables();
// Decodes the current member from the archive input into the output buffer.
void Unshrink();
