// The few operations of the installer that must not fail: going back to a
// saved directory, reading and closing the configuration record. A failure
// ends the program at once with the I/O error number as its exit code.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// Writes byte 254 (a small square) and " I/O error N " + what + " " + name and ends with exit code N.
[[noreturn]] void StopOnIOError(uint16_t error, const char* what, const CountedString& name);
// The current drive and directory; stops when DOS cannot tell them.
CountedString SaveCurrentDirectory();
// Back to the saved drive and directory; stops when that fails.
void ChangeBackTo(const CountedString& savedDir);
