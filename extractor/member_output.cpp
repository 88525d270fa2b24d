#include "extractor/member_output.h"

#include "extractor/far_crc32.h"
#include "extractor/member_file.h"

MemberOutput memberOutput;
void (*outputFlushed)() = nullptr;

void BeginOutput(FileHandle handle) {
    memberOutput.handle = handle;
    memberOutput.outPos = memberOutput.crcPos = 1;
    memberOutput.discarding = false;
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

void FlushOutput() {
    TakeOutputCrc();
    if (memberOutput.outPos > 1 && !memberOutput.discarding) {
        uint16_t count = memberOutput.outPos - 1;
        uint16_t done = 0;
        uint16_t error = WriteFile(memberOutput.handle, memberOutput.buffer, count, done);
        if (error != 0 || done != count) MemberFileWriteFailed(error);
    }
    memberOutput.outPos = memberOutput.crcPos = 1;
    if (outputFlushed && !memberOutput.discarding) outputFlushed();
}

#ifndef TARGET_DOS
void WriteOutputLong(const uint8_t* bytes, uint32_t count) {
    FlushOutput();
    memberOutput.runningCrc = UpdateCrc32Bytes(bytes, count, memberOutput.runningCrc);
    memberOutput.memberBytesOut += count;
    if (memberOutput.discarding) return;
    uint32_t done = 0;
    uint16_t error = WriteFileLong(memberOutput.handle, const_cast<uint8_t*>(bytes), count, done);
    if (error != 0 || done != count) MemberFileWriteFailed(error);
}
#endif
