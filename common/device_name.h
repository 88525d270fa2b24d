// The devices every DOS has: CON, AUX, PRN, NUL, COM1-COM4, LPT1-LPT3 and
// CLOCK$. DOS opens, finds and loads the device for a file name whose base
// name is one of them, whatever its extension, its directory or its letter
// case, and with blanks in it dropped (as DOS drops them when it stores a
// name). The archive member rule and the launcher's program search both
// judge names with it.
#pragma once
#include <stdint.h>

// `name` is the last component of a path (no separators): its base name,
// the text before its first dot, is compared without its blanks.
bool IsDeviceName(const char* name, uint16_t length);
