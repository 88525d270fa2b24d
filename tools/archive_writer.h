// Writes ".PAK" archives: for each member a local header and its data, then
// the central directory and its end record, so that any ZIP reader takes
// the archive too (the extractor itself stops at the first central header).
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "tools/pak_member.h"

// Version 1.0 (10) is what the tools of that time put in for stored, shrunk
// and reduced members, as "needed to extract" and as "made by" (MS-DOS).
enum : uint16_t { PakVersion = 10 };

std::vector<uint8_t> BuildPakArchive(const std::vector<PakMember>& members);

// Writes to a fresh file next to path and renames it over path only when
// everything is written, so that a failure leaves no half archive behind.
// On failure, false and a message in error.
bool WritePakArchive(const std::string& path, const std::vector<PakMember>& members, std::string& error);

// nullptr when name can be a member name; else why not. Names go into the
// target directory unchanged, so absolute names and ".." would escape it;
// the extractor takes at most 255 bytes.
const char* MemberNameProblem(const std::string& name);
