// The local header in front of each member's data. The archive is read
// strictly front to back; the first central directory header ends the list.
#pragma once
#include <stdint.h>
#include "common/archive_format.h"
#include "common/counted_string.h"

// The 26 bytes that follow the signature, in their order on disk.
struct MemberHeader {
    uint16_t versionNeeded;  // read, not examined
    uint16_t flags;          // read, not examined
    uint16_t method;         // MethodStored, MethodShrunk, MethodReduced1..MethodReduced4
    uint16_t modTime;        // DOS packed time
    uint16_t modDate;        // DOS packed date
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
    CountedString memberName;  // the name bytes exactly as stored
    CountedString extraField;  // not examined
};

extern MemberHeader memberHeader;

inline bool HasDataDescriptor() { return (memberHeader.flags & FlagDataDescriptor) != 0; }
// What a data descriptor gives.
struct DataDescriptor {
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
};
// With the sizes in the local header the descriptor can be passed over once
// the data has been: reads it and answers what it gives.
DataDescriptor PassDataDescriptor();

// True with the next member's header read and the archive at its first data
// byte; false once the member list has ended. Ends the program on a
// malformed header.
bool ReadMemberHeader();
