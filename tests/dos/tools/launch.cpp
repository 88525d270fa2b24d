// LAUNCH [/O:hhhh] [/N:hhhh] PROGRAM [ARGUMENT TEXT]
//
// Calls RunProgram once, with the swap options (hex, default 0207) and the
// paragraphs needed (hex, default FFFF), and writes "RESULT hhhh" and a line
// break to standard output. The argument text is everything after the
// program name, from the blank that ends it. Linked exactly as the
// installer links the launcher: how tests drive the launcher on DOS.
//
// A program word "@FILE" takes the program and the argument text from the
// first line of FILE instead: a command line with "<" or ">" in it gets
// past a command interpreter that would take them itself. /R:hhhh calls
// RunProgram that many times, stopping at the first result other than 0,
// and writes the last result.
//
// For the tests, /K first takes two memory blocks of its own with a pattern
// in them and checks afterwards that they, the program's code and its data
// came back unchanged: "MEMORY INTACT" or "MEMORY CHANGED" before the result.
// It also keeps a file of its own open (LAUNCHK.TMP in the current
// directory, handle 5, which the child must not inherit) and reads it back
// afterwards, and points the disk transfer area at a buffer of its own:
// "FILES INTACT" or "FILES LOST". And it takes interrupts 00h, 23h and 24h
// over, as a run-time support might, which the child must not see and which
// must be LAUNCH's again afterwards: "VECTORS INTACT" or "VECTORS CHANGED".
#include "common/counted_string.h"
#include "launcher/launcher.h"
#include "platform/directory.h"
#include "platform/dos/dos_system.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

// The handler LAUNCH /K puts on the vectors it takes over.
extern "C" void LaunchInterruptReturn();
asm(".text\n"
    "LaunchInterruptReturn:\n"
    "    iret\n");

const char Usage[] = "LAUNCH [/O:hhhh] [/N:hhhh] [/R:hhhh] [/K] PROGRAM [ARGUMENT TEXT] | @FILE\r\n";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = UpperCaseChar(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(const char* text, uint16_t length, uint16_t& value) {
    if (length == 0 || length > 4) return false;
    value = 0;
    for (uint16_t i = 0; i < length; ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0) return false;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return true;
}

void AppendHex(CountedString& s, uint16_t value) {
    static const char Digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) AppendChar(s, Digits[(value >> shift) & 0xF]);
}

// ---- the memory check of /K ----

extern "C" char CodeBytes[];  // from the linker script: an absolute symbol

// The call-interrupt routine patches its far-call target into its own code;
// the check leaves that place out.
extern "C" char callFarTarget[];

const uint16_t HeapBlockBytes[2] = {3000, 20000};
FarPointer heapBlocks[2];
// Initialised data, so that it lies in the image like the installer's texts.
uint8_t dataPattern[1024] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

uint32_t Checksum(FarPointer area, uint16_t from, uint16_t to, uint16_t skipFrom = 0, uint16_t skipTo = 0) {
    uint32_t sum = 0;
    for (uint32_t i = from; i < to; ++i) {
        if (i >= skipFrom && i < skipTo) continue;
        sum = sum * 31 + FarReadByte(area, static_cast<uint16_t>(i));
    }
    return sum;
}

uint32_t MemoryChecksum() {
    uint16_t target = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(callFarTarget));
    uint32_t sum = Checksum(MakeFarPointer(CodeSegment(), 0), 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(CodeBytes)),
                            target, static_cast<uint16_t>(target + 4));
    sum = sum * 7 + Checksum(NearToFar(dataPattern), 0, sizeof dataPattern);
    for (uint16_t b = 0; b < 2; ++b) sum = sum * 7 + Checksum(heapBlocks[b], 0, HeapBlockBytes[b]);
    return sum;
}

bool PrepareHeap() {
    for (uint16_t i = 10; i < sizeof dataPattern; ++i) dataPattern[i] = static_cast<uint8_t>(i * 7);
    for (uint16_t b = 0; b < 2; ++b) {
        if (AllocateMemory(HeapBlockBytes[b], heapBlocks[b]) != 0) return false;
        for (uint16_t i = 0; i < HeapBlockBytes[b]; ++i) FarWriteByte(heapBlocks[b], i, static_cast<uint8_t>(i ^ (b + 0x5A)));
    }
    return true;
}

// The first line of the file (without CR LF) in place of the tail's rest.
bool ReadCommandFile(const char* name, char* tail, uint8_t& length) {
    FileHandle file;
    if (OpenFile(name, AccessRead, file) != 0) return false;
    uint16_t done = 0;
    uint16_t error = ReadFile(file, NearToFar(tail), 255, done);
    CloseFile(file);
    if (error != 0) return false;
    length = 0;
    while (length < done && tail[length] != '\r' && tail[length] != '\n') ++length;
    tail[length] = 0;
    return true;
}

const char CheckFileName[] = "LAUNCHK.TMP";
uint8_t transferArea[128];
FileHandle checkFile;

bool OpenCheckFile() {
    SetDiskTransferArea(NearToFar(transferArea));
    if (CreateFile(CheckFileName, 0, checkFile) != 0) return false;
    uint16_t done = 0;
    return WriteFile(checkFile, NearToFar(dataPattern), sizeof dataPattern, done) == 0 && done == sizeof dataPattern;
}

bool CheckFileIntact() {
    uint8_t back[sizeof dataPattern];
    uint32_t position = 0;
    uint16_t done = 0;
    bool intact = SeekFile(checkFile, SeekFromStart, 0, position) == 0 &&
                  ReadFile(checkFile, NearToFar(back), sizeof back, done) == 0 && done == sizeof back;
    for (uint16_t i = 0; intact && i < sizeof back; ++i) intact = back[i] == dataPattern[i];
    intact = CloseFile(checkFile) == 0 && intact;
    DeleteFile(CheckFileName);
    FarPointer area = GetDiskTransferArea();
    FarPointer ours = NearToFar(transferArea);
    return intact && area.segment == ours.segment && area.offset == ours.offset;
}

const uint8_t TakenVectors[3] = {0x00, 0x23, 0x24};
FarPointer originalVectors[3];

FarPointer OwnHandler() {
    return InCode(reinterpret_cast<const void*>(&LaunchInterruptReturn));
}

void TakeVectors() {
    for (uint16_t i = 0; i < 3; ++i) {
        originalVectors[i] = GetInterruptVector(TakenVectors[i]);
        SetInterruptVector(TakenVectors[i], OwnHandler());
    }
}

// Checks that they are ours, and gives them back.
bool GiveVectorsBack() {
    bool ours = true;
    for (uint16_t i = 0; i < 3; ++i) {
        FarPointer v = GetInterruptVector(TakenVectors[i]);
        ours = ours && v.segment == OwnHandler().segment && v.offset == OwnHandler().offset;
        SetInterruptVector(TakenVectors[i], originalVectors[i]);
    }
    return ours;
}

}  // namespace

void ProgramMain() {
    char tail[256];
    uint8_t length = GetCommandTail(tail);
    uint16_t options = DefaultSwapOptions, needed = 0xFFFF, repeat = 1;
    bool check = false;
    uint16_t at = 0;
    for (;;) {
        while (at < length && IsBlank(tail[at])) ++at;
        if (at + 1 >= length || tail[at] != '/') break;
        char option = UpperCaseChar(tail[at + 1]);
        uint16_t end = at;
        while (end < length && !IsBlank(tail[end])) ++end;
        bool ok = false;
        if (option == 'K' && end == at + 2) {
            check = ok = true;
        } else if ((option == 'O' || option == 'N' || option == 'R') && end > at + 3 && tail[at + 2] == ':') {
            uint16_t& value = option == 'O' ? options : option == 'N' ? needed : repeat;
            ok = ParseHex(tail + at + 3, static_cast<uint16_t>(end - at - 3), value);
        }
        if (!ok) {
            WriteStandardOutput(Usage);
            ExitProgram(1);
        }
        at = end;
    }
    if (at < length && tail[at] == '@') {
        char name[128];
        uint16_t n = 0;
        for (++at; at < length && !IsBlank(tail[at]) && n < sizeof name - 1; ++at) name[n++] = tail[at];
        name[n] = 0;
        if (!ReadCommandFile(name, tail, length)) {
            WriteStandardOutput("LAUNCH: cannot read the command file\r\n");
            ExitProgram(1);
        }
        at = 0;
        while (at < length && IsBlank(tail[at])) ++at;
    }
    uint16_t nameStart = at;
    while (at < length && !IsBlank(tail[at])) ++at;
    if (at == nameStart) {
        WriteStandardOutput(Usage);
        ExitProgram(1);
    }
    CountedString program, arguments;
    AssignBytes(program, tail + nameStart, static_cast<uint16_t>(at - nameStart));
    AssignBytes(arguments, tail + at, static_cast<uint16_t>(length - at));

    uint32_t before = 0;
    if (check) {
        if (!PrepareHeap() || !OpenCheckFile()) {
            WriteStandardOutput("LAUNCH: no memory for the check\r\n");
            ExitProgram(1);
        }
        before = MemoryChecksum();
        TakeVectors();
    }
    uint16_t result = 0;
    for (uint16_t run = 0; run < repeat && result == 0; ++run) result = RunProgram(program, arguments, options, needed);
    if (check) {
        WriteStandardOutput(MemoryChecksum() == before ? "MEMORY INTACT\r\n" : "MEMORY CHANGED\r\n");
        WriteStandardOutput(CheckFileIntact() ? "FILES INTACT\r\n" : "FILES LOST\r\n");
        WriteStandardOutput(GiveVectorsBack() ? "VECTORS INTACT\r\n" : "VECTORS CHANGED\r\n");
    }

    CountedString line;
    Assign(line, "RESULT ");
    AppendHex(line, result);
    AppendText(line, "\r\n");
    WriteStandardOutput(line.text);
    if (check)
        for (uint16_t b = 0; b < 2; ++b) FreeMemory(heapBlocks[b]);
}
