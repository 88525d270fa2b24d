// The last word on where a member's file would land: the system's own
// reading of the output path must lie inside its reading of the target
// directory. The name rule judges names as DOS stores them; this check
// catches whatever a DOS version or a redirector reads differently.
#pragma once

// True when the path lies below the target directory; false too when the
// system cannot resolve the path or the target.
bool OutputPathInTarget(const char* outputPath);
