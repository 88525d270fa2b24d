#include "install/current_directory.h"
#include "install/file_operations.h"
#include "platform/directory.h"

namespace {

// The path with its drive, rooted, and ending in a backslash; false when it
// cannot be formed (the drive does not exist, or the result would not fit).
bool AnchorPath(const CountedString& path, CountedString& full) {
    uint8_t drive = DriveOfPath(path);
    CountedString rest;
    if (drive != 0) {
        CopyPart(rest, path, 3, MaxStringLength);
    } else {
        rest = path;
        drive = static_cast<uint8_t>(GetCurrentDrive() + 1);
    }
    if (CharAt(rest, 1) == '\\') {
        // "\BBS" means the root of the drive, as COPY and DOS read it.
        Clear(full);
        AppendChar(full, static_cast<char>('A' + drive - 1));
        AppendChar(full, ':');
    } else {
        // "BBS" and "D:BBS" both lie below that drive's current directory.
        if (GetDrivePath(drive, full) != 0) return false;
        if (LastChar(full) != '\\') AppendChar(full, '\\');
    }
    if (full.length + rest.length + 1 > MaxStringLength) return false;
    Append(full, rest);
    if (LastChar(full) != '\\') AppendChar(full, '\\');
    return true;
}

}  // namespace

bool MakePath(const CountedString& path) {
    CountedString full;
    if (!AnchorPath(path, full)) return true;

    uint16_t backslashes[MaxPathLevels];
    uint8_t count = 0;
    for (uint16_t p = 1; p <= full.length; ++p) {
        if (full.text[p - 1] != '\\') continue;
        if (count == MaxPathLevels) return true;  // deeper than the table: nothing is made
        backslashes[count++] = p;
    }

    // On a drive that does not exist every level would fail as well.
    CountedString drive;
    CopyPart(drive, full, 1, 2);
    if (ChangeDirectoryAndDrive(drive) != 0) return true;

    bool failed = false;

    // The root (the first backslash) is never entered or made.
    for (uint8_t level = 1; level < count; ++level) {
        CountedString prefix;
        CopyPart(prefix, full, 1, static_cast<uint16_t>(backslashes[level] - 1));
        if (ChangeDirectoryAndDrive(prefix) == 0) continue;
        if (MakeDirectory(prefix.text) != 0 || ChangeDirectoryAndDrive(prefix) != 0) failed = true;
    }
    return failed;
}
