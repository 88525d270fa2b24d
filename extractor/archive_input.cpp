#include "extractor/archive_input.h"

#include "extractor/io_report.h"
#include "extractor/memory_blocks.h"
#include "extractor/member_output.h"
#include "extractor/run_outcome.h"
#include "platform/process.h"

ArchiveInput archiveInput;

void AllocateIOBuffers() {
    // Both attempts are made before either result is looked at.
    uint16_t inputError = AllocateBlock(archiveInput.buffer, IoBufferSize);
    uint16_t outputError = AllocateBlock(memberOutput.buffer, IoBufferSize);
    if (inputError != 0 || outputError != 0) FatalError("Not enough memory available to allocate I/O buffers!");
}

void OpenArchive(const char* path) {
    ioResult = OpenFile(path, AccessRead | ShareDenyNone, archiveInput.handle);
    if (!ReportIOResult()) {
        runOutcome.runFailed = true;
        ExitProgram(0);
    }
    archiveInput.inputEnded = false;
    archiveInput.centralDirectoryMet = false;
    FillInputBuffer();
}

void FillInputBuffer() {
    uint16_t done = 0;
    uint16_t error = ReadFile(archiveInput.handle, archiveInput.buffer, IoBufferSize, done);
    if (error != 0) AbortOnReadError(error);
    archiveInput.inCount = done;
    if (done == 0) archiveInput.inputEnded = true;
    archiveInput.inPos = 1;
}

uint16_t TakeCompressedRun(uint16_t most, uint16_t& offset) {
    if (archiveInput.compressedLeft == 0 || archiveInput.inputEnded) {
        archiveInput.compressedLeft = 0;
        return 0;
    }
    if (archiveInput.inPos > archiveInput.inCount) {
        FillInputBuffer();
        if (archiveInput.inputEnded) {  // the member ends where the archive ends
            archiveInput.compressedLeft = 0;
            return 0;
        }
    }
    uint16_t count = static_cast<uint16_t>(archiveInput.inCount + 1 - archiveInput.inPos);
    if (count > most) count = most;
    if (count > archiveInput.compressedLeft) count = static_cast<uint16_t>(archiveInput.compressedLeft);
    offset = archiveInput.inPos - 1;
    archiveInput.inPos = static_cast<uint16_t>(archiveInput.inPos + count);
    archiveInput.compressedLeft -= count;
    return count;
}

// A run of the member read from the archive straight into place, `done`
// bytes of it. The buffer stays used up: the next byte anyone reads comes
// from the file position after the run, as it would after a block read.
static uint32_t CountStraightRun(uint16_t error, uint32_t done) {
    if (error != 0) AbortOnReadError(error);
    if (done == 0) {  // the member ends where the archive ends
        archiveInput.inputEnded = true;
        archiveInput.compressedLeft = 0;
        return 0;
    }
    archiveInput.compressedLeft -= done;
    return done;
}

uint16_t ReadCompressedRun(FarPointer destination, uint16_t offset, uint16_t most) {
    if (most == 0 || archiveInput.compressedLeft < most || archiveInput.inputEnded ||
        archiveInput.inPos <= archiveInput.inCount) {
        uint16_t from = 0;
        uint16_t count = TakeCompressedRun(most, from);
        if (count > 0) FarCopy(destination, offset, archiveInput.buffer, from, count);
        return count;
    }
    uint16_t done = 0;
    uint16_t error = ReadFile(archiveInput.handle, FarPointerAt(destination, offset), most, done);
    return static_cast<uint16_t>(CountStraightRun(error, done));
}

#ifndef TARGET_DOS
uint32_t ReadCompressedRunLong(uint8_t* destination, uint32_t most) {
    if (archiveInput.compressedLeft < IoBufferSize || archiveInput.inputEnded ||
        archiveInput.inPos <= archiveInput.inCount) {
        uint16_t offset = 0;
        uint16_t count = TakeCompressedRun(most < 0xFFFF ? static_cast<uint16_t>(most) : 0xFFFF, offset);
        if (count > 0) FarCopy(destination, 0, archiveInput.buffer, offset, count);
        return count;
    }
    uint32_t wanted = archiveInput.compressedLeft < most ? archiveInput.compressedLeft : most;
    uint32_t done = 0;
    uint16_t error = ReadFileLong(archiveInput.handle, destination, wanted, done);
    return CountStraightRun(error, done);
}

void MoveArchiveTo(uint32_t offset) {
    uint32_t position = 0;
    ioResult = SeekFile(archiveInput.handle, SeekFromStart, static_cast<int32_t>(offset), position);
    if (!ReportIOResult()) {
        runOutcome.runFailed = true;
        ExitProgram(0);
    }
    FillInputBuffer();
}
#endif

void ReadArchiveBytes(uint8_t* destination, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) destination[i] = static_cast<uint8_t>(ReadArchiveByte());
}

void SkipArchiveBytes(uint32_t count) {
    uint32_t target = static_cast<uint32_t>(archiveInput.inPos) + count;
    if (target >= count && target <= archiveInput.inCount) {  // no wrap, still inside the block
        archiveInput.inPos = static_cast<uint16_t>(target);
        return;
    }
    // The file position P is just past the last block read; the next unread
    // byte is at P - inCount + inPos - 1, and the skip goes N beyond it. The
    // unread rest of the block is inCount - inPos + 1 bytes (0 when used up),
    // so the move from P is N - that rest.
    uint32_t unread = static_cast<uint32_t>(archiveInput.inCount) + 1 - archiveInput.inPos;
    uint32_t position = 0;
    ioResult = SeekFile(archiveInput.handle, SeekFromCurrent, 0, position);
    if (ioResult == 0) {
        // A header can claim up to 4 GiB of data; a target past what a DOS
        // file can hold simply lies beyond the end of the archive.
        uint32_t distance = count - unread;
        uint32_t target = position + distance;
        if (target < position) target = 0xFFFFFFFFu;
        ioResult = SeekFile(archiveInput.handle, SeekFromStart, static_cast<int32_t>(target), position);
    }
    if (!ReportIOResult()) {
        runOutcome.runFailed = true;
        ExitProgram(0);
    }
    FillInputBuffer();
}

bool ArchiveHasMore() {
    if (!archiveInput.inputEnded && archiveInput.inPos > archiveInput.inCount) FillInputBuffer();
    return !archiveInput.inputEnded;
}

// The members are out by now; a close that fails is reported all the same,
// and the native tool does not call such a run clean.
void CloseArchive() {
    ioResult = CloseFile(archiveInput.handle);
    if (!ReportIOResult()) runOutcome.runFailed = true;
}
