// The file-sharing installation check (multiplex interrupt 2Fh, AX = 1000h).
#pragma once
#include <stdint.h>

enum : uint8_t { FileSharingLoaded = 0xFF };

// The status byte the check returns: FFh when file sharing is loaded; 00h
// (not loaded, may be loaded) or 01h (not loaded, may not be) otherwise.
uint8_t FileSharingState();
