// Redirections in a child's argument text: "<" standard input, ">" and ">>"
// standard output (">>" appends), ">&" and ">&>" standard error. They are
// taken out of the text and kept in three slots for the length of one run.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// A filled slot holds the file name, or ">" and the name when appending,
// zero-terminated so that it can be handed to DOS. Slots come from a small
// pool in the launcher's own data, not from DOS memory blocks: a DOS block
// would belong to the program and join the swapped memory.
struct RedirectionSlots {
    CountedString* stdinName;
    CountedString* stdoutName;
    CountedString* stderrName;
};

void ClearSlots(RedirectionSlots& slots);
void ReleaseSlots(RedirectionSlots& slots);
// p is the 1-based position of the first "<" or ">" in text. False on an
// operator without a file name, a stream redirected twice, or no room for
// a name.
bool ParseRedirections(CountedString& text, uint16_t p, RedirectionSlots& slots);
