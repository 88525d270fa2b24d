// The one rule for member names that every reader and writer of our archives
// follows. A member's output path is the target directory followed by the
// name, and DOS reads that path its own way: it drops blanks when it turns a
// component into a directory entry (".. " and " . ." are ".."), takes "\"
// and "/" alike as separators, "..." as two levels up on some versions, and
// opens a device (CON, AUX, PRN, NUL, COM1-COM4, LPT1-LPT3, CLOCK$) for a
// last component with that base name, whatever its extension, directory or
// letter case. Each component is judged as DOS will store it.
#pragma once
#include <stdint.h>

enum MemberNameVerdict : uint8_t {
    MemberNameSafe,
    MemberNameLeavesTarget,  // absolute, a drive, a climb, an empty inner component
    MemberNameIsDevice,      // its last component names a DOS device
};

MemberNameVerdict JudgeMemberName(const char* name, uint16_t length);
