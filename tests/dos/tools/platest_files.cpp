// Files through DOS handles: writing from and reading into far blocks,
// seeking, the date and time of an open file, and the DOS error codes.
#include "platform/dos/interrupt.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/dos/tools/platest.h"
#include "tests/dos/tools/verdicts.h"

namespace {

enum : uint16_t { FileBytes = 20000 };

const char DataFile[] = "PLATEST.DAT";

uint8_t PatternByte(uint16_t i) { return static_cast<uint8_t>(i * 7 % 251); }

uint16_t PackDate(uint16_t year, uint8_t month, uint8_t day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
uint16_t PackTime(uint8_t hour, uint8_t minute, uint8_t second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

void CheckWriteSeekRead(FarPointer out, FarPointer in) {
    for (uint16_t i = 0; i < FileBytes; ++i) FarWriteByte(out, i, PatternByte(i));
    FileHandle file;
    ExpectEqual("file-create", CreateFile(DataFile, 0, file), 0);
    uint16_t done = 0;
    ExpectEqual("file-write", WriteFile(file, out, FileBytes, done), 0);
    ExpectEqual("file-write-count", done, FileBytes);

    struct SeekCase {
        const char* name;
        uint8_t origin;
        int32_t distance;
        uint32_t position;
    };
    static const SeekCase Seeks[] = {
        {"seek-start", SeekFromStart, 5000, 5000},
        {"seek-back-from-current", SeekFromCurrent, -1000, 4000},
        {"seek-from-end", SeekFromEnd, -16, FileBytes - 16},
        {"seek-end", SeekFromEnd, 0, FileBytes},
        {"seek-past-end", SeekFromStart, 70000, 70000},
        {"seek-rewind", SeekFromStart, 0, 0},
    };
    for (const SeekCase& seek : Seeks) {
        uint32_t position = 0xFFFFFFFF;
        uint16_t error = SeekFile(file, seek.origin, seek.distance, position);
        ExpectEqual(seek.name, error == 0 ? position : 0xFFFF0000 | error, seek.position);
    }

    ExpectEqual("file-read", ReadFile(file, in, FileBytes, done), 0);
    ExpectEqual("file-read-count", done, FileBytes);
    uint16_t mismatch = 0;
    for (uint16_t i = 0; i < FileBytes; ++i)
        if (FarReadByte(in, i) != PatternByte(i)) ++mismatch;
    ExpectEqual("file-read-back", mismatch, 0);
    ExpectEqual("file-read-at-end", ReadFile(file, in, 10, done), 0);
    ExpectEqual("file-read-at-end-count", done, 0);

    // A block read into the middle of a buffer at a far offset.
    uint32_t position;
    SeekFile(file, SeekFromStart, 100, position);
    ReadFile(file, MakeFarPointer(in.segment, 0x8000), 3, done);
    ExpectTrue("file-read-far-offset",
               done == 3 && FarReadByte(in, 0x8000) == PatternByte(100) && FarReadByte(in, 0x8002) == PatternByte(102));
    ExpectEqual("file-close", CloseFile(file), 0);
}

uint16_t Today() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x2A00;  // CX year, DH month, DL day
    CallDos(r);
    return PackDate(r.cx, r.dh, r.dl);
}

// A file written just now carries today's date. DOSBox accepts a new stamp
// without putting it on the host file; whether it reports the stamp back, on
// the same handle or after reopening, is measured and left to the host side.
void CheckDateTime() {
    FileHandle file;
    OpenFile(DataFile, AccessReadWrite, file);
    uint16_t gotDate = 0, gotTime = 0;
    ExpectEqual("datetime-get", GetFileDateTime(file, gotDate, gotTime), 0);
    ExpectEqual("datetime-get-today", gotDate, Today());
    uint16_t date = PackDate(2001, 2, 3), time = PackTime(4, 5, 6);
    ExpectEqual("datetime-set", SetFileDateTime(file, date, time), 0);
    GetFileDateTime(file, gotDate, gotTime);
    Info("datetime-same-handle-matches", gotDate == date && gotTime == time);
    CloseFile(file);
    OpenFile(DataFile, AccessRead, file);
    GetFileDateTime(file, gotDate, gotTime);
    Info("datetime-reopened-matches", gotDate == date && gotTime == time);
    CloseFile(file);
}

void CheckErrors(FarPointer buffer) {
    FileHandle file = 0xFFFF, readOnly;
    uint16_t done;
    uint32_t position;
    OpenFile(DataFile, AccessRead, readOnly);
    struct ErrorCase {
        const char* name;
        uint16_t error;
        uint16_t expected;
    };
    // The calls run in table order: a braced list is evaluated left to right.
    const ErrorCase Errors[] = {
        {"error-write-read-only-handle", WriteFile(readOnly, buffer, 1, done), 5},
        {"error-open-missing", OpenFile("NOFILE.DAT", AccessRead, file), 2},
        {"error-open-missing-directory", OpenFile("NODIR\\X.DAT", AccessRead, file), 3},
        {"error-create-missing-directory", CreateFile("NODIR\\X.DAT", 0, file), 3},
        {"error-close-closed", (CloseFile(readOnly), CloseFile(readOnly)), 6},
        {"error-read-closed", ReadFile(readOnly, buffer, 1, done), 6},
        {"error-seek-closed", SeekFile(readOnly, SeekFromStart, 0, position), 6},
        {"error-delete", DeleteFile(DataFile), 0},
        {"error-open-deleted", OpenFile(DataFile, AccessRead, file), 2},
        {"error-delete-missing", DeleteFile(DataFile), 2},
    };
    for (const ErrorCase& error : Errors) ExpectEqual(error.name, error.error, error.expected);
    ExpectEqual("error-leaves-handle", file, 0xFFFF);
}

}  // namespace

void CheckFiles() {
    FarPointer out, in;
    if (AllocateMemory(FileBytes, out) != 0 || AllocateMemory(65536, in) != 0) {
        ExpectTrue("file-buffers", false);
        return;
    }
    CheckWriteSeekRead(out, in);
    CheckDateTime();
    CheckErrors(in);
    FreeMemory(in);
    FreeMemory(out);
}
