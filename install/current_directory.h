// The current drive and directory as the installer keeps and restores them:
// one text with drive letter, colon and backslash ("C:\DIST", "A:\").
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// The current directory of the current drive, with its drive; 0 or the DOS
// error.
uint16_t GetCurrentPath(CountedString& path);
// The current directory of one drive (1 = A, 2 = B, ...), with its drive.
uint16_t GetDrivePath(uint8_t drive, CountedString& path);
// Changes the current directory, and the current drive when the path names
// one ("C:\TAVERO" makes C current, then its directory \TAVERO; "D:" only
// selects D). 0 or the DOS error (15 for a drive that does not exist).
uint16_t ChangeDirectoryAndDrive(const CountedString& path);
// 1 for "A:...", 2 for "B:...", ...; 0 when the path names no drive.
uint8_t DriveOfPath(const CountedString& path);
