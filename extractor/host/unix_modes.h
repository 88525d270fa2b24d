// The executable bits a member made on Unix carries. Info-ZIP's zip keeps a
// file's mode where the central directory describes the member: the "made
// by" host 3 (Unix) and the high 16 bits of the external attributes. The
// member loop reads front to back and meets the central directory only
// where the members end, so the native tool reads it first, once, into a
// table by each member's local header offset. An archive whose central
// directory cannot be found or read has no modes: every file gets the
// default one.
#pragma once
#include <stdint.h>

#include "platform/host/beneath_target.h"  // FileIdentity

// Reads the central directory of the archive named in extractorOptions.
void ReadUnixModes();
// The executable bits (of 0111) of the member whose local header starts at
// `headerOffset`; 0 for a member without Unix modes.
uint16_t UnixExecutableBits(uint32_t headerOffset);
// True when some member has executable bits (the offsets are worth taking)
// and the central directory read is that of `archive`, the file the member
// loop reads: the archive is opened by name for each, and a file put in its
// place between the two opens lends it no modes.
bool HaveUnixModes(const FileIdentity& archive);
