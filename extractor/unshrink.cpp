#include "extractor/unshrink.h"

#include "common/counted_string.h"
#include "common/shrink_format.h"
#include "extractor/bit_reader.h"
#include "extractor/io_report.h"
#include "extractor/memory_blocks.h"
#include "extractor/member_output.h"
#include "extractor/run_outcome.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

enum : uint16_t {
    NoCode = 0xFFFF,
    NoMoreBits = 0xFFFF,
};

// A ShrinkCode entry is five bytes: prefixCode (16 bits), suffixByte,
// childCount (16 bits).
enum : uint16_t { EntryBytes = 5, PrefixAt = 0, SuffixAt = 2, ChildCountAt = 3 };
const uint16_t CodeTableBytes = ShrinkTableSize * EntryBytes;                // 40960
const uint16_t FreeCodesBytes = (LastAssignedCode - FirstAssignedCode + 1) * 2;     // 15870
const uint16_t DecodeStackBytes = ShrinkTableSize * 2;                       // 16384

// What AddCode changes for every code: the decoding loop keeps a copy in
// locals (every byte stored in far memory could otherwise, to the compiler,
// have changed it) and hands it back around each partial clear.
struct Assignment {
    uint16_t nextFree;       // slot of the next code to hand out; 8192 = none left
    // Codes above this one have never been assigned or used as a prefix in
    // this member: free, childless, and each still in the free-list slot of
    // its own number.
    uint16_t highestTouched;
    // Whether a partial clear now could change anything: a code was
    // assigned since the last one, or the last one left codes childless
    // that it did not free (the next clear frees them).
    bool addedSinceClear;
};

struct UnshrinkTables {
    FarPointer codeTable;
    FarPointer freeCodes;    // slot k (257..8191) at (k - 257) * 2
    FarPointer decodeStack;
    Assignment assignment;
    uint16_t leftChildless;
};

UnshrinkTables tables;

void SetEntry(uint16_t code, uint16_t prefix, uint8_t suffix, uint16_t childCount) {
    FarWriteWord(tables.codeTable, code * EntryBytes + PrefixAt, prefix);
    FarWriteByte(tables.codeTable, code * EntryBytes + SuffixAt, suffix);
    FarWriteWord(tables.codeTable, code * EntryBytes + ChildCountAt, childCount);
}
void SetFreeCodeAt(uint16_t slot, uint16_t code) { FarWriteWord(tables.freeCodes, (slot - FirstAssignedCode) * 2, code); }

// A push onto a full stack ends the run, with what is decoded so far
// written out. (The stack's top is kept by its users in a local, the number
// of entries in use, so that it stays in a register over the byte loops.)
[[noreturn]] void ReportStackOverflow(uint16_t stackTop) {
    FlushOutput();
    CountedString line;
    Assign(line, "Stack Overflow (");
    AppendDecimal(line, stackTop);
    AppendText(line, ")!");
    WriteEmptyLine();
    WriteString(line);
    WriteEmptyLine();
    runOutcome.runFailed = true;
    ExitProgram(0);
}

// The new entry keeps its child count: a freed code can already be the
// prefix of an entry (the previous code survives a partial clear that frees
// it), and the count must go on saying so, or the next clear frees a code
// the compressor still counts as in use.
// The tables' addresses and the assignment state come from the decoding
// loop's locals, so that they stay in registers there.
void AddCode(FarPointer codeTable, FarPointer freeCodes, Assignment& assignment, uint16_t prefix, uint8_t suffix) {
    uint16_t slot = assignment.nextFree;
    if (slot > LastAssignedCode) return;  // full until the next partial clear
    uint16_t code = FarReadWord(freeCodes, (slot - FirstAssignedCode) * 2);
    assignment.nextFree = slot + 1;
    assignment.addedSinceClear = true;
    FarWriteWord(codeTable, code * EntryBytes + PrefixAt, prefix);
    FarWriteByte(codeTable, code * EntryBytes + SuffixAt, suffix);
    uint16_t at = prefix * EntryBytes + ChildCountAt;
    FarWriteWord(codeTable, at, FarReadWord(codeTable, at) + 1);
    uint16_t highest = assignment.highestTouched;
    if (code > highest) highest = code;
    if (prefix > highest) highest = prefix;
    assignment.highestTouched = highest;
}

// Frees every code that had no child when the clear began; a code that
// loses its last child during the clear stays assigned. The leaves are
// popped from the highest down, so the free list ends up ascending and the
// lowest freed code is handed out first.
//
// Codes above highestTouched are childless and already where the clear
// would put them (code k in slot k at the top of the free list), so the
// scan stops at highestTouched: a stream that stays at 12-bit codes clears
// half a table, not all of it.
//
// A clear right after a clear that left nothing childless behind would
// free the same codes into the same order: it changes nothing and is not
// done, so that a stream of nothing but clears costs a step per code
// instead of a pass over the table each.
//
// The counters are kept in locals over the two passes, for the same reason
// as in the decoding loop.
void PartialClear() {
    if (!tables.assignment.addedSinceClear && tables.leftChildless == 0) return;
    const FarPointer codeTable = tables.codeTable;
    const FarPointer freeCodes = tables.freeCodes;
    const FarPointer decodeStack = tables.decodeStack;
    const uint16_t highestTouched = tables.assignment.highestTouched;
    // At most the 7935 assignable codes: the stack cannot fill.
    uint16_t stackTop = 0;
    for (uint16_t code = FirstAssignedCode; code <= highestTouched; ++code)
        if (FarReadWord(codeTable, code * EntryBytes + ChildCountAt) == 0)
            FarWriteWord(decodeStack, stackTop++ * 2, code);
    uint16_t nextFree = highestTouched + 1;
    uint16_t leftChildless = 0;
    while (stackTop > 0) {
        uint16_t code = FarReadWord(decodeStack, --stackTop * 2);
        uint16_t prefix = FarReadWord(codeTable, code * EntryBytes + PrefixAt);
        if (prefix != NoCode) {
            uint16_t at = prefix * EntryBytes + ChildCountAt;
            uint16_t children = FarReadWord(codeTable, at) - 1;
            FarWriteWord(codeTable, at, children);
            if (children == 0 && prefix >= FirstAssignedCode) ++leftChildless;
        }
        // Free: its child count is 0 already (it had no child, and only a
        // code with children loses one), and the suffix of a free code is
        // never read (a chain through it is invalid, and the code about to
        // be assigned is decoded from the previous code), so only the
        // prefix changes.
        FarWriteWord(codeTable, code * EntryBytes + PrefixAt, NoCode);
        --nextFree;
        FarWriteWord(freeCodes, (nextFree - FirstAssignedCode) * 2, code);
    }
    tables.assignment.nextFree = nextFree;
    tables.assignment.addedSinceClear = false;
    tables.leftChildless = leftChildless;
}

// Decoding goes on after the wait; what comes out may still pass its
// checks, but the native tool does not call the run clean.
void ReportBadControlCode() {
    runOutcome.damageReported = true;
    WriteEmptyLine();
    WriteLine("Encountered code 256 not followed by 1 or 2!");
    WriteEmptyLine();
    WriteText("Press a key to continue ...");
    ConsoleReadKey();
}

}  // namespace

bool AllocateUnshrinkTables() {
    tables.codeTable = tables.freeCodes = tables.decodeStack = NullFarPointer();
    if (AllocateBlock(tables.codeTable, CodeTableBytes) != 0) return false;
    if (AllocateBlock(tables.freeCodes, FreeCodesBytes) != 0) return false;
    if (AllocateBlock(tables.decodeStack, DecodeStackBytes) != 0) return false;
    for (uint16_t code = 0; code < ShrinkTableSize; ++code)
        SetEntry(code, NoCode, code < ShrinkControlCode ? static_cast<uint8_t>(code) : 0, 0);
    for (uint16_t slot = FirstAssignedCode; slot <= LastAssignedCode; ++slot) SetFreeCodeAt(slot, slot);
    tables.assignment.nextFree = FirstAssignedCode;
    tables.assignment.highestTouched = ShrinkControlCode;
    tables.assignment.addedSinceClear = false;
    tables.leftChildless = 0;
    return true;
}

void FreeUnshrinkTables() {
    FreeBlock(tables.codeTable);
    FreeBlock(tables.freeCodes);
    FreeBlock(tables.decodeStack);
}

namespace {

// The codes of one member, read as ReadBits reads them (first bit in bit 0,
// 0xFFFF once fewer bits than asked remain) but with the unread bits in a
// local register and the bytes taken from the input buffer a run at a
// time: unshrink takes every byte of its data, so when each byte is handed
// out does not matter here, and neither the bit reader's state nor the
// member's byte budget goes through memory for every byte.
struct CodeReader {
    FarPointer input;
    uint32_t bits = 0;
    uint16_t runAt = 0;   // offset in the input buffer of the run's next byte
    uint16_t runEnd = 0;  // offset just past the run
    uint8_t available = 0;
    bool ended = false;

    CodeReader() : input(archiveInput.buffer) {}

    // `mask` is the low `width` bits set.
    uint16_t Next(uint8_t width, uint16_t mask) {
        // Two bytes a step while the run has them (at most 12 bits wait
        // here, so 28 fit), one at its end.
        while (available < width) {
            if (static_cast<uint16_t>(runEnd - runAt) >= 2) {
                bits |= static_cast<uint32_t>(FarReadWord(input, runAt)) << available;
                runAt = static_cast<uint16_t>(runAt + 2);
                available = static_cast<uint8_t>(available + 16);
                continue;
            }
            if (runAt == runEnd) {
                uint16_t count = ended ? 0 : TakeCompressedRun(0xFFFF, runAt);
                if (count == 0) {
                    ended = true;
                    return NoMoreBits;
                }
                runEnd = static_cast<uint16_t>(runAt + count);
                continue;
            }
            bits |= static_cast<uint32_t>(FarReadByte(input, runAt++)) << available;
            available = static_cast<uint8_t>(available + 8);
        }
        uint16_t value = static_cast<uint16_t>(bits & mask);
        bits >>= width;
        available = static_cast<uint8_t>(available - width);
        return value;
    }
};

// The string of a code is its prefix chain read back to front; `start` is
// where the chain begins, and for the code about to be assigned the string
// also ends with the previous string's first byte. The first walk finds the
// stack entries the string would take (every byte but its first) and meets
// the chain's errors before anything of the string is written.
uint16_t StackedLength(FarPointer codeTable, uint16_t start, bool endsWithFirstByte) {
    uint16_t stackTop = endsWithFirstByte ? 1 : 0;
    for (uint16_t code = start; code >= FirstAssignedCode;) {
        uint16_t prefix = FarReadWord(codeTable, code * EntryBytes + PrefixAt);
        // A free code inside a chain has no string; following its prefix
        // would leave the table.
        if (prefix == NoCode) FatalError("Invalid code encountered!");
        if (stackTop == ShrinkTableSize) ReportStackOverflow(stackTop);
        ++stackTop;
        code = prefix;
    }
    return stackTop;
}

}  // namespace

void Unshrink() {
    uint8_t width = ShrinkMinWidth;
    uint16_t mask = (1u << ShrinkMinWidth) - 1;
    CodeReader reader;
    // The tables' addresses and the assignment state in locals: every byte
    // stored in far memory could otherwise, to the compiler, have changed
    // them.
    const FarPointer codeTable = tables.codeTable;
    const FarPointer freeCodes = tables.freeCodes;
    const FarPointer decodeStack = tables.decodeStack;
    Assignment assignment = tables.assignment;
    uint16_t code = reader.Next(width, mask);
    if (code == NoMoreBits) return;
    // The first code is taken as a literal.
    uint8_t firstByte = static_cast<uint8_t>(code);
    WriteOutputByte(firstByte);
    uint16_t previousCode = code;

    while ((code = reader.Next(width, mask)) != NoMoreBits) {
        if (code == ShrinkControlCode) {
            uint16_t control = reader.Next(width, mask);
            if (control == ShrinkWiden) {
                // The table holds 13-bit codes; a stream that asks for more
                // is as broken as one with a code past the table.
                if (width == ShrinkMaxWidth) FatalError("Invalid code encountered!");
                ++width;
                mask = static_cast<uint16_t>(mask * 2 + 1);
            } else if (control == ShrinkPartialClear) {
                tables.assignment = assignment;
                PartialClear();
                assignment = tables.assignment;
            } else {
                ReportBadControlCode();
            }
            continue;
        }

        uint16_t codeCopy = code;
        if (code > LastAssignedCode) FatalError("Invalid code encountered!");
        // The very code about to be assigned: the previous string followed
        // by its own first byte.
        bool endsWithFirstByte = code >= FirstAssignedCode && FarReadWord(codeTable, code * EntryBytes + PrefixAt) == NoCode;
        if (endsWithFirstByte) code = previousCode;
        uint16_t stacked = StackedLength(codeTable, code, endsWithFirstByte);
        // The second walk fills the string in from its end: straight into
        // the output buffer when it fits in the room there, else into the
        // decode stack's block (as bytes), to go out in runs with a flush
        // wherever the buffer fills.
        uint16_t outPos = memberOutput.outPos;
        bool fits = stacked < IoBufferSize + 1 - outPos;
        FarPointer destination = fits ? memberOutput.buffer : decodeStack;
        uint16_t at = static_cast<uint16_t>((fits ? outPos - 1 : 0) + stacked);
        if (endsWithFirstByte) FarWriteByte(destination, at--, firstByte);
        while (code >= FirstAssignedCode) {
            FarWriteByte(destination, at--, FarReadByte(codeTable, code * EntryBytes + SuffixAt));
            code = FarReadWord(codeTable, code * EntryBytes + PrefixAt);
        }
        firstByte = FarReadByte(codeTable, code * EntryBytes + SuffixAt);
        FarWriteByte(destination, at, firstByte);
        uint16_t length = static_cast<uint16_t>(stacked + 1);
        if (fits) {
            memberOutput.outPos = static_cast<uint16_t>(outPos + length);
            memberOutput.memberBytesOut += length;
            if (memberOutput.outPos > IoBufferSize) FlushOutput();
        } else {
            for (uint16_t from = 0; from < length;) {
                uint16_t count = OutputRoom();
                if (count > length - from) count = static_cast<uint16_t>(length - from);
                WriteOutputRun(decodeStack, from, count);
                from = static_cast<uint16_t>(from + count);
            }
        }
        AddCode(codeTable, freeCodes, assignment, previousCode, firstByte);
        previousCode = codeCopy;
    }
    tables.assignment = assignment;
}
