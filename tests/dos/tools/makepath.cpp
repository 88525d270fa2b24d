// MAKEPATH PATH: runs the installer's MakePath on the path and writes to
// standard output "failed 0" or "failed 1", then "current " and the current
// drive and directory it left. Then it goes back to where it started, so
// that several runs in a row each start from the same place.
#include "common/counted_string.h"
#include "install/current_directory.h"
#include "install/file_operations.h"
#include "platform/process.h"

void ProgramMain() {
    char tail[256];
    uint8_t length = GetCommandTail(tail);
    uint8_t start = 0;
    while (start < length && tail[start] == ' ') ++start;
    CountedString path;
    AssignBytes(path, tail + start, static_cast<uint16_t>(length - start));
    CountedString started;
    GetCurrentPath(started);
    bool failed = MakePath(path);
    CountedString line;
    Assign(line, failed ? "failed 1\r\ncurrent " : "failed 0\r\ncurrent ");
    CountedString current;
    GetCurrentPath(current);
    Append(line, current);
    AppendText(line, "\r\n");
    WriteStandardOutput(line.text);
    ChangeDirectoryAndDrive(started);
}
