// The package's configuration record "CONFIG.1": a file of 10000-byte
// records, of which the installer reads the first to learn where the package
// keeps its command files, menu sets, conference presets and information
// files. Counted strings in 61-byte slots, one for each of the package's
// archives (their offsets are in package_archives.def); every other byte
// belongs to the package and is not looked at.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "platform/far_memory.h"
#include "platform/files.h"

enum : uint16_t {
    ConfigRecordBytes = 10000,
    ConfigSlotCharacters = 60,  // a 61-byte slot: the length byte and 60 characters
};

// The I/O error number of a read that found fewer bytes than one record
// ("read past the end of the file"); the installer ends with it. DOS itself
// reports a short read as a success, so the number is ours; it lies above
// every DOS error code, so it cannot be taken for one.
enum : uint16_t { IOErrorReadPastEnd = 100 };

// The first record, in a DOS memory block of its own (10000 bytes do not
// belong in the data segment).
struct ConfigRecord {
    FarPointer block;
};

// Opens the file for reading only: the installer never writes it, and a
// copy from a CD-ROM carries the read-only attribute. 0 or the DOS error.
uint16_t OpenConfigFile(const CountedString& fileName, FileHandle& handle);
// Reads the first record and closes the file, which is closed whatever
// happens. 0, or the I/O error number: the DOS error of the read or the
// close, IOErrorReadPastEnd for a file shorter than one record, 8 when
// there is no memory for the record.
uint16_t ReadConfigRecord(FileHandle handle, ConfigRecord& record);
void ReleaseConfigRecord(ConfigRecord& record);

// The counted string at the offset. False, with an empty field, when its
// length byte claims more than the slot holds: such a field is bad and
// nothing may be made of it.
bool GetConfigField(const ConfigRecord& record, uint16_t offset, CountedString& field);
