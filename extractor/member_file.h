// Where a member's bytes go: the file the member loop asks for once a
// member is found fit to be decoded, and gives back when its bytes are out.
// Each program makes it its own way. GORAX.EXE (and the host tests of it,
// over the DOS model): the target directory followed by the member's name,
// a path checked by the system's true names and created by name
// (member_file.cpp). The native gorax: the member's levels opened beneath
// the target's descriptor by the kernel, a temporary name of its own, and a
// rename when the member came out whole (host/native_member_file.cpp).
#pragma once
#include <stdint.h>

enum MemberFileVerdict : uint8_t {
    MemberFileOpen,       // memberOutput takes the member's bytes
    MemberFileRefused,    // its lines are written; the member is not extracted
    MemberFileNotNeeded,  // a directory member: its directory is there, no bytes to write
};

// The output of the current member (memberHeader), open in memberOutput.
MemberFileVerdict OpenMemberFile();
// The member's bytes are out (FlushOutput not yet called): `whole` when all
// of them came out and checked good. Flushes, stamps and closes.
void CloseMemberFile(bool whole);
// A write of the member's bytes failed (`error`, the DOS error of the call)
// or took fewer bytes than it was given (`error` 0: the disk is full): the
// run ends with that said.
[[noreturn]] void MemberFileWriteFailed(uint16_t error);
