/*
 * Stores the program's memory blocks as one linear stream, counted in paragraphs, in expanded
 * memory, extended memory or a swap file. PrepareSwap must come first: it fills swapControl,
 * measures the stream and takes the first permitted medium it can get. WriteStream then puts
 * pieces at given stream positions, and FinishSwapOut ends the writing. swapControl.swapMethod
 * steers the later calls; ReleaseMedium, which WriteStream itself calls on failure, sets it back
 * to NoMedium.
 */
#include "launcher/dos/swap_media.h"

#include "launcher/launcher.h"
#include "launcher/path_qualification.h"
#include "launcher/run_results.h"
#include "platform/dos/dos_memory_chain.h"
#include "platform/dos/dos_process_services.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/interrupt.h"
#include "platform/files.h"

extern "C" char ResidentStubMaster[];

SwapControlBlock swapControl;

namespace {

enum : uint16_t {
    EmsPageParagraphs = EMS_PAGE_PARAGRAPHS,
    FilePieceParagraphs = FILE_PIECE_PARAGRAPHS,
    FileLastPieceParagraphs = FILE_LAST_PIECE_PARAGRAPHS,
    MaxChainBlocks = 4096,  // a sound chain in 640 KiB holds far fewer
};

// Set by MeasureOwnedBlocks; every medium is sized from it, so it must be known before one is
// allocated.
uint32_t streamParagraphs;
uint16_t mappedPage = 0xFFFF;  // the EMS logical page in physical page 0

XmsMove xmsMove;

CountedString Text(const char* text) {
    CountedString s;
    Assign(s, text);
    return s;
}

// The master copy of the stub must lie above PSP + 88 paragraphs, where the
// resident area ends.
bool StubAboveResidentArea() {
    // The shift rounds the stub's offset down to a paragraph: code segment 2000h and offset 0123h
    // give 2012h. The comparison is strict, so a stub in the very paragraph where the area ends is
    // refused too.
    uint16_t stubParagraph = CodeSegment() + static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ResidentStubMaster) >> 4);
    return stubParagraph > GetProgramSegment() + ResidentParagraphs;
}

// ---- expanded memory ---------------------------------------------------

bool CallEms(Registers& r) {
    CallInterrupt(0x67, r, r);
    return r.ah == 0;
}

bool EmsDriverPresent() {
    static const char DeviceName[] = "EMMXXXX0";
    // A device driver's header holds its name at offset 10, in the segment interrupt 67h points
    // to. Comparing it first avoids calling a vector that no expanded-memory driver has taken.
    FarPointer driver = MakeFarPointer(GetInterruptVector(0x67).segment, 10);
    for (uint16_t i = 0; i < 8; ++i)
        if (FarReadByte(driver, i) != static_cast<uint8_t>(DeviceName[i])) return false;
    return true;
}

bool AllocateEms(uint32_t paragraphs) {
    if (!EmsDriverPresent()) return false;
    Registers r = RegistersFor(0x4000);
    if (!CallEms(r)) return false;
    InitRegisters(r);
    r.ax = 0x4600;
    // The version comes back as two decimal digits, so 30h means 3.0.
    if (!CallEms(r) || r.al < 0x30) return false;
    InitRegisters(r);
    r.ax = 0x4100;
    if (!CallEms(r)) return false;
    swapControl.emsFrame = r.bx;
    InitRegisters(r);
    r.ax = 0x4300;
    // Rounded up to whole pages: 5014 paragraphs take 5 pages, which hold 5120.
    r.bx = static_cast<uint16_t>((paragraphs + EmsPageParagraphs - 1) / EmsPageParagraphs);
    if (!CallEms(r)) return false;
    swapControl.mediumHandle = r.dx;
    // The cached page belonged to an earlier handle; left in place, it could make MapEmsPage skip
    // the first mapping of the new one.
    mappedPage = 0xFFFF;
    return true;
}

bool MapEmsPage(uint16_t logicalPage) {
    // Successive small writes mostly fall in one page, so the driver is called only on a change. A
    // failed mapping leaves the cache as it was.
    if (logicalPage == mappedPage) return true;
    Registers r = RegistersFor(0x4400);  // physical page 0
    r.bx = logicalPage;
    r.dx = swapControl.mediumHandle;
    if (!CallEms(r)) return false;
    mappedPage = logicalPage;
    return true;
}

void FreeEms() {
    Registers r = RegistersFor(0x4500);
    r.dx = swapControl.mediumHandle;
    CallEms(r);
}

// ---- extended memory ---------------------------------------------------

bool CallXms(Registers& r) {
    CallFarProcedure(swapControl.xmsEntry, r, r);
    return r.ax == 1;
}

bool AllocateXms(uint32_t paragraphs) {
    Registers r = RegistersFor(0x4300);
    CallInterrupt(0x2F, r, r);
    // AL = 80h is the installed answer; only then does the next call yield a usable entry point in
    // ES:BX.
    if (r.al != 0x80) return false;
    InitRegisters(r);
    r.ax = 0x4310;
    CallInterrupt(0x2F, r, r);
    swapControl.xmsEntry = MakeFarPointer(r.es, r.bx);
    InitRegisters(r);
    r.ax = 0x0900;
    // 64 paragraphs make a kilobyte, and a part counts as a whole one: 5014 paragraphs ask for 79
    // KiB.
    r.dx = static_cast<uint16_t>((paragraphs + 63) / 64);  // kilobytes
    if (!CallXms(r)) return false;
    swapControl.mediumHandle = r.dx;
    return true;
}

void FreeXms() {
    Registers r = RegistersFor(0x0A00);
    r.dx = swapControl.mediumHandle;
    CallXms(r);
}

bool MoveToXms(uint32_t position, uint32_t source, uint32_t bytes) {
    xmsMove.length = bytes;
    // Handle 0 marks conventional memory, so the source is read as segment:offset, while the
    // destination is a byte offset within the allocated block.
    xmsMove.sourceHandle = 0;
    xmsMove.sourceOffset = source;
    xmsMove.destinationHandle = swapControl.mediumHandle;
    xmsMove.destinationOffset = position * 16;
    Registers r = RegistersFor(0x0B00);
    r.si = NearOffset(&xmsMove);
    return CallXms(r);
}

// ---- the swap file -----------------------------------------------------

void DeleteSwapFile() {
    // FFFFh means already closed, as after FinishSwapOut; the file is then only deleted, by the
    // name kept in swapControl.
    if (swapControl.mediumHandle != 0xFFFF) CloseFile(swapControl.mediumHandle);
    swapControl.mediumHandle = 0xFFFF;
    DeleteFile(swapControl.swapFileName);
}

bool CreateSwapFile(uint16_t options, char* path, uint32_t paragraphs) {
    FileHandle handle;
    uint16_t error = (options & UniqueSwapName) ? CreateUniqueFile(path, 0, handle) : CreateFile(path, 0, handle);
    if (error != 0) return false;
    // Copied after the creation because create-unique appends its chosen name to path. All 81
    // bytes are read whatever the text's length, so the caller's buffer must hold at least that
    // many.
    for (uint16_t i = 0; i < SwapPathCapacity; ++i) swapControl.swapFileName[i] = path[i];
    swapControl.swapFileName[SwapPathCapacity - 1] = 0;
    swapControl.mediumHandle = handle;

    bool remote = false;
    // A file known to be remote is left to grow as it is written. If the query fails, it is
    // treated as local and extended.
    if ((options & NoPreallocOnNetwork) && IsHandleRemote(handle, remote) == 0 && remote) return true;
    // Reserving the full length now makes a lack of disk space show before a single block is
    // written.
    if (!ExtendSwapFile(handle, paragraphs * 16)) {
        DeleteSwapFile();
        return false;
    }
    return true;
}

uint16_t WriteFilePieces(uint32_t position, FarPointer source, uint16_t paragraphs) {
    uint32_t at = 0;
    if (SeekFile(swapControl.mediumHandle, SeekFromStart, static_cast<int32_t>(position * 16), at) != 0) return SwapWriteFailed;
    while (paragraphs > 0) {
        // The byte count must fit 16 bits: 8FFh paragraphs are 36848 bytes. A run of 10FFh
        // paragraphs goes out as 800h and then 8FFh, without a tiny third piece.
        uint16_t piece = paragraphs <= FileLastPieceParagraphs ? paragraphs : static_cast<uint16_t>(FilePieceParagraphs);
        uint16_t written = 0;
        // DOS reports a full disk as a short count without an error, so both are tested.
        if (WriteFile(swapControl.mediumHandle, source, piece * 16, written) != 0 || written != piece * 16)
            return SwapWriteFailed;
        source.segment += piece;
        paragraphs -= piece;
    }
    return 0;
}

// ---- the memory chain --------------------------------------------------

// The program's own blocks measured: firstBlock, otherBlockCount and the stream length.
void MeasureOwnedBlocks() {
    uint16_t psp = GetProgramSegment();
    uint16_t block = GetFirstMemoryControlBlock();
    // Without a usable chain start the walk begins at the main block, and blocks below it are not
    // counted.
    if (block == 0 || ReadMemoryControlBlock(block).type != BlockTypeMiddle) block = swapControl.mainBlock;
    swapControl.firstBlock = 0;
    // The resident area stays in memory, so its 88 paragraphs are not part of the stream.
    uint32_t total = ReadMemoryControlBlock(swapControl.mainBlock).size - ResidentParagraphs;
    uint16_t count = 0;
    for (uint16_t walked = 0; walked < MaxChainBlocks; ++walked) {
        MemoryControlBlock mcb = ReadMemoryControlBlock(block);
        if (block == swapControl.mainBlock) {
            if (swapControl.firstBlock == 0) swapControl.firstBlock = block;
        } else if (block != swapControl.keptEnvBlock && mcb.owner == psp) {
            ++count;
            // Two more paragraphs per block: its MCB and the descriptor before it in the stream. A
            // main block of 5000 and one other of 100 give 4912 + 102 = 5014.
            total += static_cast<uint32_t>(mcb.size) + 2;
            if (swapControl.firstBlock == 0) swapControl.firstBlock = block;
        }
        if (mcb.type == BlockTypeLast) break;
        // A block's size leaves out its own one-paragraph MCB, hence the 1.
        block = static_cast<uint16_t>(block + mcb.size + 1);
    }
    swapControl.otherBlockCount = count;
    streamParagraphs = total;
}

}  // namespace

bool FindSwapDirectory(CountedString& directory) {
    // In order of preference: the two environment variables, the current directory, the root of
    // the current drive.
    CountedString candidates[4] = {GetEnvValue(Text("TMP")), GetEnvValue(Text("TEMP")), Text(".\\"), Text("\\")};
    for (CountedString& candidate : candidates) {
        if (candidate.length == 0) continue;
        Truncate(candidate, SwapPathCapacity);
        QualifiedPath path;
        int16_t flags = QualifyPath(candidate, 0, path);
        // Errors are negative and fail the first test. The length must stay below the capacity to
        // leave room for the terminating zero. When no candidate passes, directory is left
        // unchanged.
        if (flags > 0 && (flags & isDirectory) && !(flags & attributeReadOnly) && path.fullPath.length < SwapPathCapacity) {
            directory = path.fullPath;
            return true;
        }
    }
    return false;
}

int8_t PrepareSwap(uint16_t options, char* swapFilePath) {
    uint16_t psp = GetProgramSegment();
    FarPointer prefix = MakeFarPointer(psp, 0);
    swapControl.xmsEntry = NullFarPointer();
    swapControl.mainBlock = static_cast<uint16_t>(psp - 1);
    swapControl.firstBlock = swapControl.mainBlock;
    // The PSP holds the environment's segment; its MCB lies one paragraph lower.
    swapControl.envBlock = static_cast<uint16_t>(FarReadWord(prefix, PspEnvironment) - 1);
    swapControl.keptEnvBlock = (options & KeepEnvironment) ? swapControl.envBlock : 0;
    swapControl.emsFrame = 0;
    swapControl.mediumHandle = 0xFFFF;
    swapControl.swapFileName[0] = 0;
    // Tested before a medium is taken, so a layout error leaves nothing to release.
    if (!StubAboveResidentArea()) return swapControl.swapMethod = LayoutError;

    // Relies on mainBlock and keptEnvBlock, set above.
    MeasureOwnedBlocks();
    if ((options & SwapToEms) && AllocateEms(streamParagraphs)) return swapControl.swapMethod = MethodEms;
    if ((options & SwapToXms) && AllocateXms(streamParagraphs)) return swapControl.swapMethod = MethodXms;
    if ((options & SwapToFile) && CreateSwapFile(options, swapFilePath, streamParagraphs))
        return swapControl.swapMethod = MethodFile;
    return swapControl.swapMethod = NoMedium;
}

uint32_t SwapStreamParagraphs() { return streamParagraphs; }

// Position and length are in paragraphs. After a failure the medium is already released and
// swapMethod is NoMedium, so further calls fail as well and the stream is lost.
uint16_t WriteStream(uint32_t position, FarPointer source, uint16_t paragraphs) {
    bool written = true;
    switch (swapControl.swapMethod) {
    case MethodEms:
        while (written && paragraphs > 0) {
            uint16_t page = static_cast<uint16_t>(position / EmsPageParagraphs);
            uint16_t offset = static_cast<uint16_t>(position % EmsPageParagraphs);
            // No piece crosses a page: 100 paragraphs at position 1000 go as 24 at the end of page
            // 0 and 76 at the start of page 1.
            uint16_t piece = EmsPageParagraphs - offset;
            if (piece > paragraphs) piece = paragraphs;
            written = MapEmsPage(page);
            if (written) {
                FarCopy(MakeFarPointer(swapControl.emsFrame, 0), offset * 16, source, 0, piece * 16);
                source.segment += piece;
                position += piece;
                paragraphs -= piece;
            }
        }
        break;
    case MethodXms:
        written = MoveToXms(position, (static_cast<uint32_t>(source.segment) << 16) | source.offset,
                            static_cast<uint32_t>(paragraphs) * 16);
        break;
    case MethodFile:
        written = WriteFilePieces(position, source, paragraphs) == 0;
        break;
    default:
        written = false;
    }
    if (written) return 0;
    ReleaseMedium();
    return SwapWriteFailed;
}

uint16_t FinishSwapOut() {
    if (swapControl.swapMethod == MethodEms) {
        MapEmsPage(0xFFFF);  // unmaps physical page 0
    } else if (swapControl.swapMethod == MethodFile) {
        FileHandle handle = swapControl.mediumHandle;
        // Cleared before closing, so that a failed close is not followed by a second one on the
        // same handle.
        swapControl.mediumHandle = 0xFFFF;
        if (CloseFile(handle) != 0) {
            DeleteFile(swapControl.swapFileName);
            return SwapWriteFailed;
        }
    }
    return 0;
}

void ReleaseMedium() {
    switch (swapControl.swapMethod) {
    case MethodEms:
        FreeEms();
        break;
    case MethodXms:
        FreeXms();
        break;
    case MethodFile:
        DeleteSwapFile();
        break;
    default:
        break;
    }
    // Makes a repeated release do nothing.
    swapControl.swapMethod = NoMedium;
}
