// Where a member ends up below the target: its levels, "." dropped, and
// whether it names a directory (a final "/", or a last level "."). Names
// are the member's bytes with their case, "/" the only separator.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

struct MemberPlace {
    std::string directory;  // "/" between the levels
    std::string leaf;       // empty for a directory member
};

MemberPlace PlaceOf(const char* name, size_t length);
// Its levels below the target as one path: what two members share when they
// are one file.
std::string PlaceKey(const MemberPlace& place);

// Each level of a directory path, from the top: "a", "a/b", "a/b/c".
std::vector<std::string> LevelsOf(const std::string& directory);
// ASCII letters folded: a file system that takes names without their case
// makes one file of two names that differ in it.
std::string FoldedAscii(const std::string& text);
