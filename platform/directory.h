// Directory search, current drive and directory (DOS functions 4Eh/4Fh, 19h,
// 0Eh, 47h, 3Bh, 39h). Every call returning uint16_t gives 0 or the DOS error code
// (18: no more files).
#pragma once
#include <stdint.h>
#include "platform/far_memory.h"
#include "platform/files.h"  // the attribute bits

enum : uint16_t { DosErrorNoMoreFiles = 18 };

// The layout of the DOS disk transfer area during a search; `reserved` holds
// the search state between FindFirst and FindNext.
struct FindResult {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];  // zero-terminated 8.3 name
} __attribute__((packed));

// Finds the first entry matching the pattern (wildcards allowed) among normal
// files and those with the given extra attributes (AttributeDirectory, ...).
uint16_t FindFirst(const char* pattern, uint8_t attributes, FindResult& result);
uint16_t FindNext(FindResult& result);

// 0 = A, 1 = B, 2 = C, ...
uint8_t GetCurrentDrive();
// Makes the drive the current one (function 0Eh). DOS reports no error for
// a drive that does not exist, so the result is checked with 19h: 0, or 15
// (invalid drive) when the drive did not become current.
uint16_t SelectDrive(uint8_t drive);
// The current directory of a drive (0 = default, 1 = A, ...) from its root,
// without drive and without leading backslash: "" at the root, "GAMES\OLD"
// below it. `path` must hold 64 bytes.
uint16_t GetCurrentDirectory(uint8_t drive, char* path);
uint16_t ChangeDirectory(const char* path);
uint16_t MakeDirectory(const char* path);

// The disk transfer area (DOS 2Fh, 1Ah): FindFirst and FindNext move it to
// their record; code that must leave it as it found it saves it first.
FarPointer GetDiskTransferArea();
void SetDiskTransferArea(FarPointer area);

// The path as the system itself resolves it (function 60h): drive, every
// directory from the root, "." and ".." taken out, blanks dropped, letters in
// upper case. `trueName` must hold TrueNameSize bytes (DOS writes at most
// 128; host paths can be longer).
#ifdef TARGET_DOS
enum : uint16_t { TrueNameSize = 128 };
#else
enum : uint16_t { TrueNameSize = 4096 };
#endif
uint16_t GetTrueName(const char* path, char* trueName);
