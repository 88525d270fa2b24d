#include "extractor/unreduce.h"

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "extractor/memory_blocks.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"
#include "extractor/unreduce_run.h"

// The bits are read two ways. The bit reader (ReadBits) fetches each byte
// the moment the one before it is used up: the follower sets, the last
// bytes of each input block and the member's last bytes go through it, one
// reduced byte at a time, in the order of the format. In between, the loop
// takes the bytes that the input buffer holds a run at a time, two at a
// step into a register, but never the run's last byte; so it never needs
// to fetch, and whenever it stops what it took but did not use goes back
// to the archive input and the bit reader, as if the bit reader had read
// every bit. Every block is read at the very point it would be byte by
// byte.

namespace {

enum : uint16_t {
    SetBytes = UNREDUCE_SET_BYTES,
    HeadersAt = UNREDUCE_HEADERS_AT,
    HeaderBytes = UNREDUCE_HEADER_BYTES,
    CountAt = UNREDUCE_COUNT_AT,
    TakenAt = UNREDUCE_TAKEN_AT,
    MaskAt = UNREDUCE_MASK_AT,
    FollowersBytes = UNREDUCE_FOLLOWERS_BYTES,
    WindowBytes = ReduceWindowSize,
    NoMoreBits = 0xFFFF,
    // The most bits a reduced byte takes: a flag and a literal.
    LongestReducedByte = 9,
    // The loop takes two bytes a step and leaves the run's last one.
    RunBytesToTake = 3,
};

static_assert(UNREDUCE_DLE == Dle && int(SetBytes) == int(MaxFollowers), "unreduce_layout.h and the format agree");
static_assert(int(IoBufferSize) >= int(WindowBytes), "a full buffer holds the window's bytes");

struct UnreduceTables {
    FarPointer followers;
    FarPointer window;
};

UnreduceTables tables;

uint16_t HeaderOf(uint8_t byte) { return static_cast<uint16_t>(HeadersAt + byte * HeaderBytes); }
uint16_t SetOf(uint8_t byte) { return static_cast<uint16_t>(byte * SetBytes); }

// The sets come for byte value 255 down to 0. A count above 32 cannot be
// stored (the format's own encoder never writes one); it also shows up as
// 255 when the data ends inside the sets. Answers false for such data.
bool ReadFollowerSets(FarPointer followers) {
    for (int16_t value = 255; value >= 0; --value) {
        uint8_t byte = static_cast<uint8_t>(value);
        uint16_t count = ReadBits(6) & 0xFF;
        if (count > MaxFollowers) return false;
        uint8_t width = count == 0 ? 0 : FollowerIndexBits(count);
        FarWriteByte(followers, HeaderOf(byte) + CountAt, static_cast<uint8_t>(count));
        FarWriteByte(followers, HeaderOf(byte) + TakenAt, static_cast<uint8_t>(width + 1));
        FarWriteByte(followers, HeaderOf(byte) + MaskAt, static_cast<uint8_t>((1u << width) - 1));
        for (uint16_t i = 0; i < count; ++i)
            FarWriteByte(followers, SetOf(byte) + i, static_cast<uint8_t>(ReadBits(8)));
    }
    return true;
}

}  // namespace

UnreduceRun unreduceRun;

uint8_t DecodeReducedBytes(UnreduceRun& run) {
    // The record in locals, so that it stays in registers: every byte
    // stored in far memory could otherwise, to the compiler, have changed it.
    const FarPointer input = run.input;
    const FarPointer followers = run.followers;
    const FarPointer output = run.output;
    const FarPointer window = run.window;
    uint32_t bits = run.bits;
    uint8_t available = run.available;
    uint16_t inputAt = run.inputAt;
    const uint16_t inputEnd = run.inputEnd;
    uint16_t outputAt = run.outputAt;
    const uint16_t outputLimit = run.outputLimit;
    uint8_t state = run.state;
    uint8_t previous = run.previous;
    uint8_t stop;
    for (;;) {
        // At most 8 bits wait here, so 16 more fit.
        if (available < LongestReducedByte) {
            if (static_cast<uint16_t>(inputEnd - inputAt) < RunBytesToTake) {
                stop = UNREDUCE_NEED_BITS;
                break;
            }
            bits |= static_cast<uint32_t>(FarReadWord(input, inputAt)) << available;
            inputAt = static_cast<uint16_t>(inputAt + 2);
            available = static_cast<uint8_t>(available + 16);
        }
        // A literal where the byte before has no followers, else a flag:
        // 1 for a literal, 0 for an index into the set.
        uint16_t header = HeaderOf(previous);
        uint8_t count = FarReadByte(followers, header + CountAt);
        uint8_t byte;
        if (count == 0) {
            byte = static_cast<uint8_t>(bits);
            bits >>= 8;
            available = static_cast<uint8_t>(available - 8);
        } else if (bits & 1) {
            byte = static_cast<uint8_t>(bits >> 1);
            bits >>= 9;
            available = static_cast<uint8_t>(available - 9);
        } else {
            uint8_t taken = FarReadByte(followers, header + TakenAt);
            uint8_t index = static_cast<uint8_t>((bits >> 1) & FarReadByte(followers, header + MaskAt));
            bits >>= taken;
            available = static_cast<uint8_t>(available - taken);
            if (index >= count) {
                stop = UNREDUCE_BAD_INDEX;
                break;
            }
            byte = FarReadByte(followers, SetOf(previous) + index);
        }
        previous = byte;

        if (state == UNREDUCE_LITERAL) {
            if (byte == Dle) {
                state = UNREDUCE_AFTER_DLE;
                continue;
            }
        } else if (state == UNREDUCE_AFTER_DLE) {
            if (byte != 0) {
                run.matchByte = byte;
                run.matchLength = byte & run.lengthMask;
                state = run.matchLength == run.lengthMask ? UNREDUCE_LENGTH : UNREDUCE_DISTANCE;
                continue;
            }
            byte = Dle;  // an escaped literal DLE
            state = UNREDUCE_LITERAL;
        } else if (state == UNREDUCE_LENGTH) {
            run.matchLength = static_cast<uint16_t>(run.matchLength + byte);
            state = UNREDUCE_DISTANCE;
            continue;
        } else {
            // The copy. Source and destination move together, so a
            // distance shorter than the length repeats what the copy has
            // just written.
            uint16_t distance = static_cast<uint16_t>((run.matchByte >> run.distanceShift) * 256 + byte + 1);
            uint16_t length = static_cast<uint16_t>(run.matchLength + ShortestCopy);
            state = UNREDUCE_LITERAL;
            if (length > outputLimit - outputAt) {
                run.copyDistance = distance;
                run.copyLength = length;
                stop = UNREDUCE_SLOW_COPY;
                break;
            }
            uint16_t from = static_cast<uint16_t>(outputAt - distance);
            if (distance > outputAt) {
                // It begins before the buffer, in the window.
                uint16_t inWindow = static_cast<uint16_t>(distance - outputAt);
                if (inWindow > length) inWindow = length;
                FarCopy(output, outputAt, window, static_cast<uint16_t>(WindowBytes - (distance - outputAt)), inWindow);
                outputAt = static_cast<uint16_t>(outputAt + inWindow);
                length = static_cast<uint16_t>(length - inWindow);
                from = 0;
            }
            for (; length > 0; --length) FarWriteByte(output, outputAt++, FarReadByte(output, from++));
            if (outputAt == outputLimit) {
                stop = UNREDUCE_AT_LIMIT;
                break;
            }
            continue;
        }
        FarWriteByte(output, outputAt++, byte);
        if (outputAt == outputLimit) {
            stop = UNREDUCE_AT_LIMIT;
            break;
        }
    }
    run.bits = bits;
    run.available = available;
    run.inputAt = inputAt;
    run.outputAt = outputAt;
    run.state = state;
    run.previous = previous;
    return stop;
}

namespace {

// The loop this build runs: the assembly one on DOS, unless the build asks
// for the portable one (the DOS test that holds them side by side).
uint8_t DecodeStep(UnreduceRun& run) {
#if defined(TARGET_DOS) && !defined(PORTABLE_DECODER_LOOPS)
    (void)run;
    return DecodeReducedBytesDos();
#else
    return DecodeReducedBytes(run);
#endif
}

// What the run has written is handed to the member's output whenever
// anything outside the loop may look at it.
struct OutputBook {
    uint16_t syncedAt;  // outputAt when the member's output last took it
};

void SyncOutput(const UnreduceRun& run, OutputBook& book) {
    memberOutput.memberBytesOut += static_cast<uint16_t>(run.outputAt - book.syncedAt);
    memberOutput.outPos = static_cast<uint16_t>(run.outputAt + 1);
    book.syncedAt = run.outputAt;
}

// A copy never carries the output past the member's size: the size is the end.
bool OutputComplete() { return memberOutput.memberBytesOut == memberHeader.uncompressedSize; }

// The buffer is full: out it goes, and its last 4096 bytes become the window.
void FlushFullBuffer(UnreduceRun& run, OutputBook& book) {
    SyncOutput(run, book);
    FlushOutput();
    FarCopy(run.window, 0, run.output, IoBufferSize - WindowBytes, WindowBytes);
    run.outputAt = book.syncedAt = 0;
}

void EmitByte(UnreduceRun& run, OutputBook& book, uint8_t byte) {
    FarWriteByte(run.output, run.outputAt, byte);
    ++run.outputAt;
    SyncOutput(run, book);
    if (run.outputAt == IoBufferSize) FlushFullBuffer(run, book);
}

// The byte `distance` back from the output's next one.
uint8_t ByteBack(const UnreduceRun& run, uint16_t distance) {
    if (distance <= run.outputAt) return FarReadByte(run.output, static_cast<uint16_t>(run.outputAt - distance));
    return FarReadByte(run.window, static_cast<uint16_t>(WindowBytes - (distance - run.outputAt)));
}

void CopySlowly(UnreduceRun& run, OutputBook& book, uint16_t distance, uint16_t length) {
    for (uint16_t n = length; n > 0 && !OutputComplete(); --n) EmitByte(run, book, ByteBack(run, distance));
}

// One reduced byte through the byte stream's states, as the loop takes it.
void ProcessReducedByte(UnreduceRun& run, OutputBook& book, uint8_t byte) {
    switch (run.state) {
    case UNREDUCE_LITERAL:
        if (byte == Dle)
            run.state = UNREDUCE_AFTER_DLE;
        else
            EmitByte(run, book, byte);
        break;
    case UNREDUCE_AFTER_DLE:
        if (byte == 0) {
            EmitByte(run, book, Dle);  // an escaped literal DLE
            run.state = UNREDUCE_LITERAL;
        } else {
            run.matchByte = byte;
            run.matchLength = byte & run.lengthMask;
            run.state = run.matchLength == run.lengthMask ? UNREDUCE_LENGTH : UNREDUCE_DISTANCE;
        }
        break;
    case UNREDUCE_LENGTH:
        run.matchLength = static_cast<uint16_t>(run.matchLength + byte);
        run.state = UNREDUCE_DISTANCE;
        break;
    default:
        run.state = UNREDUCE_LITERAL;
        CopySlowly(run, book, static_cast<uint16_t>((run.matchByte >> run.distanceShift) * 256 + byte + 1),
                   static_cast<uint16_t>(run.matchLength + ShortestCopy));
        break;
    }
}

// One reduced byte through the bit reader; NoMoreBits once the data has
// ended, and a value above 255 for an index past its set.
enum : uint16_t { BadIndex = 0x100 };
uint16_t ReadReducedByte(FarPointer followers, uint8_t previous) {
    uint8_t count = FarReadByte(followers, HeaderOf(previous) + CountAt);
    uint16_t literal = count == 0 ? 1 : ReadBits(1);
    if (literal == NoMoreBits) return NoMoreBits;
    if (literal != 0) return ReadBits(8);
    uint16_t index = ReadBits(static_cast<uint8_t>(FarReadByte(followers, HeaderOf(previous) + TakenAt) - 1));
    if (index == NoMoreBits) return NoMoreBits;
    if (index >= count) return BadIndex;
    return FarReadByte(followers, SetOf(previous) + index);
}

// The loop can take over when the input buffer holds more than the last
// byte of a run of the member's data, and the bit reader has not come to
// the end.
bool LoopCanTakeOver() {
    if (bitReader.lastInputByte == 0xFFFF || archiveInput.inPos > archiveInput.inCount) return false;
    uint16_t inBuffer = static_cast<uint16_t>(archiveInput.inCount + 1 - archiveInput.inPos);
    return inBuffer >= RunBytesToTake && archiveInput.compressedLeft >= RunBytesToTake;
}

// The bit reader's waiting bits and the input buffer's bytes to the loop.
void HandOverToLoop(UnreduceRun& run) {
    run.bits = bitReader.bitBuffer;
    run.available = bitReader.bitsAvailable;
    uint16_t count = TakeCompressedRun(0xFFFF, run.inputAt);
    run.inputEnd = static_cast<uint16_t>(run.inputAt + count);
}

// And back: the run's bytes the loop did not take, and the whole bytes of
// the bits it did not use, go back to the archive input; the bits of the
// byte begun stay with the bit reader. Used up exactly, the bit reader
// fetches the next byte as it would have (the loop leaves one in the run).
void HandBackToBitReader(const UnreduceRun& run) {
    uint16_t back = static_cast<uint16_t>(run.inputEnd - run.inputAt);
    uint8_t keep = run.available;
    if (keep > 8) {
        uint8_t whole = static_cast<uint8_t>((keep - 1) / 8);
        back = static_cast<uint16_t>(back + whole);
        keep = static_cast<uint8_t>(keep - whole * 8);
    }
    archiveInput.inPos = static_cast<uint16_t>(archiveInput.inPos - back);
    archiveInput.compressedLeft += back;
    if (keep == 0) {
        uint16_t next = ReadCompressedByte();
        bitReader.lastInputByte = next;
        bitReader.bitBuffer = static_cast<uint8_t>(next);
        bitReader.bitsAvailable = next == 0xFFFF ? 0 : 8;
    } else {
        bitReader.bitBuffer = static_cast<uint8_t>(run.bits & ((1u << keep) - 1));
        bitReader.bitsAvailable = keep;
        bitReader.lastInputByte = bitReader.bitBuffer;
    }
}

// Where the loop must stop: the buffer's end, or the member's size.
void SetOutputLimit(UnreduceRun& run) {
    uint32_t left = memberHeader.uncompressedSize - memberOutput.memberBytesOut;
    uint16_t room = static_cast<uint16_t>(IoBufferSize - run.outputAt);
    run.outputLimit = static_cast<uint16_t>(run.outputAt + (left < room ? left : room));
}

// Stops decoding and moves past the member's remaining data, so the next
// header is read where it lies. What was written stays, and the CRC check
// reports any damage (data the format's encoder never writes).
void AbandonMember() {
    SkipArchiveBytes(archiveInput.compressedLeft);
    archiveInput.compressedLeft = 0;
}

}  // namespace

bool AllocateUnreduceTables() {
    tables.followers = tables.window = NullFarPointer();
    if (AllocateBlock(tables.followers, FollowersBytes) != 0) return false;
    if (AllocateBlock(tables.window, WindowBytes) != 0) return false;
    return true;
}

void FreeUnreduceTables() {
    FreeBlock(tables.followers);
    FreeBlock(tables.window);
}

void Unreduce(uint8_t factor) {
    UnreduceRun& run = unreduceRun;
    run.followers = tables.followers;
    run.window = tables.window;
    run.output = memberOutput.buffer;
    run.input = archiveInput.buffer;
    run.inputAt = run.inputEnd = 0;
    // A new member's buffer is empty: the window is what lies before it.
    run.outputAt = static_cast<uint16_t>(memberOutput.outPos - 1);
    run.lengthMask = ReduceFactorFor(factor).lengthMask;
    run.distanceShift = static_cast<uint8_t>(8 - factor);
    run.state = UNREDUCE_LITERAL;
    run.previous = 0;
    run.matchByte = 0;
    run.matchLength = 0;
    OutputBook book = {run.outputAt};
    if (!ReadFollowerSets(run.followers)) {
        AbandonMember();
        return;
    }
    FarFill(run.window, 0, 0, WindowBytes);
    // The size is tested before each step as well as after it, so that a
    // member of size 0 decodes nothing instead of running on for ever.
    // Compressed data that ends before the size is reached ends the member
    // there: a few bytes that claim gigabytes write only what they hold,
    // and the CRC check tells what is missing.
    while (!OutputComplete()) {
        if (LoopCanTakeOver()) {
            HandOverToLoop(run);
            SetOutputLimit(run);
            uint8_t stop = DecodeStep(run);
            HandBackToBitReader(run);
            SyncOutput(run, book);
            if (stop == UNREDUCE_BAD_INDEX) break;
            if (stop == UNREDUCE_SLOW_COPY) CopySlowly(run, book, run.copyDistance, run.copyLength);
            if (run.outputAt == IoBufferSize) FlushFullBuffer(run, book);
            continue;
        }
        uint16_t next = ReadReducedByte(run.followers, run.previous);
        if (next == NoMoreBits) return;
        if (next == BadIndex) break;
        run.previous = static_cast<uint8_t>(next);
        ProcessReducedByte(run, book, run.previous);
    }
    // The size is reached, or an index past its set: compressed bytes
    // left are passed over, so the next header is read where it lies.
    AbandonMember();
}
