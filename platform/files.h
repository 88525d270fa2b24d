// Files through DOS handles. Paths are zero-terminated DOS paths (drive
// letter, backslashes; DOS accepts "/" too); so are they in the DOS model of
// the host tests (platform/host/doubles/). The native platform takes a
// Linux path as it stands, and opens by name only what it reads (OpenFile).
// Every call returns 0 or the DOS error code of the failed call: 2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid
// handle.
#pragma once
#include <stdint.h>
#include "platform/far_memory.h"

typedef uint16_t FileHandle;

// Room for a path with its zero byte: DOS paths fit in 255 characters; a
// Linux path can be as long as the system's own limit.
#ifdef TARGET_DOS
enum : uint16_t { PathCapacity = 256 };
#else
enum : uint16_t { PathCapacity = 4096 };
#endif

// Access modes of DOS function 3Dh: the low bits give the access, bits 4-6
// the sharing mode.
enum : uint8_t {
    AccessRead = 0x00,
    AccessWrite = 0x01,
    AccessReadWrite = 0x02,
    ShareCompatible = 0x00,
    ShareDenyAll = 0x10,
    ShareDenyWrite = 0x20,
    ShareDenyRead = 0x30,
    ShareDenyNone = 0x40,
};

// File attributes (DOS): also the search attributes of FindFirst.
enum : uint8_t {
    AttributeReadOnly = 0x01,
    AttributeHidden = 0x02,
    AttributeSystem = 0x04,
    AttributeVolume = 0x08,
    AttributeDirectory = 0x10,
    AttributeArchive = 0x20,
};

enum : uint8_t { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

uint16_t OpenFile(const char* path, uint8_t accessMode, FileHandle& handle);
// Creates the file, or truncates an existing one to zero bytes (DOS 3Ch).
// The DOS model of the host tests replaces an existing file by a new one
// instead, so that another name for its data (a hard link, a symbolic one)
// keeps what it holds.
uint16_t CreateFile(const char* path, uint8_t attributes, FileHandle& handle);
// Creates a new file under a name nobody has in the directory (DOS 5Ah).
// `directory` is a zero-terminated path ending in a backslash, in a buffer
// with room for 13 more characters: the name chosen is appended to it.
uint16_t CreateUniqueFile(char* directory, uint8_t attributes, FileHandle& handle);
uint16_t CloseFile(FileHandle handle);
// `done` is the number of bytes moved; fewer than asked is not an error by
// itself (end of file on reading, a full disk on writing).
uint16_t ReadFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done);
uint16_t WriteFile(FileHandle handle, FarPointer buffer, uint16_t count, uint16_t& done);
// Cuts the file at the handle's position: what lay beyond it is gone (DOS:
// a write of zero bytes).
uint16_t TruncateFile(FileHandle handle);
// From the start the distance is taken as unsigned (up to 4 GiB - 1).
uint16_t SeekFile(FileHandle handle, uint8_t origin, int32_t distance, uint32_t& newPosition);
// DOS packed date and time of an open file (function 57h).
uint16_t GetFileDateTime(FileHandle handle, uint16_t& date, uint16_t& time);
uint16_t SetFileDateTime(FileHandle handle, uint16_t date, uint16_t time);
uint16_t DeleteFile(const char* path);
// The attribute byte of a file or directory (DOS 4300h).
uint16_t GetFileAttributes(const char* path, uint8_t& attributes);

// Device information word of an open handle (IOCTL function 4400h); a handle
// on a character device (CON, NUL, a driver's device) has bit 7 set.
enum : uint16_t { DeviceInfoCharacterDevice = 0x0080 };
uint16_t GetDeviceInformation(FileHandle handle, uint16_t& information);

#ifndef TARGET_DOS
// The native tools only: reads and writes longer than a 16-bit count, for
// the bytes of stored members, which pass from the archive to their files
// in long runs. Errors as ReadFile's and WriteFile's.
uint16_t ReadFileLong(FileHandle handle, FarPointer buffer, uint32_t count, uint32_t& done);
uint16_t WriteFileLong(FileHandle handle, FarPointer buffer, uint32_t count, uint32_t& done);
#endif
