// The program's own block after start-up, DOS memory blocks, far memory.
#include "common/crc32.h"
#include "platform/dos/dos_records.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/runtime.h"
#include "platform/far_memory.h"
#include "platform/memory.h"
#include "tests/dos/tools/platest.h"
#include "tests/dos/tools/verdicts.h"

namespace {

// Not a constant: the compiler leaves it to a dynamic initialiser, which
// start-up must run before ProgramMain.
uint16_t segmentAtStartup = DataSegment();

}  // namespace

void CheckStartupMemory() {
    // The memory control block is the paragraph below the PSP.
    uint16_t psp = GetProgramSegment();
    FarPointer mcb = MakeFarPointer(static_cast<uint16_t>(psp - 1), 0);
    uint8_t type = FarReadByte(mcb, McbType);
    ExpectTrue("startup-mcb-type", type == 'M' || type == 'Z');
    ExpectEqual("startup-mcb-owner", FarReadWord(mcb, McbOwner), psp);
    uint16_t paragraphs = FarReadWord(mcb, McbSize);
    Info("startup-block-paragraphs", paragraphs);
    ExpectEqual("startup-block-shrunk", paragraphs, GetProgramParagraphs());
    ExpectEqual("startup-static-initialiser", segmentAtStartup, DataSegment());

    // With the block shrunk, DOS has the rest to give: two 64 KiB blocks.
    FarPointer first, second;
    ExpectEqual("allocate-64k", AllocateMemory(65536, first), 0);
    ExpectEqual("allocate-64k-offset", first.offset, 0);
    ExpectEqual("allocate-second-64k", AllocateMemory(65536, second), 0);
    ExpectTrue("allocate-distinct", first.segment != second.segment);
    ExpectEqual("free-first", FreeMemory(first), 0);
    ExpectTrue("free-nulls-pointer", IsNullFarPointer(first));
    ExpectEqual("free-second", FreeMemory(second), 0);

    // More than conventional memory holds: DOS error 8, pointer null.
    FarPointer huge = MakeFarPointer(1, 1);
    ExpectEqual("allocate-too-much", AllocateMemory(0xFFFF0, huge), DosErrorNotEnoughMemory);
    ExpectTrue("allocate-too-much-null", IsNullFarPointer(huge));
    // 1 MiB does not even fit the 16-bit paragraph count.
    ExpectEqual("allocate-over-paragraph-range", AllocateMemory(0x100000, huge), DosErrorNotEnoughMemory);
    // Not a block: the paragraph in front of it is the PSP's first (INT 20h),
    // no memory control block.
    FarPointer notBlock = MakeFarPointer(static_cast<uint16_t>(psp + 1), 0);
    ExpectEqual("free-not-a-block", FreeMemory(notBlock), 9);
    FarPointer null = NullFarPointer();
    ExpectEqual("free-null", FreeMemory(null), 9);
}

void CheckFarMemory() {
    FarPointer block;
    if (AllocateMemory(65536, block) != 0) {
        ExpectTrue("far-block", false);
        return;
    }
    FarFill(block, 0, 0xA5, 0xFFFF);
    FarWriteByte(block, 0xFFFF, 0x5A);
    ExpectEqual("far-fill-first", FarReadByte(block, 0), 0xA5);
    ExpectEqual("far-fill-last", FarReadByte(block, 0xFFFE), 0xA5);
    ExpectEqual("far-write-last-byte", FarReadByte(block, 0xFFFF), 0x5A);

    // Little-endian words, up to the last word of the segment.
    FarWriteWord(block, 0xFFFD, 0x1234);
    ExpectEqual("far-word-low-byte", FarReadByte(block, 0xFFFD), 0x34);
    ExpectEqual("far-word-high-byte", FarReadByte(block, 0xFFFE), 0x12);
    ExpectEqual("far-word-read", FarReadWord(block, 0xFFFD), 0x1234);

    // base + offset wraps inside the segment instead of running past it.
    FarWriteByte(block, 0x0008, 0x77);
    ExpectEqual("far-offset-wraps", FarReadByte(MakeFarPointer(block.segment, 0x0010), 0xFFF8), 0x77);

    // Copies both ways, the near side through ES = DS afterwards intact.
    uint8_t pattern[200], back[200];
    for (uint16_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    FarCopyOut(block, 0xFF00, pattern, sizeof pattern);
    memset(back, 0, sizeof back);
    FarCopyIn(back, block, 0xFF00, sizeof back);
    ExpectTrue("far-copy-round-trip", memcmp(pattern, back, sizeof back) == 0);
    ExpectEqual("far-copy-out-byte", FarReadByte(block, 0xFF00 + 199), static_cast<uint8_t>(199 * 7 + 3));
    ExpectEqual("far-copy-out-stops", FarReadByte(block, 0xFF00 + 200), 0xA5);

    // A string instruction that got the far segment in ES would have written
    // the far block instead of `back`.
    FarFill(block, 0, 0x11, 16);
    memset(back, 0x22, 16);
    ExpectTrue("far-fill-restores-es", back[0] == 0x22 && back[15] == 0x22 && FarReadByte(block, 15) == 0x11);

    // The near side of the same memory seen as far memory.
    ExpectEqual("near-to-far", FarReadByte(NearToFar(pattern), 10), pattern[10]);
    FarWriteByte(NearToFar(pattern), 11, 0xEE);
    ExpectEqual("near-to-far-write", pattern[11], 0xEE);

    // The CRC loop over far bytes against one table step a byte: every length
    // up to several of its 16-byte rounds from every start within a round,
    // whole buffers, and runs that wrap past the end of the segment.
    for (uint16_t i = 0; i < 0xFFFF; ++i) FarWriteByte(block, i, static_cast<uint8_t>((i * 151u + (i >> 8)) ^ 0x5C));
    FarWriteByte(block, 0xFFFF, 0xC3);
    struct CrcRun {
        uint16_t offset, count;
    };
    uint16_t crcMismatches = 0;
    CrcRun firstMismatch = {0, 0};
    auto checkRun = [&](uint16_t offset, uint16_t count) {
        uint32_t start = 0xFFFFFFFFu - offset * 7919u;
        uint32_t expected = start;
        for (uint16_t i = 0; i < count; ++i)
            expected = UpdateCrc32(FarReadByte(block, static_cast<uint16_t>(offset + i)), expected);
        if (FarTableCrc32(block, offset, count, start, Crc32Table) != expected && crcMismatches++ == 0)
            firstMismatch = {offset, count};
    };
    for (uint16_t offset = 0; offset < 17; ++offset)
        for (uint16_t count = 0; count <= 100; ++count) checkRun(offset, count);
    const CrcRun runs[] = {{3, 8192}, {0, 65535}, {1, 65535}, {0xFFF0, 40}, {0xFFFF, 17}, {0xFFE1, 0x0101}};
    for (const CrcRun& run : runs) checkRun(run.offset, run.count);
    if (crcMismatches != 0) Info("far-crc-first-mismatch", (static_cast<uint32_t>(firstMismatch.offset) << 16) | firstMismatch.count);
    ExpectEqual("far-crc-runs", crcMismatches, 0);
    // Near bytes seen as far memory, and the known CRC of "abc".
    uint8_t near[4] = {'a', 'b', 'c', 0};
    ExpectEqual("far-crc-near", ~FarTableCrc32(NearToFar(near), 0, 3, 0xFFFFFFFFu, Crc32Table), 0x352441C2u);
    FreeMemory(block);
}
