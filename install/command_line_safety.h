// Paths that the installer puts into child command lines (the typed install
// directory, the fields of CONFIG.1) must stay one plain word there. A blank
// would split it into two arguments, "<", ">" and "|" would redirect or
// pipe, "*" and "?" would make a COPY of one file a COPY of many, and the
// command interpreter also takes "/" as a switch, "+" as joining files and
// ",", ";", "=" and '"' as separators. Control characters (tab, carriage
// return, ...) end or split a DOS command line.
#pragma once

#include "common/counted_string.h"

// The characters that must not appear, shown to the operator in messages.
extern const char UnsafeCommandCharacters[];

// True when the path can go into a command line as it stands.
bool IsSafeCommandWord(const CountedString& word);
