// GORAX.EXE's member selection (IsSelected, extract_member.h): a pattern
// and a member name are both taken as DOS paths relative to the current
// drive and directory, expanded, split into directory, name and extension,
// and compared part by part; a member is selected when any of the patterns
// (at least "*.*") matches it.
#pragma once
#include "common/counted_string.h"

struct SplitPathParts {
    CountedString directory;  // up to and including the last "\" or ":", first 67 characters
    CountedString name;       // up to the first ".", first 8 characters
    CountedString extension;  // after that ".", first 3 characters
};

bool MatchMemberName(const CountedString& pattern, const CountedString& memberName);
// "*" and "?" work in both strings alike; letters compare without regard to case.
bool MatchWildcard(const CountedString& a, const CountedString& b);
void ExpandPath(const CountedString& path, CountedString& fullPath);
void SplitPath(const CountedString& fullPath, SplitPathParts& parts);
