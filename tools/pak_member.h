// One member of a ".PAK" archive, compressed and ready to be written.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "common/archive_format.h"
#include "common/dos_date_time.h"

// What to do with a member's bytes: one method, or Best, which tries every
// method and keeps the smallest result (stored on a tie or when nothing is
// smaller than the bytes themselves).
enum class MethodChoice : uint8_t {
    Store = MethodStored,
    Shrink = MethodShrunk,
    Reduce1 = MethodReduced1,
    Reduce2,
    Reduce3,
    Reduce4 = MethodReduced4,
    Best,
};

struct PakMember {
    std::string name;  // stored as it is: relative, "/" between directories
    uint16_t method;
    DosDateTime modified;
    uint32_t crc32;
    uint32_t uncompressedSize;
    std::vector<uint8_t> data;  // the compressed bytes, compressedSize of them
};

uint32_t ComputeCrc32(const uint8_t* bytes, size_t size);

// Empty data is stored when a reduced method is asked for: a reduced
// member always decodes at least one byte.
PakMember MakePakMember(const std::string& name, const std::vector<uint8_t>& bytes, MethodChoice choice,
                        DosDateTime modified);

// "store", "shrink", "reduce1" to "reduce4", "best"; false for anything else.
bool ParseMethodChoice(const std::string& word, MethodChoice& choice);
const char* MethodName(uint16_t method);
