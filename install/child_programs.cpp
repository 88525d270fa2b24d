#include "install/file_operations.h"

#include "common/extractor_exit_codes.h"
#include "install/framed_screen.h"
#include "install/stop_on_break.h"
#include "install/text_helpers.h"
#include "launcher/launcher.h"
#include "launcher/name_delimiters.h"
#include "launcher/run_results.h"
#include "platform/directory.h"

namespace {

// What ends the interpreter's name in COMSPEC, as the launcher reads it.
bool EndsName(char c) {
    for (const char* d = NameDelimiterCharacters; *d; ++d)
        if (c == *d) return true;
    return false;
}

// A child's result that says it was ended by Ctrl-Break, as DOS reports it
// (how it ended: 1). Two of the launcher's own results share that stage and
// are not: no swap medium, a resident area over the launcher's code. (A
// child DOS ends for a break gets exit code 0 from it; one that ended itself
// with 1 or 2 after a break would not be told from them.)
bool EndedByBreak(uint16_t result) {
    return (result & 0xFF00) == ChildEndedByBreak && result != NoSwapMedium && result != ResidentAreaOverlapsCode;
}

// The file's entry as a directory search shows it (size, date and time);
// false when there is none.
bool FindFile(const CountedString& name, FindResult& entry) { return FindFirst(name.text, AttributeArchive, entry) == 0; }

// A copy that does not hold what the source holds is no copy: a target
// that the COPY made or changed (it was not there, or its size, date or
// time are not what they were) and that is not the source's size is
// deleted again. A target that the COPY left as it was stays.
bool CopyIsWhole(const CountedString& source, const CountedString& target, bool targetWasThere,
                 const FindResult& targetBefore) {
    FindResult sourceEntry, targetEntry;
    if (!FindFile(target, targetEntry)) return false;
    if (FindFile(source, sourceEntry) && targetEntry.size == sourceEntry.size) return true;
    bool unchanged = targetWasThere && targetEntry.size == targetBefore.size && targetEntry.date == targetBefore.date &&
                     targetEntry.time == targetBefore.time;
    if (!unchanged) DeleteFile(target.text);
    return false;
}

}  // namespace

void GetCommandInterpreter(CountedString& name, CountedString& switches) {
    CountedString comspec = GetEnvValue(MakeText("COMSPEC"));
    uint16_t p = 1;
    while (p <= comspec.length && IsBlank(CharAt(comspec, p))) ++p;
    uint16_t start = p;
    while (p <= comspec.length && !EndsName(CharAt(comspec, p))) ++p;
    CopyPart(name, comspec, start, static_cast<uint16_t>(p - start));
    while (p <= comspec.length && IsBlank(CharAt(comspec, p))) ++p;
    CopyPart(switches, comspec, p, MaxStringLength);
}

bool CopyFile(const CountedString& source, const CountedString& target) {
    StopIfBreakRequested();
    if (!FileExists(source)) return false;
    CountedString interpreter, switches, arguments;
    GetCommandInterpreter(interpreter, switches);
    Clear(arguments);
    if (switches.length != 0) {
        AppendChar(arguments, ' ');
        Append(arguments, switches);
    }
    AppendText(arguments, " /C COPY ");
    Append(arguments, source);
    AppendChar(arguments, ' ');
    Append(arguments, target);
    AppendText(arguments, " > NUL ");
    FindResult targetBefore;
    bool targetWasThere = FindFile(target, targetBefore);
    uint16_t result = RunProgram(interpreter, arguments, DefaultSwapOptions, ChildNeededParagraphs);
    bool broken = EndedByBreak(result);
    if (result != 0 && !broken) return false;
    // An interpreter reports 0 for a COPY that found no room or no
    // directory, and one stopped half way may leave a piece of the file:
    // only the file itself says the copy was made.
    bool whole = CopyIsWhole(source, target, targetWasThere, targetBefore);
    if (broken) StopForBreak();
    return whole;
}

bool RunChild(const CountedString& program, const CountedString& arguments) {
    StopIfBreakRequested();
    uint16_t result = RunProgram(program, arguments, DefaultSwapOptions, ChildNeededParagraphs);
    RestoreCursorShape();
    if (EndedByBreak(result)) StopForBreak();
    return result == 0;
}

bool RunExtractor(const CountedString& arguments) {
    StopIfBreakRequested();
    uint16_t result = RunProgram(MakeText("GORAX.EXE"), arguments, DefaultSwapOptions, ChildNeededParagraphs);
    RestoreCursorShape();
    if (EndedByBreak(result) || result == ExtractorStoppedByBreak) StopForBreak();
    return result == 0;
}
