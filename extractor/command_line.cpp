#include "extractor/command_line.h"

#include "extractor/io_report.h"
#include "extractor/run_outcome.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// Where the words come from: the system's own arguments when it hands them
// over one by one (the native tool: as the shell gave them), else the
// command tail.
struct WordSource {
    const char* cursor;  // in the command tail
    uint16_t count;      // NoArgumentWords: the tail is split
    uint16_t next;
};

// The extractor's own rule, wider than IsBlank: words of the tail are
// separated by any character of code 32 or below (the space, the tab, the
// carriage return that ends a DOS command tail, every other control
// character). There is no quoting.
bool IsWordSeparator(char c) { return static_cast<uint8_t>(c) <= 32; }

// A word that does not fit a path is not cut short: the command line cannot
// be used, and the program ends.
[[noreturn]] void WordTooLong() {
    runOutcome.commandLineUnusable = true;
    FatalError("An argument is longer than a path can be.");
}

// Copies the next word into `word`; false when none is left.
bool NextWord(WordSource& source, PathText& word) {
    ClearPath(word);
    if (source.count != NoArgumentWords) {
        while (source.next < source.count) {
            const char* argument = ArgumentWord(source.next++);
            uint16_t length = 0;
            while (argument[length] && length < PathCapacity) ++length;
            if (length == 0) continue;  // an empty argument is no word
            if (!AppendToPath(word, argument, length)) WordTooLong();
            return true;
        }
        return false;
    }
    while (*source.cursor && IsWordSeparator(*source.cursor)) ++source.cursor;
    if (!*source.cursor) return false;
    const char* start = source.cursor;
    while (*source.cursor && !IsWordSeparator(*source.cursor)) ++source.cursor;
    if (!AppendToPath(word, start, static_cast<uint16_t>(source.cursor - start))) WordTooLong();
    return true;
}

// What a search answers when nothing is there to find.
bool FoundNothing(uint16_t error) { return error == 2 || error == 3 || error == 15 || error == DosErrorNoMoreFiles; }

// A directory argument is one whose first directory-listing entry is a
// directory; wildcards are allowed, so "SU*" can name SUB. A search that
// fails otherwise (a drive not ready, a critical error answered with Fail)
// cannot tell: the run ends with its error reported, rather than take the
// target for a pattern and put the members elsewhere or nowhere.
bool NamesDirectory(const PathText& argument) {
    FindResult found;
    uint16_t error = FindFirst(argument.text, AttributeDirectory, found);
    if (FoundNothing(error)) return false;
    if (error != 0) {
        ioResult = error;
        ReportIOResult();
        runOutcome.runFailed = true;
        ExitProgram(0);
    }
    return (found.attributes & AttributeDirectory) != 0;
}

bool IsText(const PathText& path, const char* text) {
    uint16_t i = 0;
    while (i < path.length && text[i] && path.text[i] == text[i]) ++i;
    return i == path.length && text[i] == 0;
}

// ".", "..", "\", "X:" and "X:\" name directories whether or not a search
// reports an entry for them: a DOS root has no "." entry, so "GORAX A.PAK ."
// at A:\ would otherwise take "." as a pattern and extract nothing. Judged
// after the final backslash is gone ("\" is empty then, "X:\" is "X:").
bool IsDirectoryWord(const PathText& argument) {
    if (argument.length == 0) return true;
    if (IsText(argument, ".") || IsText(argument, "..")) return true;
    char drive = UpperCaseChar(argument.text[0]);
    return argument.length == 2 && argument.text[1] == ':' && drive >= 'A' && drive <= 'Z';
}

// Patterns are matched against member names, which hold at most 255
// characters: a longer one keeps its first 255.
void TakePattern(const PathText& argument) {
    if (extractorOptions.patternCount < MaxPatterns)
        AssignBytes(extractorOptions.patterns[extractorOptions.patternCount++], argument.text,
                    argument.length > MaxStringLength ? static_cast<uint16_t>(MaxStringLength) : argument.length);
}

// The final separator comes off for the search: a backslash, or the "/"
// that DOS takes as one too (and a Linux user gives: "/tmp/out/").
void TakeArgument(PathText& argument) {
    char last = LastPathChar(argument);
    bool hadSeparator = last == '\\' || last == '/';
    if (hadSeparator) CutPath(argument, argument.length - 1);
    bool directory = IsDirectoryWord(argument);
    // "X:" is the current directory of drive X, "X:\" its root.
    bool bareDrive = directory && argument.length == 2 && argument.text[1] == ':' && !hadSeparator;
    if (directory || NamesDirectory(argument)) {
        extractorOptions.targetDir = argument;
        // Room for the backslash was there: one character came off, or the
        // word is as short as a drive.
        if (!bareDrive && LastPathChar(argument) != '\\') AppendToPath(extractorOptions.targetDir, "\\", 1);
    } else {
        TakePattern(argument);
    }
}

bool ContainsDot(const PathText& path) {
    for (uint16_t i = 0; i < path.length; ++i)
        if (path.text[i] == '.') return true;
    return false;
}

}  // namespace

void ParseCommandLine(const char* commandTail) {
    WordSource source{commandTail, ArgumentWordCount(), 0};
    PathText word;
    if (!NextWord(source, word)) {
        runOutcome.commandLineUnusable = true;
        ExitProgram(0);
    }

    extractorOptions.archiveName = word;
    for (uint16_t i = 0; i < word.length; ++i)
        extractorOptions.archiveName.text[i] = UpperCaseChar(word.text[i]);
    if (!ContainsDot(extractorOptions.archiveName) && !AppendToPath(extractorOptions.archiveName, ".PAK", 4))
        WordTooLong();

    extractorOptions.patternCount = 0;
    ClearPath(extractorOptions.targetDir);
    while (NextWord(source, word)) TakeArgument(word);

    runOutcome.patternsGiven = extractorOptions.patternCount > 0;
    if (extractorOptions.patternCount == 0) {
        Assign(extractorOptions.patterns[0], "*.*");
        extractorOptions.patternCount = 1;
    }
}
