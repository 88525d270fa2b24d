#include "launcher/command_resolution.h"

#include "common/device_name.h"
#include "launcher/launcher.h"
#include "launcher/name_delimiters.h"
#include "launcher/path_qualification.h"
#include "platform/files.h"

LauncherState launcher;

namespace {

const char* const Extensions[] = {".COM", ".EXE", ".BAT"};

void TrimLeadingBlanks(CountedString& s) {
    uint16_t blanks = 0;
    while (blanks < s.length && IsBlank(s.text[blanks])) ++blanks;
    DeletePart(s, 1, blanks);
}

// A driver's device (EMMXXXX0, a CD-ROM driver's name, ...) is found like
// CON under any directory and extension, and no list can know its name. DOS
// says what a name is once it is opened: for reading, which changes nothing
// (a file's date stays; a device is only told that it is opened). A name
// that cannot be opened at all is no program to start either.
bool IsCharacterDevice(const CountedString& path) {
    FileHandle handle;
    if (OpenFile(path.text, AccessRead | ShareDenyNone, handle) != 0) return true;
    uint16_t information = 0;
    uint16_t error = GetDeviceInformation(handle, information);
    CloseFile(handle);
    return error != 0 || (information & DeviceInfoCharacterDevice) != 0;
}

// One candidate of ResolveProgram, in the current directory or in a PATH
// directory: a name with an extension is tested as it stands, one without
// gets each of the three extensions in turn. What is found must be a file.
int16_t TestQualified(CountedString& name, int16_t flags, int16_t extKind) {
    int16_t found = extKind != 0 ? ((flags & fileExists) ? extKind : static_cast<int16_t>(NotFound)) : TryExtensions(name);
    if (found != NotFound && IsCharacterDevice(name)) return NotFound;
    return found;
}

}  // namespace

const CountedString NameDelimiters = MakeText(NameDelimiterCharacters);

uint16_t FirstOf(const CountedString& text, const CountedString& set) {
    for (uint16_t i = 1; i <= text.length; ++i)
        if (FindChar(set, CharAt(text, i)) != 0) return i;
    return 0;
}

void FindCommandInterpreter() {
    if (launcher.interpreterPath.length != 0) return;
    launcher.interpreterPath = GetEnvValue(MakeText("COMSPEC"));
    Clear(launcher.interpreterArgs);
    int16_t kind = NotFound;
    if (launcher.interpreterPath.length != 0) {
        TrimLeadingBlanks(launcher.interpreterPath);
        uint16_t p = FirstOf(launcher.interpreterPath, NameDelimiters);
        if (p > 0) {
            CopyPart(launcher.interpreterArgs, launcher.interpreterPath, p, MaxInterpreterArgs);
            Truncate(launcher.interpreterPath, p - 1);
            TrimLeadingBlanks(launcher.interpreterArgs);
            if (launcher.interpreterArgs.length != 0) AppendChar(launcher.interpreterArgs, ' ');
        }
        kind = ResolveProgram(launcher.interpreterPath);
    }
    if (kind <= 0) {
        Assign(launcher.interpreterPath, "COMMAND.COM");
        Clear(launcher.interpreterArgs);
        kind = ResolveProgram(launcher.interpreterPath);
        if (kind <= 0) Clear(launcher.interpreterPath);
    }
}

int16_t ResolveProgram(CountedString& name) {
    if (name.length == 0) return launcher.interpreterPath.length != 0 ? InterpreterOnly : NoInterpreterKnown;
    QualifiedPath path;
    int16_t flags = QualifyPath(name, DirectoryIsNoFile, path);
    name = path.fullPath;
    if (flags < 0) return flags;
    if ((flags & hasWildcards) || path.baseName.length == 0) return InvalidName;
    // DOS finds a device under any directory and extension and would load
    // it as an empty program; every candidate below has this base name. The
    // devices every DOS has are known by name; a driver's are asked after.
    if (IsDeviceName(path.baseName.text, path.baseName.length)) return NotFound;

    int16_t extKind = 0;
    if (path.extension.length != 0) {
        UpperCase(path.extension);
        extKind = EqualText(path.extension, ".BAT") ? BatchFile : Executable;
    }
    int16_t result = TestQualified(name, flags, extKind);
    // A name with a drive or a directory is never searched along PATH.
    if (result != NotFound || (flags & (hasDrive | hasDirectory))) return result;

    CountedString searchPath = GetEnvValue(MakeText("PATH"));
    uint16_t at = 1;
    while (result == NotFound && at <= searchPath.length) {
        uint16_t end = at;
        while (end <= searchPath.length && CharAt(searchPath, end) != ';') ++end;
        CountedString candidate;
        CopyPart(candidate, searchPath, at, static_cast<uint16_t>(end - at));
        at = static_cast<uint16_t>(end + 1);
        if (candidate.length == 0) continue;
        char last = LastChar(candidate);
        if (last != '\\' && last != '/') AppendChar(candidate, '\\');
        Append(candidate, path.baseName);
        Append(candidate, path.extension);
        QualifiedPath entry;
        int16_t entryFlags = QualifyPath(candidate, DirectoryIsNoFile, entry);
        if (entryFlags < 0) continue;  // an unusable entry is passed over
        name = entry.fullPath;
        result = TestQualified(name, entryFlags, extKind);
    }
    return result;
}

int16_t TryExtensions(CountedString& name) {
    for (uint16_t i = 0; i < 3; ++i) {
        CountedString candidate = name;
        AppendText(candidate, Extensions[i]);
        Truncate(candidate, MaxCandidatePath);
        if (IsPlainFile(candidate)) {
            name = candidate;
            return i < 2 ? Executable : BatchFile;
        }
    }
    return NotFound;
}
