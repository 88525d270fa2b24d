#include "extractor/member_output.h"

#include "extractor/archive_input.h"
#include "extractor/far_crc32.h"
#include "extractor/io_report.h"
#include "extractor/run_outcome.h"
#include "platform/process.h"

MemberOutput memberOutput;
void (*outputFlushed)() = nullptr;

bool CreateOutputFile(const char* path) {
    ioResult = CreateFile(path, 0, memberOutput.handle);
    bool created = ReportIOResult();
    if (created) memberOutput.outPos = memberOutput.crcPos = 1;
    memberOutput.discarding = false;
    memberOutput.path = created ? path : nullptr;
    return created;
}

void DiscardOutput() {
    memberOutput.outPos = memberOutput.crcPos = 1;
    memberOutput.discarding = true;
}

void TakeOutputCrc() {
    uint16_t count = memberOutput.outPos - memberOutput.crcPos;
    if (count == 0) return;
    memberOutput.runningCrc = FarUpdateCrc32(memberOutput.buffer, memberOutput.crcPos - 1, count, memberOutput.runningCrc);
    memberOutput.crcPos = memberOutput.outPos;
}

void WriteOutputRun(FarPointer source, uint16_t offset, uint16_t count) {
    FarCopy(memberOutput.buffer, memberOutput.outPos - 1, source, offset, count);
    CountOutputRun(count);
}

void CountOutputRun(uint16_t count) {
    memberOutput.outPos = static_cast<uint16_t>(memberOutput.outPos + count);
    memberOutput.memberBytesOut += count;
    if (memberOutput.outPos > IoBufferSize) FlushOutput();
}

// A write that fails, or that the disk takes only part of, ends the run.
static void EndRunUnlessWritten(uint32_t count, uint32_t done) {
    if (ioResult == 0 && done != count) ioResult = IoResultDiskFull;
    if (!ReportIOResult()) {
        runOutcome.runFailed = true;
        ExitProgram(0);
    }
}

void FlushOutput() {
    TakeOutputCrc();
    if (memberOutput.outPos > 1 && !memberOutput.discarding) {
        uint16_t count = memberOutput.outPos - 1;
        uint16_t done = 0;
        ioResult = WriteFile(memberOutput.handle, memberOutput.buffer, count, done);
        EndRunUnlessWritten(count, done);
    }
    memberOutput.outPos = memberOutput.crcPos = 1;
    if (outputFlushed && !memberOutput.discarding) outputFlushed();
}

#ifndef TARGET_DOS
void WriteOutputThrough(FarPointer source, uint32_t count) {
    FlushOutput();
    // A piece at a time, so that the bytes the CRC has just read are still in
    // the processor's cache when the system copies them.
    enum : uint32_t { PieceBytes = 256 * 1024 };
    while (count > 0) {
        uint32_t piece = count < PieceBytes ? count : PieceBytes;
        memberOutput.runningCrc = UpdateCrc32Bytes(source, piece, memberOutput.runningCrc);
        memberOutput.memberBytesOut += piece;
        if (!memberOutput.discarding) {
            uint32_t done = 0;
            ioResult = WriteFileLong(memberOutput.handle, source, piece, done);
            EndRunUnlessWritten(piece, done);
        }
        source += piece;
        count -= piece;
    }
}
#endif

void CloseOutputFile(uint16_t modDate, uint16_t modTime) {
    FlushOutput();
    SetFileDateTime(memberOutput.handle, modDate, modTime);  // its own errors are ignored
    ioResult = CloseFile(memberOutput.handle);
    memberOutput.path = nullptr;
    // What the system still held for the file may never reach the disk.
    if (!ReportIOResult()) ++runOutcome.membersFailed;
}

bool OutputIsDevice() {
    uint16_t information = 0;
    if (GetDeviceInformation(memberOutput.handle, information) != 0) return false;
    if (!(information & DeviceInfoCharacterDevice)) return false;
    ioResult = CloseFile(memberOutput.handle);
    memberOutput.path = nullptr;
    ReportIOResult();
    return true;
}
