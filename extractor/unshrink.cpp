#include "extractor/unshrink.h"

#include "common/counted_string.h"
#include "common/shrink_format.h"
#include "extractor/archive_input.h"
#include "extractor/io_report.h"
#include "extractor/memory_blocks.h"
#include "extractor/member_output.h"
#include "extractor/run_outcome.h"
#include "extractor/unshrink_run.h"

// A code's string is its prefix chain read back to front. Walking the chain
// writes the string from its end, so its length must be known first: the
// table keeps it for each code whose length can never change, and the
// loop writes such a string straight into the output buffer in one walk.
//
// A string can change after a partial clear. The clear frees only codes
// without children, so it never frees a code on the chain of one it keeps;
// but the previous code survives a clear that frees it, and the next entry
// is made with that free code as its prefix. Once the free code is handed
// out again, that entry's string, and the string of every entry made on
// top of it, is whatever the reassigned code now says. So an entry's
// length is known when its prefix's length was known as it was made (the
// bytes are length 1); an entry made on a free prefix, or on one of unknown
// length, has length 0 (unknown), and so has every entry made on top of it.
// A known length stays true as long as the entry lives: its prefix has a
// child, so no clear frees it. A length past 255 is not kept either.
//
// Codes of unknown length, the control code (length 0 too) and strings
// that would reach the end of the output buffer take the slow way: one walk
// to find the length and meet the chain's errors before anything of the
// string is written, and then the walk that writes it (twice around a
// flush).

namespace {

enum : uint16_t {
    NoCode = UNSHRINK_NO_CODE,
    NoMoreBits = 0xFFFF,
    EntryBytes = UNSHRINK_ENTRY_BYTES,
    PrefixAt = UNSHRINK_PREFIX_AT,
    SuffixAt = UNSHRINK_SUFFIX_AT,
    LengthAt = UNSHRINK_LENGTH_AT,
    FirstAssignedEntry = UNSHRINK_FIRST_ASSIGNED_ENTRY,
    CountsAt = UNSHRINK_COUNTS_AT,
    FreeListAt = UNSHRINK_FREE_LIST_AT,
    FreeListEnd = UNSHRINK_FREE_LIST_END,
    TableBytes = UNSHRINK_TABLE_BYTES,
    ControlEntry = ShrinkControlCode * EntryBytes,
    // The count of a code a partial clear has just taken the last child
    // from, until the clear is over; no real count comes near it.
    EmptiedInThisClear = UNSHRINK_EMPTIED,
};

static_assert(FirstAssignedEntry == FirstAssignedCode * EntryBytes && CountsAt == ShrinkTableSize * EntryBytes &&
                  FreeListAt == CountsAt + ShrinkTableSize * 2 &&
                  FreeListEnd == FreeListAt + (LastAssignedCode - FirstAssignedCode + 1) * 2,
              "unshrink_layout.h and the format agree");
static_assert(LengthAt == SuffixAt + 1, "a free code's suffix and length are one word");
// A string is at most one byte per assignable code, a byte, and the first
// byte repeated: a string that does not fit in the room left needs one
// flush, never two.
static_assert(IoBufferSize >= LastAssignedCode - FirstAssignedCode + 3, "a string needs at most one flush");

struct UnshrinkTables {
    FarPointer table;
    uint16_t nextFreeAt;      // the run's assignment state, from set-up to the end of the member
    uint16_t highestTouched;
    // The free-list slot the last partial clear (or the set-up) left next:
    // a code was assigned since, if the run's is another.
    uint16_t clearedAt;
    // Codes the last partial clear left childless without freeing them
    // (the next clear frees them): a clear now could change something.
    uint16_t leftChildless;
};

UnshrinkTables tables;

uint16_t PrefixOf(FarPointer table, uint16_t entry) { return FarReadWord(table, entry + PrefixAt); }
uint8_t SuffixOf(FarPointer table, uint16_t entry) { return FarReadByte(table, entry + SuffixAt); }
uint8_t LengthOf(FarPointer table, uint16_t entry) { return FarReadByte(table, entry + LengthAt); }
// Where the child count of an entry's code is.
uint16_t CountAt(uint16_t entry) { return static_cast<uint16_t>(CountsAt + entry / 2); }

// The length of an entry made on a prefix of length `prefixLength`: 0
// (unknown) stays 0, and 255 + 1 wraps to it.
uint8_t ExtendedLength(uint8_t prefixLength) {
    return prefixLength == 0 ? 0 : static_cast<uint8_t>(prefixLength + 1);
}

// What assigning a code changes, kept by the loops in locals (every byte
// stored in far memory could otherwise, to the compiler, have changed it).
struct Assignment {
    uint16_t previous;
    uint16_t nextFreeAt;
    uint8_t firstByte;
};

// Makes the next free code the previous code's string followed by the
// first byte of the string just decoded.
//
// The new entry keeps its child count: a freed code can already be the
// prefix of an entry (the previous code survives a partial clear that frees
// it), and the count must go on saying so, or the next clear frees a code
// the compressor still counts as in use.
inline void AddCode(FarPointer table, Assignment& a) {
    if (a.nextFreeAt == FreeListEnd) return;  // full until the next partial clear
    uint16_t added = FarReadWord(table, a.nextFreeAt);
    a.nextFreeAt = static_cast<uint16_t>(a.nextFreeAt + 2);
    uint16_t prefix = a.previous;
    FarWriteWord(table, added + PrefixAt, prefix);
    FarWriteByte(table, added + SuffixAt, a.firstByte);
    FarWriteByte(table, added + LengthAt, ExtendedLength(LengthOf(table, prefix)));
    uint16_t at = CountAt(prefix);
    FarWriteWord(table, at, static_cast<uint16_t>(FarReadWord(table, at) + 1));
}

}  // namespace

UnshrinkRun unshrinkRun;

uint8_t DecodeShrunkCodes(UnshrinkRun& run) {
    // The record in locals, so that it stays in registers.
    const FarPointer input = run.input;
    const FarPointer table = run.table;
    const FarPointer output = run.output;
    uint32_t bits = run.bits;
    uint8_t available = run.available;
    const uint8_t width = run.width;
    const uint16_t mask = run.mask;
    uint16_t inputAt = run.inputAt;
    const uint16_t inputEnd = run.inputEnd;
    uint16_t outputAt = run.outputAt;
    // The room left in the output buffer, never 0 here: a string that
    // fills it is the slow way's.
    uint16_t room = static_cast<uint16_t>(run.outputEnd - outputAt);
    uint16_t highestTouched = run.highestTouched;
    Assignment a = {run.previous, run.nextFreeAt, run.firstByte};
    uint8_t stop;
    for (;;) {
        // At most 12 bits wait here, so 16 more fit.
        if (available < width) {
            if (__builtin_expect(static_cast<uint16_t>(inputEnd - inputAt) < 2, 0)) {
                stop = UNSHRINK_NEED_BITS;
                break;
            }
            bits |= static_cast<uint32_t>(FarReadWord(input, inputAt)) << available;
            inputAt = static_cast<uint16_t>(inputAt + 2);
            available = static_cast<uint8_t>(available + 16);
        }
        uint16_t code = static_cast<uint16_t>(bits & mask);
        bits >>= width;
        available = static_cast<uint8_t>(available - width);
        // The control code has length 0: it takes the slow way.
        uint16_t entry = static_cast<uint16_t>(code * EntryBytes);
        uint16_t start = entry;
        uint8_t length = LengthOf(table, entry);
        // A free code: the very code about to be assigned, the previous
        // string followed by its own first byte. It is the next entry's
        // prefix, and touched.
        bool endsWithFirstByte = PrefixOf(table, entry) == NoCode;
        if (endsWithFirstByte) {
            if (entry > highestTouched) highestTouched = entry;
            start = a.previous;
            length = ExtendedLength(LengthOf(table, start));
        }
        // A string that would fill the buffer is left to the slow way too,
        // which flushes it. (With the room at least 1, length - 1 wraps for
        // the length 0 and is then past any room.)
        if (__builtin_expect(static_cast<unsigned>(length) - 1u >= static_cast<unsigned>(room) - 1u, 0)) {
            run.code = code;
            stop = UNSHRINK_SLOW_CODE;
            break;
        }
        uint16_t at = static_cast<uint16_t>(outputAt + length - 1);
        uint16_t steps = static_cast<uint16_t>(length - 1);
        if (endsWithFirstByte) {
            FarWriteByte(output, at--, a.firstByte);
            --steps;
        }
        for (; steps > 0; --steps) {
            FarWriteByte(output, at--, SuffixOf(table, start));
            start = PrefixOf(table, start);
        }
        a.firstByte = SuffixOf(table, start);
        FarWriteByte(output, at, a.firstByte);
        outputAt = static_cast<uint16_t>(outputAt + length);
        room = static_cast<uint16_t>(room - length);
        AddCode(table, a);
        a.previous = entry;
    }
    run.bits = bits;
    run.available = available;
    run.inputAt = inputAt;
    run.outputAt = outputAt;
    run.highestTouched = highestTouched;
    run.previous = a.previous;
    run.nextFreeAt = a.nextFreeAt;
    run.firstByte = a.firstByte;
    return stop;
}

// A code that loses its last child during the clear stays assigned. The
// leaves are freed from the highest down, each into the free-list slot
// below the last, so the free list ends up ascending and the lowest freed
// code is handed out first.
//
// Codes above the highest touched are childless and already where the
// clear would put them (code k in slot k at the top of the free list), so
// the pass starts there: a stream that stays at 12-bit codes clears half a
// table, not all of it.
//
// The pass goes from the top down: a code of count 0 found there had no
// child as the clear began, unless its count was taken to 0 by a child
// freed before it in the pass. Such a parent, below the child and still to
// come, is marked Emptied instead of 0, and made 0 when the pass reaches it.
uint16_t ClearCodeTable(UnshrinkRun& run, uint16_t highest) {
    const FarPointer table = run.table;
    uint16_t nextFreeAt = static_cast<uint16_t>(FreeListAt + (highest / EntryBytes + 1 - FirstAssignedCode) * 2);
    uint16_t leftChildless = 0;
    // The entry and its count go down together.
    uint16_t countAt = CountAt(highest);
    for (uint16_t entry = highest; entry >= FirstAssignedEntry;
         entry = static_cast<uint16_t>(entry - EntryBytes), countAt = static_cast<uint16_t>(countAt - 2)) {
        uint16_t children = FarReadWord(table, countAt);
        if (__builtin_expect(children != 0, 1)) {
            if (children == EmptiedInThisClear) FarWriteWord(table, countAt, 0);
            continue;
        }
        uint16_t prefix = PrefixOf(table, entry);
        if (prefix != NoCode) {
            uint16_t at = CountAt(prefix);
            uint16_t left = static_cast<uint16_t>(FarReadWord(table, at) - 1);
            if (left == 0 && prefix >= FirstAssignedEntry) {
                ++leftChildless;
                if (prefix < entry) left = EmptiedInThisClear;
            }
            FarWriteWord(table, at, left);
        }
        // Free: no child, no string (its suffix is never read: a chain
        // through it is invalid, and the code about to be assigned is
        // decoded from the previous code), suffix and length 0 as set up.
        FarWriteWord(table, entry + PrefixAt, NoCode);
        FarWriteWord(table, entry + SuffixAt, 0);
        nextFreeAt = static_cast<uint16_t>(nextFreeAt - 2);
        FarWriteWord(table, nextFreeAt, entry);
    }
    run.nextFreeAt = nextFreeAt;
    return leftChildless;
}

// The bytes: strings of one byte. The control code has no string, but an
// entry can be made on it (a first code of 256 is taken as the byte 0): it
// is a 0 of unknown length, so that such entries take the slow way.
void SetUpCodeTable(FarPointer table) {
    for (uint16_t code = 0; code < ShrinkTableSize; ++code) {
        uint16_t entry = static_cast<uint16_t>(code * EntryBytes);
        bool free = code >= FirstAssignedCode;
        FarWriteWord(table, entry + PrefixAt, free ? NoCode : 0);
        FarWriteByte(table, entry + SuffixAt, code < ShrinkControlCode ? static_cast<uint8_t>(code) : 0);
        FarWriteByte(table, entry + LengthAt, code < ShrinkControlCode ? 1 : 0);
        FarWriteWord(table, CountAt(entry), 0);
    }
    uint16_t entry = FirstAssignedEntry;
    for (uint16_t at = FreeListAt; at < FreeListEnd; at = static_cast<uint16_t>(at + 2)) {
        FarWriteWord(table, at, entry);
        entry = static_cast<uint16_t>(entry + EntryBytes);
    }
}

namespace {

// The loops this build runs: the assembly ones on DOS, unless the build asks
// for the portable ones (the DOS test that holds them side by side).
#if defined(TARGET_DOS) && !defined(PORTABLE_DECODER_LOOPS)
uint8_t DecodeStep(UnshrinkRun&) { return DecodeShrunkCodesDos(); }
uint16_t ClearStep(UnshrinkRun&, uint16_t highest) { return ClearCodeTableDos(highest); }
void SetUpStep(FarPointer table) { SetUpCodeTableDos(table.segment); }
#else
uint8_t DecodeStep(UnshrinkRun& run) { return DecodeShrunkCodes(run); }
uint16_t ClearStep(UnshrinkRun& run, uint16_t highest) { return ClearCodeTable(run, highest); }
void SetUpStep(FarPointer table) { SetUpCodeTable(table); }
#endif

// A push onto a full stack ends the run, with what is decoded so far
// written out. A chain longer than the table has codes is a loop: it never
// ends, and the stack of its bytes fills.
[[noreturn]] void ReportStackOverflow(uint16_t stackTop) {
    FlushOutput();
    CountedString line;
    Assign(line, "Stack Overflow (");
    AppendDecimal(line, stackTop);
    AppendText(line, ")!");
    FatalDecodingDamage(line);
}

// Decoding goes on after the line; what comes out may still pass its
// checks, but the native tool does not call the member whole.
void ReportBadControlCode() {
    runOutcome.damageReported = true;
    ReportDecodingDamage("Encountered code 256 not followed by 1 or 2!");
}

// What the run has written is handed to the member's output whenever
// anything outside the loop may look at it.
struct OutputBook {
    uint16_t syncedAt;  // outputAt when the member's output last took it
};

void SyncOutput(const UnshrinkRun& run, OutputBook& book) {
    memberOutput.memberBytesOut += static_cast<uint16_t>(run.outputAt - book.syncedAt);
    memberOutput.outPos = static_cast<uint16_t>(run.outputAt + 1);
    book.syncedAt = run.outputAt;
}

void Flush(UnshrinkRun& run, OutputBook& book) {
    SyncOutput(run, book);
    FlushOutput();
    run.outputAt = book.syncedAt = 0;
}

// The codes of one member, read as ReadBits reads them (first bit in bit 0,
// 0xFFFF once fewer bits than asked remain) but with the bytes taken from
// the input buffer a run at a time: unshrink takes every byte of its data,
// so when each byte is handed out does not matter here, and neither the bit
// reader's state nor the member's byte budget goes through memory for every
// byte. Bits are added until a code's worth waits; false once the data has
// ended first.
bool FillBits(UnshrinkRun& run, bool& ended) {
    // Two bytes a step while the run has them (at most 12 bits wait here,
    // so 28 fit), one at its end.
    while (run.available < run.width) {
        if (static_cast<uint16_t>(run.inputEnd - run.inputAt) >= 2) {
            run.bits |= static_cast<uint32_t>(FarReadWord(run.input, run.inputAt)) << run.available;
            run.inputAt = static_cast<uint16_t>(run.inputAt + 2);
            run.available = static_cast<uint8_t>(run.available + 16);
        } else if (run.inputAt == run.inputEnd) {
            uint16_t count = ended ? 0 : TakeCompressedRun(0xFFFF, run.inputAt);
            if (count == 0) {
                ended = true;
                return false;
            }
            run.inputEnd = static_cast<uint16_t>(run.inputAt + count);
        } else {
            run.bits |= static_cast<uint32_t>(FarReadByte(run.input, run.inputAt)) << run.available;
            run.inputAt = static_cast<uint16_t>(run.inputAt + 1);
            run.available = static_cast<uint8_t>(run.available + 8);
        }
    }
    return true;
}

uint16_t ReadCode(UnshrinkRun& run, bool& ended) {
    if (!FillBits(run, ended)) return NoMoreBits;
    uint16_t code = static_cast<uint16_t>(run.bits & run.mask);
    run.bits >>= run.width;
    run.available = static_cast<uint8_t>(run.available - run.width);
    return code;
}

// Frees every code that had no child when the clear began (the loops'
// ClearCodeTable does the work).
//
// A clear right after a clear that left nothing childless behind would
// free the same codes into the same order: it changes nothing and is not
// done, so that a stream of nothing but clears costs a step per code
// instead of a pass over the table each.
void PartialClear(UnshrinkRun& run) {
    bool addedSinceClear = run.nextFreeAt != tables.clearedAt;
    if (!addedSinceClear && tables.leftChildless == 0) return;
    uint16_t highest = run.highestTouched;
    if (addedSinceClear) {
        uint16_t lastAssigned = FarReadWord(run.table, run.nextFreeAt - 2);
        if (lastAssigned > highest) highest = lastAssigned;
    }
    run.highestTouched = highest;
    tables.leftChildless = ClearStep(run, highest);
    tables.clearedAt = run.nextFreeAt;
}

// The stacked bytes of the string of the chain from `start`: every byte
// but its first (the decoder of old pushed them onto a stack of 8192). The
// walk meets the chain's errors before anything of the string is written.
uint16_t StackedLength(FarPointer table, uint16_t start, bool endsWithFirstByte) {
    uint16_t stackTop = endsWithFirstByte ? 1 : 0;
    for (uint16_t entry = start; entry >= FirstAssignedEntry;) {
        uint16_t prefix = PrefixOf(table, entry);
        // A free code inside a chain has no string; following its prefix
        // would leave the table.
        if (prefix == NoCode) FatalError("Invalid code encountered!");
        if (stackTop == ShrinkTableSize) ReportStackOverflow(stackTop);
        ++stackTop;
        entry = prefix;
    }
    return stackTop;
}

// Writes the string of `length` bytes that the chain from `start` gives
// (ended by the previous string's first byte when `endsWithFirstByte`) from
// its end, index `length` - 1, down to index 0; the bytes with an index
// from `low` to below `high` go to the output buffer, index `low` at `at`.
// The walk takes exactly the steps the length says. Answers the string's
// first byte.
uint8_t PlaceString(const UnshrinkRun& run, uint16_t start, bool endsWithFirstByte, uint16_t length, uint16_t low,
                    uint16_t high, uint16_t at) {
    const FarPointer table = run.table;
    uint16_t index = static_cast<uint16_t>(length - 1);
    auto put = [&](uint8_t byte) {
        if (index >= low && index < high) FarWriteByte(run.output, static_cast<uint16_t>(at + index - low), byte);
    };
    if (endsWithFirstByte) {
        put(run.firstByte);
        --index;
    }
    uint16_t entry = start;
    for (; index > 0; --index) {
        put(SuffixOf(table, entry));
        entry = PrefixOf(table, entry);
    }
    uint8_t first = SuffixOf(table, entry);
    put(first);
    return first;
}

// A code the loop leaves to this: of unknown length, or too long for the
// room left in the output buffer.
void DecodeSlowly(UnshrinkRun& run, OutputBook& book, uint16_t code) {
    const FarPointer table = run.table;
    if (code > LastAssignedCode) FatalError("Invalid code encountered!");
    uint16_t entry = static_cast<uint16_t>(code * EntryBytes);
    bool endsWithFirstByte = code >= FirstAssignedCode && PrefixOf(table, entry) == NoCode;
    if (endsWithFirstByte && entry > run.highestTouched) run.highestTouched = entry;
    uint16_t start = endsWithFirstByte ? run.previous : entry;
    uint16_t length = static_cast<uint16_t>(StackedLength(table, start, endsWithFirstByte) + 1);
    uint16_t room = static_cast<uint16_t>(run.outputEnd - run.outputAt);
    uint8_t first;
    if (length <= room) {
        first = PlaceString(run, start, endsWithFirstByte, length, 0, length, run.outputAt);
        run.outputAt = static_cast<uint16_t>(run.outputAt + length);
        if (run.outputAt == run.outputEnd) Flush(run, book);
    } else {
        // The part that fills the buffer, a flush, and the rest.
        PlaceString(run, start, endsWithFirstByte, length, 0, room, run.outputAt);
        run.outputAt = run.outputEnd;
        Flush(run, book);
        first = PlaceString(run, start, endsWithFirstByte, length, room, length, 0);
        run.outputAt = static_cast<uint16_t>(length - room);
    }
    SyncOutput(run, book);
    Assignment a = {run.previous, run.nextFreeAt, first};
    AddCode(table, a);
    run.previous = entry;
    run.nextFreeAt = a.nextFreeAt;
    run.firstByte = first;
}

// The control code's subcode, read as any code.
void ObeyControlCode(UnshrinkRun& run, bool& ended) {
    uint16_t control = ReadCode(run, ended);
    if (control == ShrinkWiden) {
        // The table holds 13-bit codes; a stream that asks for more is as
        // broken as one with a code past the table.
        if (run.width == ShrinkMaxWidth) FatalError("Invalid code encountered!");
        ++run.width;
        run.mask = static_cast<uint16_t>(run.mask * 2 + 1);
    } else if (control == ShrinkPartialClear) {
        PartialClear(run);
    } else {
        ReportBadControlCode();
    }
}

}  // namespace

bool AllocateUnshrinkTables() {
    tables.table = NullFarPointer();
    if (AllocateBlock(tables.table, TableBytes) != 0) return false;
    SetUpStep(tables.table);
    tables.nextFreeAt = tables.clearedAt = FreeListAt;
    tables.highestTouched = ControlEntry;
    tables.leftChildless = 0;
    return true;
}

void FreeUnshrinkTables() { FreeBlock(tables.table); }

void Unshrink() {
    UnshrinkRun& run = unshrinkRun;
    run.bits = 0;
    run.available = 0;
    run.width = ShrinkMinWidth;
    run.mask = (1u << ShrinkMinWidth) - 1;
    run.input = archiveInput.buffer;
    run.inputAt = run.inputEnd = 0;
    run.table = tables.table;
    run.output = memberOutput.buffer;
    run.outputAt = static_cast<uint16_t>(memberOutput.outPos - 1);
    run.outputEnd = IoBufferSize;
    run.nextFreeAt = tables.nextFreeAt;
    run.highestTouched = tables.highestTouched;
    run.code = 0;
    OutputBook book = {run.outputAt};
    bool ended = false;

    uint16_t code = ReadCode(run, ended);
    if (code == NoMoreBits) return;
    // The first code is taken as a literal, and is the prefix of the next
    // entry.
    run.firstByte = static_cast<uint8_t>(code);
    FarWriteByte(run.output, run.outputAt, run.firstByte);
    ++run.outputAt;
    if (run.outputAt == run.outputEnd) Flush(run, book);
    run.previous = static_cast<uint16_t>(code * EntryBytes);
    if (run.previous > run.highestTouched) run.highestTouched = run.previous;

    for (bool decoding = true; decoding;) {
        uint8_t stop = DecodeStep(run);
        SyncOutput(run, book);
        if (stop == UNSHRINK_NEED_BITS)
            decoding = FillBits(run, ended);
        else if (run.code == ShrinkControlCode)
            ObeyControlCode(run, ended);
        else
            DecodeSlowly(run, book, run.code);
    }
    SyncOutput(run, book);
    tables.nextFreeAt = run.nextFreeAt;
    tables.highestTouched = run.highestTouched;
}
