// The output of the current member: its 8192-byte buffer, the CRC-32 of the
// bytes written, and the file they go to (opened and closed by the
// program's own member file, member_file.h).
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
    uint16_t crcPos;          // 1-based index of the first byte runningCrc has not taken yet
    uint32_t memberBytesOut;  // bytes written for the current member
    uint32_t runningCrc;      // of the bytes before crcPos; see TakeOutputCrc
    FileHandle handle;
    bool discarding;          // no file: the bytes are counted and checked, never written
};

extern MemberOutput memberOutput;

// Called after each flush of the output buffer into the file being written
// (GORAX.EXE looks there for a Ctrl-Break); none unless set.
extern void (*outputFlushed)();

// The member's bytes go to the file just opened as `handle`, from an empty
// buffer.
void BeginOutput(FileHandle handle);
// Output without a file, for testing a member: the decoders write as ever,
// the CRC and the size are taken as ever, and each full buffer is dropped.
// Until the next BeginOutput.
void DiscardOutput();
// Brings runningCrc up to date with every byte written so far. The register
// takes the buffer's bytes in runs, when the buffer is flushed and here,
// rather than one at a time: several bytes a step are much faster.
void TakeOutputCrc();
// Copies the next `count` bytes (at most what the buffer has room for, see
// OutputRoom) from far memory into the output: a decoder moves whole runs
// this way.
void WriteOutputRun(FarPointer source, uint16_t offset, uint16_t count);
inline uint16_t OutputRoom() { return static_cast<uint16_t>(IoBufferSize + 1 - memberOutput.outPos); }
// The next `count` bytes (at most OutputRoom) were put into the buffer at
// outPos by someone else (stored members are read from the archive straight
// into it): they count as written, as WriteOutputRun would count them.
void CountOutputRun(uint16_t count);
#ifndef TARGET_DOS
// The native tool's stored members: `count` bytes of a buffer of the
// caller's go to the file as they are, after what the output buffer holds,
// their CRC taken on the way (counted and checked only, while discarding).
void WriteOutputLong(const uint8_t* bytes, uint32_t count);
#endif
// Writes what the buffer holds. A write that fails, or that the disk takes
// only part of, ends the run (MemberFileWriteFailed).
void FlushOutput();
