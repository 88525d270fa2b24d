// The native gorax's member selection (IsSelected, extract_member.h): shell
// patterns over the whole stored name, as unzip takes them: "*" (which
// crosses "/" too), "?", "[...]", and "\" to take the next character as it
// is; letters with their case, or without it under -C. Without a pattern
// every member is selected.
#pragma once

// Writes "gorax: PATTERN: no member matches" for each pattern that selected
// no member; true when there was one.
bool ReportUnmatchedPatterns();

// Whether the patterns select a member of this name, with nothing noted
// (IsSelected notes which patterns matched): for a look ahead at the members.
bool PatternsSelect(const char* name);
