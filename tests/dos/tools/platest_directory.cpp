// Directory searches with and without directories, side-by-side searches,
// making directories, and the current drive and directory.
#include "platform/directory.h"
#include "platform/files.h"
#include "tests/dos/tools/line_buffer.h"
#include "tests/dos/tools/platest.h"
#include "tests/dos/tools/verdicts.h"

namespace {

void MakeFile(const char* path, uint16_t bytes) {
    FileHandle file;
    static const char Text[] = "0123456789";
    uint16_t done;
    if (CreateFile(path, 0, file) != 0) return;
    WriteFile(file, NearToFar(Text), bytes, done);
    CloseFile(file);
}

bool SameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The search must find exactly the expected names, each once, in whatever
// order the file system keeps them; a directory's name ends in a backslash.
void ExpectNames(const char* check, const char* pattern, uint8_t attributes, const char* const* expected,
                 uint8_t count) {
    uint16_t seen = 0;  // one bit per expected name
    bool stray = false;
    CountedString names;
    Clear(names);
    FindResult found;
    uint16_t error = FindFirst(pattern, attributes, found);
    for (; error == 0; error = FindNext(found)) {
        CountedString name;
        Clear(name);
        AppendText(name, found.name);
        if (found.attributes & AttributeDirectory) AppendText(name, "\\");
        if (names.length) AppendText(names, " ");
        Append(names, name);
        uint8_t i = 0;
        while (i < count && !SameName(name.text, expected[i])) ++i;
        if (i == count || (seen & (1u << i))) stray = true;
        else seen = static_cast<uint16_t>(seen | 1u << i);
    }
    bool complete = seen == (1u << count) - 1 && !stray && error == DosErrorNoMoreFiles;
    ExpectTrue(check, complete, names.text);
}

void CheckSearches() {
    static const char* const Files[] = {"ONE.TXT", "TWO.TXT"};
    ExpectNames("find-files-only", "PTDIR\\*.*", 0, Files, 2);
    static const char* const All[] = {".\\", "..\\", "ONE.TXT", "SUB\\", "TWO.TXT"};
    ExpectNames("find-with-directories", "PTDIR\\*.*", AttributeDirectory, All, 5);
    ExpectNames("find-wildcard", "PTDIR\\T*.*", 0, &Files[1], 1);
    // A pattern without a dot has a blank extension: "T*" is not "T*.*".
    ExpectNames("find-wildcard-without-extension", "PTDIR\\T*", 0, Files, 0);

    FindResult found;
    ExpectEqual("find-size", FindFirst("PTDIR\\ONE.TXT", 0, found) == 0 ? found.size : 0xFFFFFFFF, 3);
    ExpectEqual("find-attributes", found.attributes, AttributeArchive);
    ExpectEqual("find-directory-attribute",
                FindFirst("PTDIR\\SUB", AttributeDirectory, found) == 0 ? found.attributes : 0xFF,
                AttributeDirectory);

    // Two searches at once: each keeps its state in its own record.
    FindResult a, b;
    FindFirst("PTDIR\\*.TXT", 0, a);
    FindFirst("PTDIR\\SUB\\*.*", 0, b);
    ExpectText("find-interleaved-second", b.name, "DEEP.TXT");
    ExpectEqual("find-interleaved-next", FindNext(a), 0);
    ExpectText("find-interleaved-first", a.name, "TWO.TXT");

    // What a search reports when nothing matches, or the path does not exist.
    Info("find-no-match-error", FindFirst("PTDIR\\NONE.*", 0, found));
    Info("find-missing-directory-error", FindFirst("NODIR\\*.*", 0, found));
    // A search for "." finds the directory entry "." inside a subdirectory;
    // the root directory has none.
    Info("find-dot-in-root", FindFirst(".", AttributeDirectory, found));
    Info("find-dot-in-subdirectory", FindFirst("PTDIR\\.", AttributeDirectory, found));
}

void CheckCurrentDirectory() {
    uint8_t drive = GetCurrentDrive();
    Info("current-drive", drive);
    char start[64], path[64];
    ExpectEqual("current-directory", GetCurrentDirectory(0, start), 0);
    InfoText("current-directory-start", start[0] ? start : "(root)");

    CountedString expected;
    Clear(expected);
    if (start[0]) {
        AppendText(expected, start);
        AppendText(expected, "\\");
    }
    AppendText(expected, "PTDIR\\SUB");
    ExpectEqual("chdir-relative", ChangeDirectory("PTDIR\\SUB"), 0);
    GetCurrentDirectory(0, path);
    ExpectText("getcwd-default-drive", path, expected.text);
    GetCurrentDirectory(static_cast<uint8_t>(drive + 1), path);
    ExpectText("getcwd-named-drive", path, expected.text);
    ExpectEqual("chdir-parent", ChangeDirectory(".."), 0);
    GetCurrentDirectory(0, path);
    Truncate(expected, expected.length - 4);  // without "\SUB"
    ExpectText("getcwd-parent", path, expected.text);
    ExpectEqual("chdir-root", ChangeDirectory("\\"), 0);
    GetCurrentDirectory(0, path);
    ExpectText("getcwd-root", path, "");
    ExpectEqual("chdir-missing", ChangeDirectory("NODIR"), 3);

    Clear(expected);
    AppendText(expected, "\\");
    AppendText(expected, start);
    ExpectEqual("chdir-back", ChangeDirectory(expected.text), 0);
    Info("getcwd-unknown-drive-error", GetCurrentDirectory(25, path));  // Y:
}

}  // namespace

void CheckDirectories() {
    ExpectEqual("mkdir", MakeDirectory("PTDIR"), 0);
    ExpectEqual("mkdir-existing", MakeDirectory("PTDIR"), 5);
    ExpectEqual("mkdir-missing-parent", MakeDirectory("NODIR\\SUB"), 3);
    ExpectEqual("mkdir-nested", MakeDirectory("PTDIR\\SUB"), 0);
    MakeFile("PTDIR\\ONE.TXT", 3);
    MakeFile("PTDIR\\TWO.TXT", 0);
    MakeFile("PTDIR\\SUB\\DEEP.TXT", 1);
    CheckSearches();
    CheckCurrentDirectory();
}
