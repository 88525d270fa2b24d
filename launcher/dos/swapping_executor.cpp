// The swap-out and the child run, in the order the resident area needs:
//
// 1. The other blocks go to the medium first, behind the room the main
//    block's paragraphs take at the start of the stream.
// 2. The resident area is built: the read-back routine, the stub, the
//    records, the handle table the child gets, the parameter block; the
//    redirection files are opened, which changes none of them (a missing
//    output file is created, and deleted again if the run goes no further).
// 3. EnterResidentStub calls SwapOutAndRedirect, which writes the main
//    block last. That write is the snapshot of the program's own code, data
//    and stack that the read-back brings back, so everything the
//    continuation needs is in place before it, and nothing the program does
//    after it survives the child (apart from the resident area itself).
// 4. Only then, with the whole swap-out on the medium, do the redirections
//    take effect: the standard handles move onto the files and each ">"
//    file that was there is cut. So a swap-out that fails (a full swap
//    disk) leaves every file as it was.
//
// What the program finds again afterwards, as it was before the call:
// - its disk transfer area (DOS moves it for the child and does not put it
//   back);
// - its handle table: size word and pointer at PSP:32h/34h (the child gets
//   a 20-entry table in the PSP, pointer and size set to it), handles 5 and
//   up, and standard handles 0 to 2, whose duplicates are closed;
// - its own interrupt 23h and 24h handlers: during the launcher's and the
//   stub's own DOS calls Ctrl-Break is ignored and a critical error fails
//   the call (so neither can end the program half swapped), the child gets
//   the start-up handlers, and the program's come back at the end;
// - the prefix area PSP:5Ch to 57Fh (residentSave).
#include "launcher/dos/swapping_executor.h"

#include "launcher/dos/swap_control.h"
#include "launcher/dos/swap_media.h"
#include "launcher/redirection_files.h"
#include "launcher/run_results.h"
#include "platform/dos/dos_critical_error.h"
#include "platform/dos/dos_memory_chain.h"
#include "platform/dos/dos_process_services.h"
#include "platform/directory.h"
#include "platform/dos/dos_system.h"
#include "platform/files.h"

extern "C" {
extern char ResidentStubMaster[];
extern char ReadBackEmsMaster[];
extern char ReadBackXmsMaster[];
extern char ReadBackFileMaster[];
extern char CriticalErrorFails[];  // inside the stub
uint16_t EnterResidentStub(uint16_t psp, uint16_t (*writeMainBlock)());
void LauncherBreakHandler();
}

namespace {

enum : uint8_t { DivideErrorVector = 0x00, BreakVector = 0x23, CriticalErrorVector = 0x24, ClosedHandle = 0xFF };
enum : uint16_t { NotRedirected = 0xFFFF };

uint8_t residentSave[ResidentSaveBytes];  // PSP:5Ch to 57Fh, put back after the child
BlockDescriptor mainDescriptor;
// Opened before the main block is written: as the snapshot has them, the
// names and what this run created are still true after the child (the
// handles are not: they were closed before it ran).
RedirectionFiles redirectionFiles;

FarPointer Psp() { return MakeFarPointer(GetProgramSegment(), 0); }

void WriteFarPointer(FarPointer base, uint16_t offset, FarPointer value) {
    FarWriteWord(base, offset, value.offset);
    FarWriteWord(base, static_cast<uint16_t>(offset + 2), value.segment);
}

FarPointer ReadFarPointer(FarPointer base, uint16_t offset) {
    return MakeFarPointer(FarReadWord(base, static_cast<uint16_t>(offset + 2)), FarReadWord(base, offset));
}

BlockDescriptor MainBlockDescriptor() {
    BlockDescriptor d = {};
    d.blockSegment = swapControl.mainBlock;
    d.blockSize = ReadMemoryControlBlock(swapControl.mainBlock).size;
    d.firstByte = MainBlockFirstByte;
    d.savedParagraphs = static_cast<uint16_t>(d.blockSize - ResidentParagraphs);
    d.blocksFollowing = swapControl.otherBlockCount;
    return d;
}

// The other blocks, each led by its descriptor, in chain order,
// after the main block's place in the stream.
uint16_t WriteOtherBlocks() {
    uint16_t psp = GetProgramSegment();
    uint32_t position = mainDescriptor.savedParagraphs;
    uint16_t scan = swapControl.firstBlock;
    uint16_t following = mainDescriptor.blocksFollowing;
    while (following > 0) {
        MemoryControlBlock mcb = ReadMemoryControlBlock(scan);
        while (scan == swapControl.mainBlock || scan == swapControl.keptEnvBlock || mcb.owner != psp) {
            if (mcb.type == BlockTypeLast) {
                ReleaseMedium();
                return MemoryBlockLost;
            }
            scan = static_cast<uint16_t>(scan + mcb.size + 1);
            mcb = ReadMemoryControlBlock(scan);
        }
        BlockDescriptor next = {};
        next.blockSegment = scan;
        next.blockSize = mcb.size;
        next.firstByte = 0;
        next.savedParagraphs = static_cast<uint16_t>(mcb.size + 1);
        next.blocksFollowing = --following;
        uint16_t error = WriteStream(position, NearToFar(&next), 1);
        if (error == 0) error = WriteStream(position + 1, MakeFarPointer(scan, 0), next.savedParagraphs);
        if (error != 0) return error;
        position += 1 + static_cast<uint32_t>(next.savedParagraphs);
        scan = static_cast<uint16_t>(scan + mcb.size + 1);
    }
    return 0;
}

// The swap file's entry of the handle table: the table is already the
// child's, with every entry from 5 on closed, but the main block is still
// to be written through it.
bool SwapFileInTable(FileHandle file) { return swapControl.swapMethod == MethodFile && file < PspJobFileEntries; }

// The main block's saved paragraphs, written last, then the medium
// finished. Nonzero: the medium is released.
uint16_t WriteMainBlock() {
    FarPointer psp = Psp();
    FileHandle file = swapControl.mediumHandle;
    FarPointer firstSaved = MakeFarPointer(static_cast<uint16_t>(mainDescriptor.blockSegment + (MainBlockFirstByte >> 4)), 0);
    uint16_t error = WriteStream(0, firstSaved, mainDescriptor.savedParagraphs);
    if (error == 0) error = FinishSwapOut();
    // The file is closed for good: its entry is closed in both tables.
    if (SwapFileInTable(file)) {
        FarWriteByte(psp, PspJobFileTable + file, ClosedHandle);
        FarWriteByte(psp, ResSavedJobFileTable + file, ClosedHandle);
    }
    // The read-back must not close a handle that is already closed.
    FarWriteWord(psp, ResControlBlock + offsetof(SwapControlBlock, mediumHandle), swapControl.mediumHandle);
    return error;
}

// The routines and records the stub works with.
void BuildResidentRoutines() {
    FarPointer psp = Psp();
    const char* readBack = swapControl.swapMethod == MethodEms   ? ReadBackEmsMaster
                           : swapControl.swapMethod == MethodXms ? ReadBackXmsMaster
                                                                 : ReadBackFileMaster;
    FarCopy(psp, ResReadBack, InCode(readBack), 0, ResReadBackBytes);
    FarCopy(psp, ResStub, InCode(ResidentStubMaster), 0, ResStubBytes);
    FarCopyOut(psp, ResDescriptor, &mainDescriptor, sizeof mainDescriptor);
    FarCopyOut(psp, ResControlBlock, &swapControl, sizeof swapControl);
    FarWriteWord(psp, ResRecreateBlockWord, ResStub);
    FarWriteWord(psp, ResExecResult, 0);
    FarWriteWord(psp, ResExecFlags, 0);
}

// The child inherits handles 0 to 4 only, from a 20-entry table in
// the PSP. The table pointer is set to that table too, so a program that
// moved its handle table elsewhere still hands the child the right one. The
// swap file's entry stays open until the main block is written through it,
// so that no redirection file opened meanwhile takes its place.
void SaveHandleTable() {
    FarPointer psp = Psp();
    FarCopy(psp, ResSavedJobFileTable, psp, PspJobFileTable, PspJobFileEntries);
    FarWriteWord(psp, ResSavedHandleTableSize, FarReadWord(psp, PspHandleTableSize));
    WriteFarPointer(psp, ResSavedHandleTablePointer, ReadFarPointer(psp, PspHandleTablePointer));
    FarWriteWord(psp, PspHandleTableSize, PspJobFileEntries);
    WriteFarPointer(psp, PspHandleTablePointer, MakeFarPointer(GetProgramSegment(), PspJobFileTable));
    FarFill(psp, PspJobFileTable + FirstHiddenHandle, ClosedHandle, PspJobFileEntries - FirstHiddenHandle);
    FileHandle file = swapControl.mediumHandle;
    if (SwapFileInTable(file)) FarWriteByte(psp, PspJobFileTable + file, FarReadByte(psp, ResSavedJobFileTable + file));
}

void RestoreHandleTable() {
    FarPointer psp = Psp();
    FarCopy(psp, PspJobFileTable, psp, ResSavedJobFileTable, PspJobFileEntries);
    FarWriteWord(psp, PspHandleTableSize, FarReadWord(psp, ResSavedHandleTableSize));
    WriteFarPointer(psp, PspHandleTablePointer, ReadFarPointer(psp, ResSavedHandleTablePointer));
}

// The standard handle onto the file, its old self kept as a duplicate.
uint16_t RedirectHandle(FileHandle standard, FileHandle file, uint16_t& duplicate) {
    FileHandle saved;
    uint16_t error = DuplicateHandle(standard, saved);
    if (error != 0) return error;
    error = ForceDuplicateHandle(file, standard);
    if (error != 0) {
        CloseFile(saved);
        return error;
    }
    duplicate = saved;
    return 0;
}

// The redirections undone: each standard handle back onto its duplicate,
// which is then closed (otherwise its system file table entry would stay
// taken).
void UndoRedirections(const uint16_t duplicates[3]) {
    for (FileHandle h = 0; h < 3; ++h) {
        if (duplicates[h] == NotRedirected) continue;
        ForceDuplicateHandle(duplicates[h], h);
        CloseFile(duplicates[h]);
    }
}

// The files opened before: each standard handle onto its file, then each
// ">" file that was there cut, the files' own handles closed (the standard
// handles hold them now) and the duplicates put out of the child's sight.
// On a failure everything is undone and the files this run created are
// deleted.
uint16_t RedirectStandardHandles(RedirectionFiles& files) {
    uint16_t duplicates[3] = {NotRedirected, NotRedirected, NotRedirected};
    uint16_t error = 0;
    for (FileHandle h = 0; h < 3 && error == 0; ++h)
        if (files.handles[h] != NoFile) error = RedirectHandle(h, files.handles[h], duplicates[h]);
    if (error == 0) error = CutRedirectionFiles(files);
    if (error != 0) {
        UndoRedirections(duplicates);
        AbandonRedirectionFiles(files);
        return static_cast<uint16_t>(RedirectionFailed + (error & 0xFF));
    }
    CloseRedirectionFiles(files);
    FarPointer psp = Psp();
    for (uint16_t h = 0; h < 3; ++h) FarWriteWord(psp, static_cast<uint16_t>(ResDuplicates + 2 * h), duplicates[h]);
    FarCopy(psp, ResHiddenHandles, psp, PspJobFileTable + FirstHiddenHandle, HiddenHandles);
    FarFill(psp, PspJobFileTable + FirstHiddenHandle, ClosedHandle, HiddenHandles);
    return 0;
}

// Called by EnterResidentStub: the rest of the swap-out, then the
// redirections. Nonzero: nothing of the run is left (the medium released,
// the handles back, the files as they were).
uint16_t SwapOutAndRedirect() {
    uint16_t error = WriteMainBlock();
    if (error != 0) {
        AbandonRedirectionFiles(redirectionFiles);
        return error;
    }
    error = RedirectStandardHandles(redirectionFiles);
    if (error != 0) ReleaseMedium();
    return error;
}

// The parameter block, the file control blocks, the command tail, the path.
void BuildExecParameters(const CountedString& programPath, const CountedString& argumentText) {
    FarPointer psp = Psp();
    uint16_t segment = GetProgramSegment();
    ExecParameterBlock parameters;
    parameters.environment = 0;  // the child gets a copy of ours
    parameters.commandTail = MakeFarPointer(segment, ResCommandTail);
    parameters.fcb1 = MakeFarPointer(segment, ResFcb1);
    parameters.fcb2 = MakeFarPointer(segment, ResFcb2);
    FarCopyOut(psp, ResExecParameters, &parameters, sizeof parameters);
    FarWriteByte(psp, ResEmptyTail, 0x00);
    FarWriteByte(psp, ResEmptyTail + 1, 0x0D);
    FarWriteByte(psp, ResCommandTail, argumentText.length);
    FarCopyOut(psp, ResCommandTail + 1, argumentText.text, argumentText.length);
    FarWriteByte(psp, static_cast<uint16_t>(ResCommandTail + 1 + argumentText.length), 0x0D);
    FarFill(psp, ResFcb1, 0, 32);
    FarPointer rest = ParseFileName(MakeFarPointer(segment, ResCommandTail + 1), MakeFarPointer(segment, ResFcb1));
    ParseFileName(rest, MakeFarPointer(segment, ResFcb2));
    uint16_t pathBytes = programPath.length < ResProgramPathBytes - 1 ? programPath.length : ResProgramPathBytes - 1;
    FarCopyOut(psp, ResProgramPath, programPath.text, pathBytes);
    FarWriteByte(psp, static_cast<uint16_t>(ResProgramPath + pathBytes), 0);
}

}  // namespace

uint16_t SwapAndExec(uint16_t options, const CountedString& programPath, const CountedString& argumentText,
                     const RedirectionSlots& slots) {
    (void)options;
    FarPointer psp = Psp();
    FarPointer transferArea = GetDiskTransferArea();
    // Interrupts 23h and 24h as the child is to get them (the start-up
    // ones, put in place by the caller); meanwhile our own.
    FarPointer childBreak = GetInterruptVector(BreakVector);
    FarPointer childCritical = GetInterruptVector(CriticalErrorVector);
    SetInterruptVector(BreakVector, InCode(reinterpret_cast<const void*>(&LauncherBreakHandler)));
    SetInterruptVector(CriticalErrorVector, FailingCriticalErrorHandler());

    FarCopyIn(residentSave, psp, ResidentSaveStart, ResidentSaveBytes);
    mainDescriptor = MainBlockDescriptor();
    uint16_t result = WriteOtherBlocks();
    if (result == 0) {
        BuildResidentRoutines();
        WriteFarPointer(psp, ResChildBreakVector, childBreak);
        WriteFarPointer(psp, ResChildCriticalVector, childCritical);
        SetInterruptVector(BreakVector, MakeFarPointer(GetProgramSegment(), ResStubReturn));
        uint16_t failOffset = static_cast<uint16_t>(ResStub + (CriticalErrorFails - ResidentStubMaster));
        SetInterruptVector(CriticalErrorVector, MakeFarPointer(GetProgramSegment(), failOffset));
        SaveHandleTable();
        uint16_t error = OpenRedirectionFiles(slots, redirectionFiles);
        if (error != 0) {
            RestoreHandleTable();
            ReleaseMedium();
            result = static_cast<uint16_t>(RedirectionFailed + (error & 0xFF));
        }
    }
    if (result == 0) {
        BuildExecParameters(programPath, argumentText);
        WriteFarPointer(psp, ResSavedDivideVector, GetInterruptVector(DivideErrorVector));
        SetInterruptVector(DivideErrorVector, MakeFarPointer(GetProgramSegment(), ResStubReturn));
        result = EnterResidentStub(GetProgramSegment(), SwapOutAndRedirect);
        // Back from the child, or refused with everything undone.
        SetInterruptVector(DivideErrorVector, ReadFarPointer(psp, ResSavedDivideVector));
        uint16_t execResult = FarReadWord(psp, ResExecResult);
        uint16_t execFlags = FarReadWord(psp, ResExecFlags);
        RestoreHandleTable();
        if (result == 0 && (execFlags & 1)) {
            // DOS refused to load the child: the files this run created for
            // it are deleted again. (A ">" file that was there has been cut:
            // DOS loads and starts a program in one call.)
            DeleteCreatedRedirectionFiles(redirectionFiles);
            result = static_cast<uint16_t>(LoadFailed + (execResult & 0xFF));
        } else if (result == 0) {
            result = GetChildReturnCode();
        }
    }
    // The vectors first: until the prefix area is put back they point at
    // the stub's handlers in it.
    SetInterruptVector(BreakVector, childBreak);
    SetInterruptVector(CriticalErrorVector, childCritical);
    FarCopyOut(psp, ResidentSaveStart, residentSave, ResidentSaveBytes);
    SetDiskTransferArea(transferArea);
    return result;
}
