// SwapAndExec: runs the child with all but the resident area of the
// program's memory on the swap medium that PrepareSwap reserved, and
// brings everything back (or ends the program with exit code 255).
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "launcher/redirections.h"

uint16_t SwapAndExec(uint16_t options, const CountedString& programPath, const CountedString& argumentText,
                     const RedirectionSlots& slots);
