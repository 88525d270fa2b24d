// GORAX.EXE's member files: the output path is the target directory
// followed by the member's name, unchanged; the system's true names decide
// where it lands (it must lie inside the target, and must not be the
// archive being read); it is created by name, replacing a file of that name,
// and keeps whatever came out of the member.
#include "extractor/member_file.h"

#include "extractor/io_report.h"
#include "extractor/member_header.h"
#include "extractor/member_messages.h"
#include "extractor/member_output.h"
#include "extractor/open_member_file.h"
#include "extractor/output_path_check.h"
#include "extractor/run_outcome.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// The path of the member's file from its create to its close.
PathText openFile;
bool fileIsOpen = false;

bool CreateOutputFile(const char* path, FileHandle& handle) {
    ioResult = CreateFile(path, 0, handle);
    return ReportIOResult();
}

// True when the handle just created is a character device (CON, AUX, a
// driver's device): DOS opens those for any name that is theirs. The handle
// is closed then, with nothing written to it.
bool OutputIsDevice(FileHandle handle) {
    uint16_t information = 0;
    if (GetDeviceInformation(handle, information) != 0) return false;
    if (!(information & DeviceInfoCharacterDevice)) return false;
    ioResult = CloseFile(handle);
    ReportIOResult();
    return true;
}

}  // namespace

MemberFileVerdict OpenMemberFile() {
    PathText path;
    if (!MemberOutputPath(path)) {
        ReportMemberRefused(RefusalPathTooLong);
        return MemberFileRefused;
    }
    if (!OutputPathInTarget(path.text)) {
        ReportMemberRefused(RefusalLeavesTarget);
        return MemberFileRefused;
    }
    if (OutputPathIsArchive(path.text)) {
        ReportMemberRefused(RefusalArchiveItself);
        return MemberFileRefused;
    }
    FileHandle handle;
    if (!CreateOutputFile(path.text, handle)) {
        WriteText("Could not open output file ");
        WriteName(path.text, path.length);
        WriteLine("!  Skipping to next file ...");
        return MemberFileRefused;
    }
    if (OutputIsDevice(handle)) {
        // A driver's device under a name no list can know: nothing goes to it.
        ReportMemberRefused(RefusalDevice);
        return MemberFileRefused;
    }
    BeginOutput(handle);
    openFile = path;
    fileIsOpen = true;
    return MemberFileOpen;
}

// The file keeps what came out, whole or not: the warnings have said what
// is wrong with it.
void CloseMemberFile(bool whole) {
    (void)whole;
    FlushOutput();
    fileIsOpen = false;
    SetFileDateTime(memberOutput.handle, memberHeader.modDate, memberHeader.modTime);  // its own errors are ignored
    ioResult = CloseFile(memberOutput.handle);
    // What the system still held for the file may never reach the disk.
    if (!ReportIOResult()) ++runOutcome.membersFailed;
}

void MemberFileWriteFailed(uint16_t error) {
    ioResult = error != 0 ? error : static_cast<uint16_t>(IoResultDiskFull);
    ReportIOResult();
    runOutcome.runFailed = true;
    ExitProgram(0);
}

const PathText* DeleteOpenMemberFile() {
    if (!fileIsOpen) return nullptr;
    fileIsOpen = false;
    CloseFile(memberOutput.handle);
    DeleteFile(openFile.text);
    return &openFile;
}
