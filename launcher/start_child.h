// The back half of a run, after the program is resolved, the command line
// rewritten and the redirections parsed: on DOS the memory test, the swap
// medium, the vector exchange and the swapping executor; on the host the
// scripted child of the platform's test double.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "launcher/redirections.h"

uint16_t StartChild(const CountedString& programPath, const CountedString& argumentText, uint16_t swapOptions,
                    uint16_t neededParagraphs, const RedirectionSlots& slots);
