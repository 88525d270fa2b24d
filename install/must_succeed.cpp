#include "install/must_succeed.h"

#include "install/console_text.h"
#include "install/current_directory.h"
#include "platform/process.h"

void StopOnIOError(uint16_t error, const char* what, const CountedString& name) {
    CountedString line;
    Assign(line, "\xFE I/O error ");
    AppendDecimal(line, error);
    AppendChar(line, ' ');
    AppendText(line, what);
    AppendChar(line, ' ');
    Append(line, name);
    WritePlainLine(line);
    ExitProgram(static_cast<uint8_t>(error));
}

CountedString SaveCurrentDirectory() {
    CountedString path;
    uint16_t error = GetCurrentPath(path);
    if (error != 0) StopOnIOError(error, "reading the current directory", path);
    return path;
}

void ChangeBackTo(const CountedString& savedDir) {
    uint16_t error = ChangeDirectoryAndDrive(savedDir);
    if (error != 0) StopOnIOError(error, "changing back to", savedDir);
}
