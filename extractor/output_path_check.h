// GORAX.EXE's output paths: the target directory followed by the member's
// name, and the last word on where that file would land: the system's own
// reading of the output path must lie inside its reading of the target
// directory. The name rule judges names as DOS stores them; this check
// catches whatever a DOS version or a redirector reads differently.
#pragma once
#include "extractor/path_text.h"

// The target directory followed by the member's name; false when that does
// not fit a path (it is never cut short: two members could land on one name).
bool MemberOutputPath(PathText& path);

// True when the path lies below the target directory; false too when the
// system cannot resolve the path or the target.
bool OutputPathInTarget(const char* outputPath);

// True when the system reads the path as the archive being read, or cannot
// tell: writing there would replace the archive with the member and read
// the rest of the run from the member.
bool OutputPathIsArchive(const char* outputPath);
