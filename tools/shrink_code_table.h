// The encoder's copy of the code table that the unshrinker builds while it
// reads. Every code the encoder sends must mean, in the reader's table at
// that moment, exactly the string the encoder meant; so this table follows
// the reader step for step: the same free list, the same order of handing
// out codes, the same child counts, the same partial clear. Only the lookup
// from (prefix, byte) to code is the encoder's own.
#pragma once
#include <stdint.h>
#include <vector>

#include "common/shrink_format.h"

enum : uint16_t { NoCode = 0xFFFF };

struct ShrinkCodeTable {
    uint16_t prefixCode[ShrinkTableSize];
    uint8_t suffixByte[ShrinkTableSize];
    uint16_t childCount[ShrinkTableSize];
    uint16_t freeCodes[ShrinkTableSize];  // slots 257 to 8191 in use
    uint16_t nextFree;                    // 8192: no free code
    // childOf[prefix * 256 + byte]: an assigned code for that string, or 0
    // (no assigned code is below 257, so 0 cannot be a real answer).
    std::vector<uint16_t> childOf;
    // Codes from this one up are assigned like any other (the reader assigns
    // them) but never looked up, so the encoder never sends them: that keeps
    // every code within a chosen width.
    uint16_t usableLimit;
    // The code most recently assigned (0: none since the last clear) and
    // the highest code in use; see SafeToClear in the encoder.
    uint16_t lastAssigned;
    uint16_t highestInUse;
};

void InitShrinkCodeTable(ShrinkCodeTable& table);

inline uint16_t FindChild(const ShrinkCodeTable& table, uint16_t prefix, uint8_t byte) {
    return table.childOf[static_cast<uint32_t>(prefix) * 256 + byte];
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

// Takes back the code the last AddCode assigned, for an encoder that tries a
// way of going on and then goes back to where it was. Codes come back in the
// reverse order of their assignment; lastAssigned and highestInUse are the
// caller's to restore.
void TakeBackLastCode(ShrinkCodeTable& table);

// The reader's partial clear: frees every assigned code that had no child
// when the clear began; the lowest freed code is handed out first afterwards.
void PartialClear(ShrinkCodeTable& table);

// True when the reader's partial clear would free this code.
inline bool FreedByPartialClear(const ShrinkCodeTable& table, uint16_t code) {
    return code >= FirstAssignedCode && table.childCount[code] == 0;
}
