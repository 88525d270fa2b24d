#include "extractor/unreduce.h"

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "extractor/memory_blocks.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"

namespace {

enum : uint16_t {
    FollowerSetBytes = 2 + MaxFollowers,  // followerCount (16 bits), then the followers
    FollowersAt = 2,
    FollowerSetsBytes = 256 * FollowerSetBytes,  // 8704
    WindowBytes = ReduceWindowSize,
    NoMoreBits = 0xFFFF,
};

struct ReduceState {
    FarPointer followerSets;
    FarPointer slidingWindow;
    uint16_t windowPos;
    uint8_t reduceState;
    uint16_t matchLength;
    uint8_t matchByte;
    uint8_t factor;
    uint8_t lengthMask;
};

ReduceState reduce;

uint16_t FollowerCountOf(uint8_t byte) { return FarReadWord(reduce.followerSets, byte * FollowerSetBytes); }
uint8_t FollowerOf(uint8_t byte, uint16_t index) {
    return FarReadByte(reduce.followerSets, byte * FollowerSetBytes + FollowersAt + index);
}

bool OutputComplete() { return memberOutput.memberBytesOut == memberHeader.uncompressedSize; }

// The sets come for byte value 255 down to 0. A count above 32 cannot be
// stored (the format's own encoder never writes one); it also shows up as
// 255 when the data ends inside the sets. Answers false for such data.
bool ReadFollowerSets() {
    for (int16_t value = 255; value >= 0; --value) {
        uint16_t count = ReadBits(6) & 0xFF;
        if (count > MaxFollowers) return false;
        uint16_t at = static_cast<uint16_t>(value) * FollowerSetBytes;
        FarWriteWord(reduce.followerSets, at, count);
        for (uint16_t i = 0; i < count; ++i)
            FarWriteByte(reduce.followerSets, at + FollowersAt + i, static_cast<uint8_t>(ReadBits(8)));
    }
    return true;
}

void ResetWindow() {
    reduce.reduceState = 0;
    FarFill(reduce.slidingWindow, 0, 0, WindowBytes);
    reduce.windowPos = 0;
}

void EmitReducedByte(uint8_t byte) {
    WriteOutputByte(byte);
    FarWriteByte(reduce.slidingWindow, reduce.windowPos, byte);
    reduce.windowPos = (reduce.windowPos + 1) & (WindowBytes - 1);
}

// Source and destination move together through the window, so a distance
// shorter than the length repeats what the copy has just written. A copy
// never carries the output past the member's size: the size is the end.
void CopyMatch(uint8_t distanceLow) {
    uint16_t distance = static_cast<uint16_t>((reduce.matchByte >> (8 - reduce.factor)) * 256 + distanceLow + 1);
    uint16_t source = (reduce.windowPos - distance) & (WindowBytes - 1);
    for (uint16_t n = reduce.matchLength + ShortestCopy; n > 0 && !OutputComplete(); --n) {
        EmitReducedByte(FarReadByte(reduce.slidingWindow, source));
        source = (source + 1) & (WindowBytes - 1);
    }
}

void ProcessReducedByte(uint8_t byte) {
    switch (reduce.reduceState) {
    case 0:
        if (byte == Dle)
            reduce.reduceState = 1;
        else
            EmitReducedByte(byte);
        break;
    case 1:
        if (byte == 0) {
            EmitReducedByte(Dle);  // an escaped literal 0x90
            reduce.reduceState = 0;
        } else {
            reduce.matchByte = byte;
            reduce.matchLength = byte & reduce.lengthMask;
            reduce.reduceState = reduce.matchLength == reduce.lengthMask ? 2 : 3;
        }
        break;
    case 2:
        reduce.matchLength = static_cast<uint16_t>(reduce.matchLength + byte);
        reduce.reduceState = 3;
        break;
    default:
        CopyMatch(byte);
        reduce.reduceState = 0;
        break;
    }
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
    reduce.followerSets = reduce.slidingWindow = NullFarPointer();
    if (AllocateBlock(reduce.followerSets, FollowerSetsBytes) != 0) return false;
    if (AllocateBlock(reduce.slidingWindow, WindowBytes) != 0) return false;
    return true;
}

void FreeUnreduceTables() {
    FreeBlock(reduce.followerSets);
    FreeBlock(reduce.slidingWindow);
}

void Unreduce(uint8_t factor) {
    reduce.factor = factor;
    reduce.lengthMask = ReduceFactorFor(factor).lengthMask;
    if (!ReadFollowerSets()) {
        AbandonMember();
        return;
    }
    ResetWindow();
    uint8_t previous = 0;
    // The size is tested before each step as well as after it, so that a
    // member of size 0 decodes nothing instead of running on for ever.
    // Compressed data that ends before the size is reached ends the member
    // there: a few bytes that claim gigabytes write only what they hold,
    // and the CRC check tells what is missing.
    while (!OutputComplete()) {
        uint16_t next;
        uint16_t count = FollowerCountOf(previous);
        uint16_t literal = count == 0 ? 1 : ReadBits(1);
        if (literal == NoMoreBits) return;
        if (literal != 0) {
            next = ReadBits(8);
        } else {
            uint16_t index = ReadBits(FollowerIndexBits(count));
            if (index == NoMoreBits) return;
            if (index >= count) {
                AbandonMember();
                return;
            }
            next = FollowerOf(previous, index);
        }
        if (next == NoMoreBits) return;
        previous = static_cast<uint8_t>(next);
        ProcessReducedByte(previous);
    }
    // The size is reached; compressed bytes the encoder left behind it are
    // passed over, so the next header is read where it lies.
    AbandonMember();
}
