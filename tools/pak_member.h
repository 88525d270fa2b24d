// One member of a ".PAK" archive, compressed and ready to be written.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "common/archive_format.h"
#include "common/dos_date_time.h"

// What to do with a member's bytes: one method; Best, which tries every
// method and keeps the smallest result (stored on a tie or when nothing is
// smaller than the bytes themselves); or StoreOrShrink, pakmake's default,
// the smaller of stored and shrunk: the methods every ZIP reader that
// knows the old methods reads (Debian's unzip has no unreducing).
enum class MethodChoice : uint8_t {
    Store = MethodStored,
    Shrink = MethodShrunk,
    Reduce1 = MethodReduced1,
    Reduce2,
    Reduce3,
    Reduce4 = MethodReduced4,
    Best,
    StoreOrShrink,
};

// How hard the encoders try, as ZIP archivers count it: 1 the fastest, 9
// the smallest; the default keeps most of what 9 gains.
enum : uint8_t { FastestLevel = 1, DefaultLevel = 6, SmallestLevel = 9 };

struct PakMember {
    std::string name;  // stored as it is: relative, "/" between directories
    uint16_t method;
    DosDateTime modified;
    uint32_t crc32;
    uint32_t uncompressedSize;
    std::vector<uint8_t> data;  // the compressed bytes, compressedSize of them
    // The file's type and permission bits as stat gives them, recorded as a
    // Unix archiver records them; 0: recorded as made on DOS.
    uint32_t unixMode = 0;
};

uint32_t ComputeCrc32(const uint8_t* bytes, size_t size);

// Empty data is stored when a reduced method is asked for: a reduced
// member always decodes at least one byte.
// The result depends on the bytes, the choice and the level only; the
// encoders run on up to `threads` threads (0: every core).
PakMember MakePakMember(const std::string& name, const std::vector<uint8_t>& bytes, MethodChoice choice,
                        DosDateTime modified, uint8_t level = DefaultLevel, unsigned threads = 0);

// "store", "shrink", "reduce1" to "reduce4", "best"; false for anything else.
bool ParseMethodChoice(const std::string& word, MethodChoice& choice);
const char* MethodName(uint16_t method);
