// The output file of the current member, its 8192-byte buffer, and the
// CRC-32 of the bytes written.
#pragma once
#include <stdint.h>
#include "common/counted_string.h"
#include "common/crc32.h"
#include "extractor/memory_blocks.h"
#include "platform/far_memory.h"
#include "platform/files.h"

struct MemberOutput {
    FarPointer buffer;
    uint16_t outPos;          // 1-based index of the next free byte; 1 = empty
    uint32_t memberBytesOut;  // bytes written for the current member
    uint32_t runningCrc;
    FileHandle handle;
};

extern MemberOutput memberOutput;

bool CreateOutputFile(const char* path);
void FlushOutput();
void CloseOutputFile(uint16_t modDate, uint16_t modTime);
// True when the handle just created is a character device (CON, AUX, a
// driver's device): DOS opens those for any name that is theirs. The handle
// is closed then, with nothing written to it.
bool OutputIsDevice();

inline void WriteOutputByte(uint8_t byte) {
    memberOutput.runningCrc = UpdateCrc32(byte, memberOutput.runningCrc);
    FarWriteByte(memberOutput.buffer, memberOutput.outPos - 1, byte);
    ++memberOutput.outPos;
    ++memberOutput.memberBytesOut;
    if (memberOutput.outPos > IoBufferSize) FlushOutput();
}
