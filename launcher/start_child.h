// The back half of a run, after the program is resolved, the command line
// rewritten and the redirections parsed: on DOS the memory test, the swap
// medium, the vector exchange and the swapping executor; on the host the
// scripted child of the platform's test double.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "launcher/redirections.h"

// What DOS passes to a child: a count byte, the text and a carriage return
// in 128 bytes. RunProgram refuses a longer text before it gets here.
enum : uint16_t { MaxCommandTail = 126 };

uint16_t StartChild(const CountedString& programPath, const CountedString& argumentText, uint16_t swapOptions,
                    uint16_t neededParagraphs, const RedirectionSlots& slots);
