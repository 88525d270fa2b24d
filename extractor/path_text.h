// Paths the extractor builds: the archive's name, the target directory, and
// each output path (target directory followed by the member's name). As
// long as the system's paths can be (PathCapacity); a path that does not fit
// is never cut short: the caller is told, and refuses it.
#pragma once
#include <stdint.h>
#include "platform/files.h"

struct PathText {
    uint16_t length;
    char text[PathCapacity];  // text[length] is always 0
};

inline void ClearPath(PathText& path) {
    path.length = 0;
    path.text[0] = 0;
}

// False, with the path unchanged, when the result would not fit.
inline bool AppendToPath(PathText& path, const char* bytes, uint16_t count) {
    if (count >= PathCapacity - path.length) return false;
    for (uint16_t i = 0; i < count; ++i) path.text[path.length + i] = bytes[i];
    path.length = static_cast<uint16_t>(path.length + count);
    path.text[path.length] = 0;
    return true;
}

inline char LastPathChar(const PathText& path) { return path.length ? path.text[path.length - 1] : 0; }

inline void CutPath(PathText& path, uint16_t length) {
    if (length < path.length) {
        path.length = length;
        path.text[length] = 0;
    }
}
