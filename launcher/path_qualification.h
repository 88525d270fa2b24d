// Turning a DOS path as people write it (relative or absolute, with or
// without drive, "." and ".." and longer runs of dots, slashes or
// backslashes) into drive, directory from the root, base name and
// extension, letting DOS itself resolve the directory part. Critical errors
// during the call come back as -6, never as a prompt.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// Bits of a non-negative result.
enum : int16_t {
    hasWildcards = 0x0001,
    hasExtension = 0x0002,
    hasName = 0x0004,
    hasDirectory = 0x0008,
    hasDrive = 0x0010,
    fileExists = 0x0020,
    attributeReadOnly = 0x0100,   // the DOS attribute byte, bits 0 to 6, in bits 8 to 14
    isDirectory = 0x1000,
};

// Negative results.
enum : int16_t {
    NoCurrentDirectory = -1,   // the drive's current directory cannot be read
    DirectoryNotFound = -2,    // the directory part cannot be entered or read
    BadRunOfDots = -3,         // dots followed by something else
    BadDriveLetter = -4,
    DirectoryTooLong = -5,     // more than 66 characters
    CriticalErrorSeen = -6,    // overrides every other result
};

// Options.
enum : uint16_t { DirectoryIsNoFile = 0x0001 };

enum : uint16_t { MaxDirectoryLength = 66, MaxBaseName = 8, MaxExtension = 4, MaxFullPath = 80 };

struct QualifiedPath {
    CountedString drive;      // letter and ":"
    CountedString directory;  // from the root, beginning and ending with "\"
    CountedString baseName;   // at most 8 characters
    CountedString extension;  // "." and at most 3 characters, or empty
    CountedString fullPath;   // all four together; empty after an error
};

int16_t QualifyPath(const CountedString& input, uint16_t options, QualifiedPath& result);
// True when DOS reports the path's attributes and it is no directory.
bool IsPlainFile(const CountedString& path);
