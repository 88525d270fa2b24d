// TAVERO.EXE, the stand-in for the package itself on its first run:
//
//     TAVERO NODE DIRECTORY
//
// reads DIRECTORY\CONFIG.NODE, makes the directory of every field the
// package's archives have there (install/package_archives.def: command
// files, menu sets, presets and information files)
// and its user file DIRECTORY\USERS.DAT, then shows its waiting-for-call
// screen until a key is pressed. DCREATE.BAT starts it once after the
// configuration utility. Paths that could not be used as directory names in
// a command line are passed over, as the installer does with them.
#include "install/command_line_safety.h"
#include "install/config_record.h"
#include "install/current_directory.h"
#include "install/file_operations.h"
#include "platform/console.h"
#include "platform/process.h"
#include "tools/distribution/standin_words.h"

namespace {

// The fields of the package's archives (install/package_archives.def).
const uint16_t fieldOffsets[] = {
#define PACKAGE_ARCHIVE(field, offset, ...) offset,
#include "install/package_archives.def"
#undef PACKAGE_ARCHIVE
};

CountedString InDirectory(const CountedString& directory, const char* name) {
    CountedString path = directory;
    if (LastChar(path) != '\\') AppendChar(path, '\\');
    AppendText(path, name);
    return path;
}

void WriteUserFile(const CountedString& directory) {
    CountedString name = InDirectory(directory, "USERS.DAT");
    FileHandle handle;
    if (CreateFile(name.text, 0, handle) != 0) return;
    CountedString sysop;
    Assign(sysop, "SYSOP\x1A");
    uint16_t done;
    WriteFile(handle, NearToFar(sysop.text), sysop.length, done);
    CloseFile(handle);
}

}  // namespace

void ProgramMain() {
    CountedString node, directory;
    CommandWord(1, node);
    CommandWord(2, directory);
    ConsoleOpen();
    ConsoleSetAttribute(0x07);
    ConsoleClear();
    CountedString name = InDirectory(directory, "CONFIG.");
    Append(name, node);
    FileHandle handle;
    ConfigRecord record = {NullFarPointer()};
    if (directory.length == 0 || OpenConfigFile(name, handle) != 0 || ReadConfigRecord(handle, record) != 0) {
        CountedString line;
        Assign(line, "Tavero: cannot read ");
        Append(line, name);
        ShowLine(line);
        ExitProgram(1);
    }

    CountedString saved;
    GetCurrentPath(saved);
    for (uint16_t offset : fieldOffsets) {
        CountedString path;
        if (!GetConfigField(record, offset, path) || path.length == 0 || !IsSafeCommandWord(path)) continue;
        if (LastChar(path) == '\\' && path.length > 1) Truncate(path, static_cast<uint16_t>(path.length - 1));
        MakePath(path);
    }
    ChangeDirectoryAndDrive(saved);
    ReleaseConfigRecord(record);
    WriteUserFile(directory);

    CountedString line;
    Assign(line, "Tavero 1.5 (stand-in), node ");
    Append(line, node);
    AppendText(line, ": waiting for call...");
    ShowLine(line);
    ShowLine("Press Esc to leave.");
    WaitForKey();
}
