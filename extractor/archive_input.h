// The archive and its 8192-byte input buffer, read strictly front to back,
// and the byte budget of the current member's compressed data.
#pragma once
#include <stdint.h>
#include "platform/far_memory.h"
#include "platform/files.h"

struct ArchiveInput {
    FarPointer buffer;
    uint16_t inCount;      // valid bytes in the buffer
    uint16_t inPos;        // 1-based index of the next byte; > inCount when used up
    bool inputEnded;       // a block read returned nothing, or the member list ended
    bool centralDirectoryMet;  // the member list ended at a central-directory header
    FileHandle handle;
    uint32_t compressedLeft;  // compressed bytes of the member not yet handed out (sizes up to 4 GiB)
};

extern ArchiveInput archiveInput;

// Both buffers; "Not enough memory available to allocate I/O buffers!" on failure.
void AllocateIOBuffers();
void OpenArchive(const char* path);
void FillInputBuffer();
void ReadArchiveBytes(uint8_t* destination, uint16_t count);
void SkipArchiveBytes(uint32_t count);
// True when the archive holds another byte at the read position (the next
// block is read when the buffer is used up, as the next read would).
bool ArchiveHasMore();
void CloseArchive();

// Every byte of the archive passes through these two: inline, with the
// block read out of line. Once the archive has ended nothing is read again:
// every further byte is 0xFFFF at no cost.
inline uint16_t ReadArchiveByte() {  // 0xFFFF past the end of the archive
    if (archiveInput.inputEnded) return 0xFFFF;
    if (archiveInput.inPos > archiveInput.inCount) {
        FillInputBuffer();
        if (archiveInput.inputEnded) return 0xFFFF;
    }
    return FarReadByte(archiveInput.buffer, archiveInput.inPos++ - 1);
}

// The next run of the member's compressed bytes that lies in the input
// buffer, at most `most` of them: their offset in archiveInput.buffer, and
// how many (0 once the member's bytes are spent or the archive has ended).
// They count as handed out.
uint16_t TakeCompressedRun(uint16_t most, uint16_t& offset);

// The member's next compressed bytes, at most `most`, put into far memory at
// destination + offset; returns how many (0 as TakeCompressedRun). What the
// input buffer still holds is copied; once it is used up, a run that the
// member fills whole is read from the archive straight into place, with no
// copy between (the member's tail comes through the buffer, as the headers
// after it do). GORAX.EXE's stored members take this way into the output buffer.
uint16_t ReadCompressedRun(FarPointer destination, uint16_t offset, uint16_t most);

#ifndef TARGET_DOS
// The native tool's way for stored members: the member's next compressed
// bytes, at most `most`, into `destination`: what the input buffer still
// holds, else, while the member has a buffer's worth left, a run read from
// the archive straight into place, one call of the system (the member's
// tail comes through the buffer, as the headers after it do). Returns how
// many (0 as TakeCompressedRun).
uint32_t ReadCompressedRunLong(uint8_t* destination, uint32_t most);
// Reads on from `offset` of the archive, as after a skip to there: where a
// worker of the native tool reads its member, and where the member loop
// goes on after a member a worker decoded.
void MoveArchiveTo(uint32_t offset);
#endif

// 0xFFFF once the member's bytes are spent. A member ends where the archive
// ends, whatever its header claims: the budget drops to 0 there, so a
// header that claims gigabytes in a short archive writes only what is there.
inline uint16_t ReadCompressedByte() {
    if (archiveInput.compressedLeft == 0) return 0xFFFF;
    uint16_t byte = ReadArchiveByte();
    if (byte == 0xFFFF) {
        archiveInput.compressedLeft = 0;
        return 0xFFFF;
    }
    --archiveInput.compressedLeft;
    return byte;
}
