#include "tools/shrink_code_table.h"

#include <stddef.h>

void InitShrinkCodeTable(ShrinkCodeTable& table) {
    for (uint32_t code = 0; code < ShrinkTableSize; ++code) {
        table.prefixCode[code] = NoCode;
        table.suffixByte[code] = code < 256 ? static_cast<uint8_t>(code) : 0;
        table.childCount[code] = 0;
        table.freeCodes[code] = static_cast<uint16_t>(code);
    }
    table.nextFree = FirstAssignedCode;
    table.childOf.assign(static_cast<size_t>(ShrinkTableSize) * 256, 0);
    table.usableLimit = ShrinkTableSize;
    table.lastAssigned = 0;
    table.highestInUse = 0;
}

uint16_t AddCode(ShrinkCodeTable& table, uint16_t prefix, uint8_t byte) {
    if (table.nextFree >= ShrinkTableSize) return NoCode;
    uint16_t code = table.freeCodes[table.nextFree++];
    table.prefixCode[code] = prefix;
    table.suffixByte[code] = byte;
    table.childCount[prefix]++;
    // A string the table already holds gets a second code (the reader does
    // not look for duplicates); the lookup keeps the first one.
    uint16_t& slot = table.childOf[static_cast<uint32_t>(prefix) * 256 + byte];
    if (slot == 0 && code < table.usableLimit) slot = code;
    table.lastAssigned = code;
    if (code > table.highestInUse) table.highestInUse = code;
    return code;
}

void TakeBackLastCode(ShrinkCodeTable& table) {
    uint16_t code = table.freeCodes[--table.nextFree];
    uint16_t prefix = table.prefixCode[code];
    table.childCount[prefix]--;
    uint16_t& slot = table.childOf[static_cast<uint32_t>(prefix) * 256 + table.suffixByte[code]];
    if (slot == code) slot = 0;
    table.prefixCode[code] = NoCode;
    table.suffixByte[code] = 0;
}

void PartialClear(ShrinkCodeTable& table) {
    // The reader collects the leaves in ascending order on its stack and pops
    // them from the highest down, so every freed code goes to the front of
    // the free list and the list ends up ascending. Child counts drop as the
    // leaves go, but a code that loses its last child here stays assigned:
    // the leaves are all chosen before any is freed.
    std::vector<uint16_t> leaves;
    for (uint32_t code = FirstAssignedCode; code < ShrinkTableSize; ++code) {
        if (table.childCount[code] == 0) leaves.push_back(static_cast<uint16_t>(code));
    }
    table.nextFree = ShrinkTableSize;
    while (!leaves.empty()) {
        uint16_t code = leaves.back();
        leaves.pop_back();
        uint16_t prefix = table.prefixCode[code];
        if (prefix != NoCode) {
            table.childCount[prefix]--;
            uint16_t& slot = table.childOf[static_cast<uint32_t>(prefix) * 256 + table.suffixByte[code]];
            if (slot == code) slot = 0;
        }
        table.prefixCode[code] = NoCode;
        table.suffixByte[code] = 0;
        table.childCount[code] = 0;
        table.freeCodes[--table.nextFree] = code;
    }
    table.lastAssigned = 0;
    table.highestInUse = 0;
    for (uint32_t code = ShrinkTableSize - 1; code >= FirstAssignedCode; --code) {
        if (table.prefixCode[code] != NoCode) {
            table.highestInUse = static_cast<uint16_t>(code);
            break;
        }
    }
}
