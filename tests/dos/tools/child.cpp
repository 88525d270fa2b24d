// CHILD MODE [arguments]: the child program of the launcher's tests. Every
// mode but EXIT appends what it saw to \CHILD.TXT on the current drive, one
// fact a line, so that the test on the host can compare runs:
//
//   EXIT n     ends with exit code n (decimal) and writes nothing.
//   REPORT     "TAIL [<command tail>]", "HANDLES <open handles of 0..19>",
//              "VECTORS <interrupts 00h, 23h, 24h>", "LARGEST <paragraphs>",
//              "PSP <segment>", then "BLOCK <mcb> <owner> <size> <type>" for
//              the memory chain; writes "stdout" to handle 1 and "stderr" to
//              handle 2; ends with 0.
//   READ       "STDIN [<up to 100 bytes of standard input>]".
//   TSR        stays resident, keeping its whole block.
//   FRAG       takes memory in many blocks, gives every second one back and
//              ends, leaving the chain in pieces (DOS frees the rest).
//   STATE [DIR] "STATE <EMS handles> <EMS free pages> <XMS free KB>
//              <files that can still be opened> <files in DIR>".
//   DIV        divides by zero (the divide-error handler decides what then).
#include "common/counted_string.h"
#include "platform/directory.h"
#include "platform/dos/dos_memory_chain.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/interrupt.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tests/dos/tools/line_buffer.h"

namespace {

FileHandle report = 0xFFFF;

void OpenReport() {
    if (OpenFile("\\CHILD.TXT", AccessReadWrite, report) == 0) {
        uint32_t end;
        SeekFile(report, SeekFromEnd, 0, end);
    } else if (CreateFile("\\CHILD.TXT", 0, report) != 0) {
        ExitProgram(250);
    }
}

void Put(CountedString& line) { WriteLine(report, line); }

void WriteHandle(uint16_t handle, const char* text) {
    uint16_t length = 0, done;
    while (text[length]) ++length;
    WriteFile(handle, NearToFar(text), length, done);
}

bool HandleOpen(uint16_t handle) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4400;  // device information: fails for a closed handle
    r.ebx = handle;
    return CallDos(r) == 0;
}

void AppendVector(CountedString& line, uint8_t number) {
    FarPointer v = GetInterruptVector(number);
    AppendChar(line, ' ');
    AppendHex(line, v.segment, 4);
    AppendChar(line, ':');
    AppendHex(line, v.offset, 4);
}

void Report(const char* tail) {
    CountedString line;
    Assign(line, "TAIL [");
    AppendText(line, tail);
    AppendChar(line, ']');
    Put(line);
    Assign(line, "HANDLES");
    for (uint16_t h = 0; h < 20; ++h)
        if (HandleOpen(h)) {
            AppendChar(line, ' ');
            AppendDecimal(line, h);
        }
    Put(line);
    Assign(line, "VECTORS");
    AppendVector(line, 0x00);
    AppendVector(line, 0x23);
    AppendVector(line, 0x24);
    Put(line);
    Assign(line, "LARGEST ");
    AppendHex(line, LargestFreeParagraphs(), 4);
    Put(line);
    Assign(line, "PSP ");
    AppendHex(line, GetProgramSegment(), 4);
    Put(line);
    uint16_t block = GetFirstMemoryControlBlock();
    for (uint16_t n = 0; n < 200 && block != 0; ++n) {
        MemoryControlBlock mcb = ReadMemoryControlBlock(block);
        Assign(line, "BLOCK ");
        AppendHex(line, block, 4);
        AppendChar(line, ' ');
        AppendHex(line, mcb.owner, 4);
        AppendChar(line, ' ');
        AppendHex(line, mcb.size, 4);
        AppendChar(line, ' ');
        AppendChar(line, static_cast<char>(mcb.type));
        Put(line);
        if (mcb.type != BlockTypeMiddle) break;
        block = static_cast<uint16_t>(block + mcb.size + 1);
    }
    WriteHandle(1, "stdout\r\n");
    WriteHandle(2, "stderr\r\n");
}

void Read() {
    char text[101];
    uint16_t done = 0;
    if (ReadFile(0, NearToFar(text), 100, done) != 0) done = 0;
    CountedString line;
    AssignBytes(line, text, done);
    CountedString full;
    Assign(full, "STDIN [");
    Append(full, line);
    AppendChar(full, ']');
    Put(full);
}

void StayResident() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x3100;
    r.edx = GetProgramParagraphs();
    CallDos(r);
}

void Fragment() {
    FarPointer blocks[64];
    uint16_t count = 0;
    while (count < 64 && AllocateMemory(static_cast<uint32_t>(200 + 97 * count) * 16, blocks[count]) == 0) ++count;
    for (uint16_t i = 0; i < count; i += 2) FreeMemory(blocks[i]);
    CountedString line;
    Assign(line, "FRAG ");
    AppendDecimal(line, count);
    Put(line);
}

bool EmsPresent() {
    static const char DeviceName[] = "EMMXXXX0";
    FarPointer driver = MakeFarPointer(GetInterruptVector(0x67).segment, 10);
    for (uint16_t i = 0; i < 8; ++i)
        if (FarReadByte(driver, i) != static_cast<uint8_t>(DeviceName[i])) return false;
    return true;
}

void State(const char* directory) {
    CountedString line;
    Assign(line, "STATE");
    Registers r;
    uint16_t emsHandles = 0, emsFree = 0;
    if (EmsPresent()) {
        InitRegisters(r);
        r.eax = 0x4B00;  // EMS handles in use
        CallInterrupt(0x67, r, r);
        emsHandles = r.bx;
        InitRegisters(r);
        r.eax = 0x4200;  // EMS pages free
        CallInterrupt(0x67, r, r);
        emsFree = r.bx;
    }
    AppendChar(line, ' ');
    AppendDecimal(line, emsHandles);
    AppendChar(line, ' ');
    AppendDecimal(line, emsFree);
    InitRegisters(r);
    r.eax = 0x4300;
    CallInterrupt(0x2F, r, r);
    uint16_t xmsFree = 0;
    if (r.al == 0x80) {
        InitRegisters(r);
        r.eax = 0x4310;
        CallInterrupt(0x2F, r, r);
        FarPointer entry = MakeFarPointer(r.es, r.bx);
        InitRegisters(r);
        r.eax = 0x0800;
        CallFarProcedure(entry, r, r);
        xmsFree = r.dx;
    }
    AppendChar(line, ' ');
    AppendDecimal(line, xmsFree);
    // Files: a handle table of 255, then NUL opened until DOS says no (the
    // system file table runs out first).
    InitRegisters(r);
    r.eax = 0x6700;
    r.ebx = 255;
    CallDos(r);
    FileHandle handles[250];
    uint16_t opened = 0;
    while (opened < 250 && OpenFile("NUL", AccessRead, handles[opened]) == 0) ++opened;
    for (uint16_t i = 0; i < opened; ++i) CloseFile(handles[i]);
    AppendChar(line, ' ');
    AppendDecimal(line, opened);
    uint16_t files = 0;
    if (*directory) {
        CountedString pattern;
        Assign(pattern, directory);
        AppendText(pattern, "*.*");
        FindResult found;
        for (uint16_t error = FindFirst(pattern.text, 0, found); error == 0; error = FindNext(found)) ++files;
    }
    AppendChar(line, ' ');
    AppendDecimal(line, files);
    Put(line);
}

bool Is(const char* word, const char* mode) {
    while (*mode && *word == *mode) ++word, ++mode;
    return *mode == 0 && (*word == 0 || *word == ' ');
}

}  // namespace

void ProgramMain() {
    char tail[256];
    GetCommandTail(tail);
    const char* p = tail;
    while (*p == ' ') ++p;
    if (Is(p, "EXIT")) {
        p += 4;
        while (*p == ' ') ++p;
        uint8_t code = 0;
        while (*p >= '0' && *p <= '9') code = static_cast<uint8_t>(code * 10 + (*p++ - '0'));
        ExitProgram(code);
    }
    OpenReport();
    if (Is(p, "REPORT")) Report(tail);
    else if (Is(p, "READ")) Read();
    else if (Is(p, "FRAG")) Fragment();
    else if (Is(p, "STATE")) {
        p += 5;
        while (*p == ' ') ++p;
        State(p);
    }
    CloseFile(report);
    if (Is(p, "TSR")) StayResident();
    if (Is(p, "DIV")) {
        volatile uint16_t zero = 0;
        volatile uint16_t x = static_cast<uint16_t>(100 / zero);
        (void)x;
    }
}
