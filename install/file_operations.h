// The installer's contact with the disk: a test for a file and the making
// of a directory path with every missing level. Names may be relative; they
// are taken against the current drive and directory of the moment.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// True when a directory search with the archive attribute finds the name:
// ordinary files (read-only ones too), never directories, hidden or system
// files; a pattern exists when anything matches it.
bool FileExists(const CountedString& name);

// The deepest path MakePath takes: backslashes in the path once it has its
// drive and ends in a backslash ("C:\TAVERO\" holds two).
enum : uint8_t { MaxPathLevels = 30 };

// Makes every missing level of the path. Returns true when some step failed
// (note the sense), false when every level exists or was made. A path
// without a drive or root is anchored to the current directory, one with a
// drive but no root ("D:BBS") to that drive's current directory, and one
// that starts with a backslash to the root of the current drive, as the
// command interpreter reads it. A path with more than MaxPathLevels
// backslashes fails before anything is touched. The current drive and
// directory are left at the deepest level reached: callers save and restore
// them.
bool MakePath(const CountedString& path);
