#include "extractor/command_line.h"

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/process.h"

ExtractorOptions extractorOptions;

namespace {

// Words are separated by blanks: any character of code 32 or below. There is
// no quoting.
bool IsBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

// Copies the next word of the tail into `word`; false when none is left.
bool NextWord(const char*& cursor, CountedString& word) {
    while (*cursor && IsBlank(*cursor)) ++cursor;
    if (!*cursor) return false;
    Clear(word);
    while (*cursor && !IsBlank(*cursor)) AppendChar(word, *cursor++);
    return true;
}

// A directory argument is one whose first directory-listing entry is a
// directory; wildcards are allowed, so "SU*" can name SUB.
bool NamesDirectory(const CountedString& argument) {
    FindResult found;
    if (FindFirst(argument.text, AttributeDirectory, found) != 0) return false;
    return (found.attributes & AttributeDirectory) != 0;
}

// ".", "..", "\", "X:" and "X:\" name directories whether or not a search
// reports an entry for them: a DOS root has no "." entry, so "GORAX A.PAK ."
// at A:\ would otherwise take "." as a pattern and extract nothing. Judged
// after the final backslash is gone ("\" is empty then, "X:\" is "X:").
bool IsDirectoryWord(const CountedString& argument) {
    if (argument.length == 0) return true;
    if (EqualText(argument, ".") || EqualText(argument, "..")) return true;
    char drive = UpperCaseChar(CharAt(argument, 1));
    return argument.length == 2 && CharAt(argument, 2) == ':' && drive >= 'A' && drive <= 'Z';
}

void TakeArgument(CountedString& argument) {
    bool hadBackslash = LastChar(argument) == '\\';
    if (hadBackslash) Truncate(argument, argument.length - 1);
    if (IsDirectoryWord(argument)) {
        // "X:" is the current directory of drive X, "X:\" its root.
        extractorOptions.targetDir = argument;
        if (argument.length == 0 || hadBackslash || LastChar(argument) != ':') AppendChar(extractorOptions.targetDir, '\\');
    } else if (NamesDirectory(argument)) {
        extractorOptions.targetDir = argument;
        if (LastChar(extractorOptions.targetDir) != '\\') AppendChar(extractorOptions.targetDir, '\\');
    } else if (extractorOptions.patternCount < MaxPatterns) {
        extractorOptions.patterns[extractorOptions.patternCount++] = argument;
    }
}

}  // namespace

void ParseCommandLine(const char* commandTail) {
    const char* cursor = commandTail;
    CountedString word;
    if (!NextWord(cursor, word)) ExitProgram(0);

    extractorOptions.archiveName = word;
    UpperCase(extractorOptions.archiveName);
    if (FindChar(extractorOptions.archiveName, '.') == 0) AppendText(extractorOptions.archiveName, ".PAK");

    extractorOptions.patternCount = 0;
    Clear(extractorOptions.targetDir);
    while (NextWord(cursor, word)) TakeArgument(word);

    if (extractorOptions.patternCount == 0) {
        Assign(extractorOptions.patterns[0], "*.*");
        extractorOptions.patternCount = 1;
    }
}
