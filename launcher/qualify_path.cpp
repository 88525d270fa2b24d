// QualifyPath: the steps run in the order DOS needs them (the numbers in the
// comments below are these):
//   1  blanks in front are passed over
//   2  the drive: the one written, else the current one
//   3  the drive's current directory, to start from and to go back to
//   4  the directory part, as written: up to the last separator
//   5  a last name made of dots belongs to the directory
//   6  base name and extension, cut to 8 and 3 characters
//   7  DOS enters drive and directory and says where it ended up
//   8  without wildcards: a path without a name reads its directory's
//      attributes,
//   9  and a name is looked up
//  10  drive, directory, base name and extension make the full path
// The directory part is never resolved by hand: DOS is asked to change into
// it and to say where it ended up, which also settles "..", runs of dots and
// forward slashes the way the file system itself reads them. The drive's
// current directory is put back afterwards; the current drive is never
// changed. The critical-error guard around all of it is QualifyPath's own.
#include "launcher/path_qualification.h"

#include "platform/critical_error.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace {

enum : uint8_t { SearchAttributes = AttributeHidden | AttributeSystem | AttributeDirectory };

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsWildcard(char c) { return c == '?' || c == '*'; }

// The attribute byte, bit 7 cleared, as bits 8 to 14 of the flags.
int16_t AttributeFlags(uint8_t attributes) { return static_cast<int16_t>((attributes & 0x7F) << 8); }

// "\", DOS's answer for the drive's current directory, and a final "\".
void DirectoryFromDos(CountedString& directory, const char* fromRoot) {
    Assign(directory, "\\");
    AppendText(directory, fromRoot);
    if (!IsSeparator(LastChar(directory))) AppendChar(directory, '\\');
}

// Appends a run of dots (the rest of the text, all dots) to the directory:
// "." stays, ".." is the parent, every further dot one more level up.
int16_t AppendRunOfDots(CountedString& directory, const char* run, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
        if (run[i] != '.') return BadRunOfDots;
        uint16_t left = directory.length < MaxDirectoryLength ? MaxDirectoryLength - directory.length : 0;
        if (i < 2) {
            if (left < 1) return DirectoryTooLong;
            AppendChar(directory, '.');
        } else {
            if (left <= 3) return DirectoryTooLong;
            AppendText(directory, "\\..");
        }
    }
    AppendChar(directory, '\\');
    return 0;
}

// Step 7: lets DOS enter drive + directory and reads back where it is.
int16_t ResolveDirectory(QualifiedPath& path, uint8_t driveNumber, const CountedString& remembered) {
    CountedString target = path.drive;
    Append(target, path.directory);
    if (!EqualText(path.directory, "\\")) Truncate(target, target.length - 1);
    if (ChangeDirectory(target.text) != 0) return DirectoryNotFound;
    char fromRoot[64];
    uint16_t error = GetCurrentDirectory(driveNumber, fromRoot);
    ChangeDirectory(remembered.text);
    if (error != 0) return DirectoryNotFound;
    DirectoryFromDos(path.directory, fromRoot);
    return 0;
}

// Step 8: a path that names a directory (no name, no extension).
int16_t ReadDirectoryAttributes(QualifiedPath& path, int16_t flags) {
    flags |= isDirectory;
    if (EqualText(path.directory, "\\")) return flags;  // a root has no attributes to read
    CountedString target = path.drive;
    Append(target, path.directory);
    Truncate(target, target.length - 1);
    uint8_t attributes;
    if (GetFileAttributes(target.text, attributes) != 0) return DirectoryNotFound;
    return static_cast<int16_t>((flags & 0x00FF) | isDirectory | AttributeFlags(attributes));
}

// Step 9: looks the name up through a private transfer area.
int16_t LookUpName(QualifiedPath& path, uint16_t options, int16_t flags) {
    CountedString target = path.drive;
    Append(target, path.directory);
    Append(target, path.baseName);
    Append(target, path.extension);
    FarPointer savedArea = GetDiskTransferArea();
    FindResult found;
    uint16_t error = FindFirst(target.text, SearchAttributes, found);
    SetDiskTransferArea(savedArea);
    if (error != 0) return flags;
    if (!(found.attributes & AttributeDirectory)) return static_cast<int16_t>((flags & 0x00FF) | fileExists | AttributeFlags(found.attributes));
    if (options & DirectoryIsNoFile) return flags;
    AppendText(path.directory, found.name);
    AppendChar(path.directory, '\\');
    Clear(path.baseName);
    Clear(path.extension);
    flags = static_cast<int16_t>((flags & ~(hasName | hasExtension) & 0x00FF) | hasDirectory);
    return static_cast<int16_t>(flags | AttributeFlags(found.attributes));
}

// Steps 1 to 10.
int16_t Qualify(const CountedString& input, uint16_t options, QualifiedPath& path) {
    int16_t flags = 0;
    uint16_t at = 0;  // 0-based position in input.text
    // Step 1.
    while (at < input.length && IsBlank(input.text[at])) ++at;

    // Step 2: the drive.
    char letter;
    if (input.length - at >= 2 && input.text[at + 1] == ':') {
        letter = static_cast<char>(input.text[at] & ~0x20);
        if (static_cast<uint8_t>(letter) < 0x41 || static_cast<uint8_t>(letter) > 0x60) return BadDriveLetter;
        flags |= hasDrive;
        at += 2;
    } else {
        letter = static_cast<char>('A' + GetCurrentDrive());
    }
    uint8_t driveNumber = static_cast<uint8_t>(letter & 0x1F);
    Clear(path.drive);
    AppendChar(path.drive, letter);
    AppendChar(path.drive, ':');

    // Step 3: the drive's current directory, to start from and return to.
    char fromRoot[64];
    if (GetCurrentDirectory(driveNumber, fromRoot) != 0) return NoCurrentDirectory;
    CountedString remembered = path.drive;
    AppendChar(remembered, '\\');
    AppendText(remembered, fromRoot);
    DirectoryFromDos(path.directory, fromRoot);

    const char* rest = input.text + at;
    uint16_t restLength = static_cast<uint16_t>(input.length - at);
    if (restLength > 0) {
        // Step 4: the directory part, as written.
        uint16_t lastSeparator = 0;  // 1-based, 0 = none
        for (uint16_t i = 0; i < restLength; ++i)
            if (IsSeparator(rest[i])) lastSeparator = static_cast<uint16_t>(i + 1);
        if (lastSeparator > 0) {
            if (lastSeparator > MaxDirectoryLength) return DirectoryTooLong;
            AssignBytes(path.directory, rest, lastSeparator);
            flags |= hasDirectory;
            rest += lastSeparator;
            restLength = static_cast<uint16_t>(restLength - lastSeparator);
        }
        // Step 5: a last name made of dots.
        if (restLength > 0 && rest[0] == '.' && (restLength == 1 || rest[1] == '.')) {
            flags |= hasDirectory;
            int16_t error = AppendRunOfDots(path.directory, rest, restLength);
            if (error < 0) return error;
            restLength = 0;
        }
        // Step 6: base name and extension, cut to 8 and 3.
        uint16_t i = 0;
        for (; i < restLength && rest[i] != '.'; ++i) {
            if (path.baseName.length >= MaxBaseName) continue;
            AppendChar(path.baseName, rest[i]);
            flags |= hasName;
            if (IsWildcard(rest[i])) flags |= hasWildcards;
        }
        if (i < restLength) {
            flags |= hasExtension;
            for (uint16_t e = 0; e < MaxExtension && i + e < restLength; ++e) {
                AppendChar(path.extension, rest[i + e]);
                if (IsWildcard(rest[i + e])) flags |= hasWildcards;
            }
        }
    }

    if (flags & hasDirectory) {
        int16_t error = ResolveDirectory(path, driveNumber, remembered);
        if (error < 0) return error;
    }
    if (!(flags & hasWildcards)) {
        if (!(flags & (hasName | hasExtension))) {
            flags = ReadDirectoryAttributes(path, flags);
            if (flags < 0) return flags;
        } else {
            flags = LookUpName(path, options, flags);
        }
    }
    // Step 10.
    path.fullPath = path.drive;
    Append(path.fullPath, path.directory);
    Append(path.fullPath, path.baseName);
    Append(path.fullPath, path.extension);
    return flags;
}

}  // namespace

int16_t QualifyPath(const CountedString& input, uint16_t options, QualifiedPath& path) {
    BeginCriticalErrorGuard();
    Clear(path.drive);
    Clear(path.directory);
    Clear(path.baseName);
    Clear(path.extension);
    Clear(path.fullPath);
    CountedString text = input;  // the input may be one of the outputs
    int16_t flags = Qualify(text, options, path);
    if (EndCriticalErrorGuard()) flags = CriticalErrorSeen;
    if (flags < 0) Clear(path.fullPath);
    return flags;
}

bool IsPlainFile(const CountedString& path) {
    uint8_t attributes;
    return GetFileAttributes(path.text, attributes) == 0 && !(attributes & AttributeDirectory);
}
