#include "extractor/wildcard.h"

#include "extractor/extract_member.h"
#include "extractor/extractor_options.h"
#include "platform/directory.h"

namespace {

const uint16_t KeptDirectoryLength = 67;
const uint16_t KeptNameLength = 8;
const uint16_t KeptExtensionLength = 3;

bool SameLetter(char a, char b) { return UpperCaseChar(a) == UpperCaseChar(b); }

// The matcher works on (pointer, length) views so that its recursion costs
// no string copies on the small DOS stack.
bool MatchRange(const char* a, uint16_t lengthA, const char* b, uint16_t lengthB);

// A "*" at a[i - 1] has just been passed: the rest of a from i must match
// the rest of b from some j onwards (non-empty rests only).
bool MatchStarRest(const char* a, uint16_t lengthA, uint16_t& i, const char* b, uint16_t lengthB, uint16_t& j) {
    if (i > lengthA) {
        j = lengthB + 1;  // a final "*" takes the rest of b
        return true;
    }
    for (uint16_t k = j; k <= lengthB; ++k) {
        if (MatchRange(a + i - 1, lengthA - i + 1, b + k - 1, lengthB - k + 1)) {
            i = lengthA + 1;
            j = lengthB + 1;
            return true;
        }
    }
    return false;
}

bool MatchRange(const char* a, uint16_t lengthA, const char* b, uint16_t lengthB) {
    bool verdict = true;
    if (lengthA == 0 && lengthB == 0) return true;
    if (lengthA == 0) verdict = b[0] == '*';
    if (lengthB == 0) verdict = a[0] == '*';

    uint16_t i = 1, j = 1;
    while (verdict && i <= lengthA && j <= lengthB) {
        if (a[i - 1] == '?' || b[j - 1] == '?') {
            ++i;
            ++j;
        } else if (a[i - 1] == '*') {
            ++i;
            verdict = MatchStarRest(a, lengthA, i, b, lengthB, j);
        } else if (b[j - 1] == '*') {
            ++j;
            verdict = MatchStarRest(b, lengthB, j, a, lengthA, i);
        } else if (SameLetter(a[i - 1], b[j - 1])) {
            ++i;
            ++j;
        } else {
            verdict = false;
        }
    }
    if (i > lengthA) {
        while (j <= lengthB && b[j - 1] == '*') ++j;
        if (j <= lengthB) verdict = false;
    }
    if (j > lengthB) {
        while (i <= lengthA && a[i - 1] == '*') ++i;
        if (i <= lengthA) verdict = false;
    }
    return verdict;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends the components of `rest` (which begins with a backslash) to
// `full`, dropping "." and letting ".." remove the component before it, never
// above the root. While it is built the path always ends in a backslash; the
// final one stays only when the last component was dropped or empty, so "."
// expands to the directory followed by a backslash (an empty name part).
void AppendNormalised(CountedString& full, const CountedString& rest) {
    uint16_t rootLength = full.length + 1;  // "X:\"
    AppendChar(full, '\\');
    bool lastDropped = true;
    uint16_t position = 2;  // past the leading backslash
    while (position <= rest.length + 1) {
        CountedString component;
        Clear(component);
        while (position <= rest.length && CharAt(rest, position) != '\\') AppendChar(component, CharAt(rest, position++));
        ++position;  // the backslash, or past the end
        if (component.length == 0 || EqualText(component, ".")) {
            lastDropped = true;
        } else if (EqualText(component, "..")) {
            if (full.length > rootLength) {
                Truncate(full, full.length - 1);
                Truncate(full, FindLastChar(full, '\\'));
            }
            lastDropped = true;
        } else {
            Append(full, component);
            AppendChar(full, '\\');
            lastDropped = false;
        }
    }
    if (!lastDropped) Truncate(full, full.length - 1);
}

// The current directory of one drive, read when a path first needs it. The
// pattern and the member name are expanded against one reading: a read that
// fails (taken as the root) then fails for both, and the two cannot come
// to disagree about a directory they share.
struct CurrentDirectory {
    char drive;  // 0 until read
    char text[64];
};

const char* CurrentDirectoryOf(char drive, CurrentDirectory& current) {
    if (current.drive != drive) {
        if (GetCurrentDirectory(static_cast<uint8_t>(drive - 'A' + 1), current.text) != 0) current.text[0] = 0;
        current.drive = drive;
    }
    return current.text;
}

void Expand(const CountedString& path, CountedString& fullPath, CurrentDirectory& current) {
    CountedString rest;
    char drive;
    if (path.length >= 2 && path.text[1] == ':' && IsDriveLetter(path.text[0])) {
        drive = UpperCaseChar(path.text[0]);
        CopyPart(rest, path, 3, path.length);
    } else {
        drive = static_cast<char>('A' + GetCurrentDrive());
        rest = path;
    }
    if (CharAt(rest, 1) != '\\') {
        const char* directory = CurrentDirectoryOf(drive, current);
        CountedString relative;
        Assign(relative, "\\");
        AppendText(relative, directory);
        if (directory[0] != 0) AppendChar(relative, '\\');
        Append(relative, rest);
        rest = relative;
    }
    UpperCase(rest);
    Clear(fullPath);
    AppendChar(fullPath, drive);
    AppendChar(fullPath, ':');
    AppendNormalised(fullPath, rest);
}

}  // namespace

bool MatchWildcard(const CountedString& a, const CountedString& b) { return MatchRange(a.text, a.length, b.text, b.length); }

void ExpandPath(const CountedString& path, CountedString& fullPath) {
    CurrentDirectory current;
    current.drive = 0;
    Expand(path, fullPath, current);
}

void SplitPath(const CountedString& fullPath, SplitPathParts& parts) {
    uint16_t lastSeparator = 0;
    for (uint16_t p = 1; p <= fullPath.length; ++p)
        if (CharAt(fullPath, p) == '\\' || CharAt(fullPath, p) == ':') lastSeparator = p;
    CopyPart(parts.directory, fullPath, 1, lastSeparator);
    Truncate(parts.directory, KeptDirectoryLength);

    CountedString file;
    CopyPart(file, fullPath, lastSeparator + 1, fullPath.length);
    uint16_t dot = FindChar(file, '.');
    if (dot == 0) {
        parts.name = file;
        Clear(parts.extension);
    } else {
        CopyPart(parts.name, file, 1, dot - 1);
        CopyPart(parts.extension, file, dot + 1, file.length);
    }
    Truncate(parts.name, KeptNameLength);
    Truncate(parts.extension, KeptExtensionLength);
}

bool MatchMemberName(const CountedString& pattern, const CountedString& memberName) {
    CountedString full;
    SplitPathParts patternParts, memberParts;
    CurrentDirectory current;
    current.drive = 0;
    Expand(pattern, full, current);
    SplitPath(full, patternParts);
    Expand(memberName, full, current);
    SplitPath(full, memberParts);
    if (!MatchWildcard(patternParts.name, memberParts.name)) return false;
    if (!MatchWildcard(patternParts.extension, memberParts.extension)) return false;
    return Equal(patternParts.directory, memberParts.directory);
}

bool IsSelected(const CountedString& memberName) {
    for (uint16_t i = 0; i < extractorOptions.patternCount; ++i)
        if (MatchMemberName(extractorOptions.patterns[i], memberName)) return true;
    return false;
}
