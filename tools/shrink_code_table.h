// The encoder's copy of the code table that the unshrinker builds while it
// reads. Every code the encoder sends must mean, in the reader's table at
// that moment, exactly the string the encoder meant; so this table follows
// the reader step for step: the same free list, the same order of handing
// out codes, the same child counts, the same partial clear. Only the lookup
// from (prefix, byte) to code is the encoder's own.
#pragma once
#include <stdint.h>

#include "common/shrink_format.h"

enum : uint16_t { NoCode = 0xFFFF };

// The lookup from a string (prefix code, next byte) to its code is a hash
// table of keys prefix * 256 + byte with linear probing, each key at most
// once. It holds at most the 7935 assignable codes, so it never fills. A
// table for narrower codes uses only the first slots (twice the codes it
// can look up, at least), so a copy of it is small.
enum : uint32_t { MaxChildSlotBits = 14, MaxChildSlots = 1u << MaxChildSlotBits, NoChildKey = 0xFFFFFFFF };

inline uint32_t ChildKey(uint16_t prefix, uint8_t byte) { return static_cast<uint32_t>(prefix) * 256 + byte; }

struct ShrinkCodeTable {
    uint16_t prefixCode[ShrinkTableSize];
    uint8_t suffixByte[ShrinkTableSize];
    uint16_t childCount[ShrinkTableSize];
    uint16_t freeCodes[ShrinkTableSize];  // slots 257 to 8191 in use
    uint16_t nextFree;                    // 8192: no free code
    // An assigned code for each string the lookup holds (no assigned code
    // is below 257, so FindChild's 0 cannot be a real answer).
    uint32_t childKey[MaxChildSlots];  // NoChildKey: an empty slot
    uint16_t childCode[MaxChildSlots];
    uint8_t childSlotBits;  // the slots in use: 1 << childSlotBits
    // Codes from this one up are assigned like any other (the reader assigns
    // them) but never looked up, so the encoder never sends them: that keeps
    // every code within a chosen width.
    uint16_t usableLimit;
    // The code most recently assigned (0: none since the last clear) and
    // the highest code in use; see SafeToClear in the encoder.
    uint16_t lastAssigned;
    uint16_t highestInUse;
    // One past the highest code ever assigned: every code from here up is
    // untouched (free, childless, in its own place on the free list), so a
    // partial clear need not look at them.
    uint16_t untouchedFrom;
};

inline uint32_t ChildHome(const ShrinkCodeTable& table, uint32_t key) {
    return (key * 2654435761u) >> (32 - table.childSlotBits);
}
inline uint32_t ChildSlotMask(const ShrinkCodeTable& table) { return (1u << table.childSlotBits) - 1; }

void InitShrinkCodeTable(ShrinkCodeTable& table);

// Codes from `limit` up are never looked up (see usableLimit). Set before
// the first code is assigned.
void SetUsableLimit(ShrinkCodeTable& table, uint16_t limit);

// Makes `to` the same table as `from`, copying only the parts of either
// that have been in use.
void CopyShrinkCodeTable(ShrinkCodeTable& to, const ShrinkCodeTable& from);

// The code of prefix + byte, or 0 when the lookup holds no such string.
inline uint16_t FindChild(const ShrinkCodeTable& table, uint16_t prefix, uint8_t byte) {
    uint32_t key = ChildKey(prefix, byte);
    for (uint32_t slot = ChildHome(table, key);; slot = (slot + 1) & ChildSlotMask(table)) {
        uint32_t found = table.childKey[slot];
        if (found == key) return table.childCode[slot];
        if (found == NoChildKey) return 0;
    }
}

// The code that the next AddCode hands out, or NoCode when the table is full.
// After a partial clear the free list is no longer in code order, so this is
// not nextFree itself.
inline uint16_t CodeAboutToBeAssigned(const ShrinkCodeTable& table) {
    return table.nextFree < ShrinkTableSize ? table.freeCodes[table.nextFree] : uint16_t(NoCode);
}

// Assigns the next free code to prefix + byte, as the reader does when it
// takes in the code after `prefix`. Returns that code, or NoCode when the
// table is full (the reader then assigns nothing either).
uint16_t AddCode(ShrinkCodeTable& table, uint16_t prefix, uint8_t byte);

// The reader's partial clear: frees every assigned code that had no child
// when the clear began; the lowest freed code is handed out first afterwards.
void PartialClear(ShrinkCodeTable& table);

// True when the reader's partial clear would free this code.
inline bool FreedByPartialClear(const ShrinkCodeTable& table, uint16_t code) {
    return code >= FirstAssignedCode && table.childCount[code] == 0;
}
