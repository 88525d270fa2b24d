#include "tools/shrink_code_table.h"

#include <stddef.h>

#include <algorithm>
#include <vector>

namespace {

// Adds the string's code unless the lookup holds the string already.
void LinkChild(ShrinkCodeTable& table, uint32_t key, uint16_t code) {
    uint32_t slot = ChildHome(table, key);
    while (table.childKey[slot] != NoChildKey) {
        if (table.childKey[slot] == key) return;
        slot = (slot + 1) & ChildSlotMask(table);
    }
    table.childKey[slot] = key;
    table.childCode[slot] = code;
}

// Drops the string when the lookup holds it under this code. The keys
// after it in its run move back where their probe allows, so that every key
// stays reachable from its home slot without a gap.
void UnlinkChild(ShrinkCodeTable& table, uint32_t key, uint16_t code) {
    const uint32_t mask = ChildSlotMask(table);
    uint32_t slot = ChildHome(table, key);
    for (;; slot = (slot + 1) & mask) {
        if (table.childKey[slot] == NoChildKey) return;
        if (table.childKey[slot] == key) break;
    }
    if (table.childCode[slot] != code) return;
    uint32_t hole = slot;
    for (uint32_t next = (hole + 1) & mask; table.childKey[next] != NoChildKey; next = (next + 1) & mask) {
        uint32_t home = ChildHome(table, table.childKey[next]);
        // The key at next may fill the hole when its home does not lie
        // after the hole on the way to next.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            table.childKey[hole] = table.childKey[next];
            table.childCode[hole] = table.childCode[next];
            hole = next;
        }
    }
    table.childKey[hole] = NoChildKey;
}

}  // namespace

void InitShrinkCodeTable(ShrinkCodeTable& table) {
    for (uint32_t code = 0; code < ShrinkTableSize; ++code) {
        table.prefixCode[code] = NoCode;
        table.suffixByte[code] = code < 256 ? static_cast<uint8_t>(code) : 0;
        table.childCount[code] = 0;
        table.freeCodes[code] = static_cast<uint16_t>(code);
    }
    table.nextFree = FirstAssignedCode;
    for (uint32_t slot = 0; slot < MaxChildSlots; ++slot) table.childKey[slot] = NoChildKey;
    table.childSlotBits = MaxChildSlotBits;
    table.usableLimit = ShrinkTableSize;
    table.lastAssigned = 0;
    table.highestInUse = 0;
    table.untouchedFrom = FirstAssignedCode;
}

void SetUsableLimit(ShrinkCodeTable& table, uint16_t limit) {
    table.usableLimit = limit;
    uint8_t bits = 1;
    while (bits < MaxChildSlotBits && (1u << bits) < 2u * limit) bits++;
    table.childSlotBits = bits;
}

void CopyShrinkCodeTable(ShrinkCodeTable& to, const ShrinkCodeTable& from) {
    size_t codes = to.untouchedFrom > from.untouchedFrom ? to.untouchedFrom : from.untouchedFrom;
    std::copy(from.prefixCode, from.prefixCode + codes, to.prefixCode);
    std::copy(from.suffixByte, from.suffixByte + codes, to.suffixByte);
    std::copy(from.childCount, from.childCount + codes, to.childCount);
    std::copy(from.freeCodes, from.freeCodes + codes, to.freeCodes);
    size_t slots = size_t(1) << (to.childSlotBits > from.childSlotBits ? to.childSlotBits : from.childSlotBits);
    std::copy(from.childKey, from.childKey + slots, to.childKey);
    std::copy(from.childCode, from.childCode + slots, to.childCode);
    to.nextFree = from.nextFree;
    to.childSlotBits = from.childSlotBits;
    to.usableLimit = from.usableLimit;
    to.lastAssigned = from.lastAssigned;
    to.highestInUse = from.highestInUse;
    to.untouchedFrom = from.untouchedFrom;
}

uint16_t AddCode(ShrinkCodeTable& table, uint16_t prefix, uint8_t byte) {
    if (table.nextFree >= ShrinkTableSize) return NoCode;
    uint16_t code = table.freeCodes[table.nextFree++];
    table.prefixCode[code] = prefix;
    table.suffixByte[code] = byte;
    table.childCount[prefix]++;
    // A string the table already holds gets a second code (the reader does
    // not look for duplicates); the lookup keeps the first one.
    if (code < table.usableLimit) LinkChild(table, ChildKey(prefix, byte), code);
    table.lastAssigned = code;
    if (code > table.highestInUse) table.highestInUse = code;
    if (code >= table.untouchedFrom) table.untouchedFrom = static_cast<uint16_t>(code + 1);
    return code;
}

void PartialClear(ShrinkCodeTable& table) {
    // The reader collects the leaves in ascending order on its stack and pops
    // them from the highest down, so every freed code goes to the front of
    // the free list and the list ends up ascending. Child counts drop as the
    // leaves go, but a code that loses its last child here stays assigned:
    // the leaves are all chosen before any is freed. The untouched codes are
    // leaves too; they already stand last on the list, in order.
    uint16_t leaves[ShrinkTableSize];
    uint32_t count = 0;
    for (uint32_t code = FirstAssignedCode; code < table.untouchedFrom; ++code) {
        if (table.childCount[code] == 0) leaves[count++] = static_cast<uint16_t>(code);
    }
    table.nextFree = table.untouchedFrom;
    while (count > 0) {
        uint16_t code = leaves[--count];
        uint16_t prefix = table.prefixCode[code];
        if (prefix != NoCode) {
            table.childCount[prefix]--;
            UnlinkChild(table, ChildKey(prefix, table.suffixByte[code]), code);
        }
        table.prefixCode[code] = NoCode;
        table.suffixByte[code] = 0;
        table.childCount[code] = 0;
        table.freeCodes[--table.nextFree] = code;
    }
    table.lastAssigned = 0;
    table.highestInUse = 0;
    for (uint32_t code = table.untouchedFrom; code-- > FirstAssignedCode;) {
        if (table.prefixCode[code] != NoCode) {
            table.highestInUse = static_cast<uint16_t>(code);
            break;
        }
    }
}
