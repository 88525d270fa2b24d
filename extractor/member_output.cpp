#include "extractor/member_output.h"

#include "extractor/archive_input.h"
#include "extractor/io_report.h"
#include "extractor/run_outcome.h"
#include "platform/process.h"

MemberOutput memberOutput;

bool CreateOutputFile(const char* path) {
    ioResult = CreateFile(path, 0, memberOutput.handle);
    bool created = ReportIOResult();
    if (created) memberOutput.outPos = 1;
    return created;
}

void FlushOutput() {
    if (memberOutput.outPos > 1) {
        uint16_t count = memberOutput.outPos - 1;
        uint16_t done = 0;
        ioResult = WriteFile(memberOutput.handle, memberOutput.buffer, count, done);
        if (ioResult == 0 && done != count) ioResult = IoResultDiskFull;
        if (!ReportIOResult()) {
            runOutcome.runFailed = true;
            ExitProgram(0);
        }
    }
    memberOutput.outPos = 1;
}

void CloseOutputFile(uint16_t modDate, uint16_t modTime) {
    FlushOutput();
    SetFileDateTime(memberOutput.handle, modDate, modTime);  // its own errors are ignored
    ioResult = CloseFile(memberOutput.handle);
    ReportIOResult();
}

bool OutputIsDevice() {
    uint16_t information = 0;
    if (GetDeviceInformation(memberOutput.handle, information) != 0) return false;
    if (!(information & DeviceInfoCharacterDevice)) return false;
    ioResult = CloseFile(memberOutput.handle);
    ReportIOResult();
    return true;
}
