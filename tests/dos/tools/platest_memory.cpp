// The program's own block after start-up, DOS memory blocks, far memory.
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
    FreeMemory(block);
}
