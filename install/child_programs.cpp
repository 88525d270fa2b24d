#include "install/file_operations.h"
#include "install/framed_screen.h"
#include "install/stop_on_break.h"
#include "install/text_helpers.h"
#include "launcher/launcher.h"
#include "launcher/name_delimiters.h"

namespace {

// What ends the interpreter's name in COMSPEC, as the launcher reads it.
bool EndsName(char c) {
    for (const char* d = NameDelimiterCharacters; *d; ++d)
        if (c == *d) return true;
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
    if (RunProgram(interpreter, arguments, DefaultSwapOptions, ChildNeededParagraphs) != 0) return false;
    // An interpreter reports 0 for a COPY that found no room or no
    // directory; only the file itself says the copy was made.
    return FileExists(target);
}

bool RunChild(const CountedString& program, const CountedString& arguments) {
    StopIfBreakRequested();
    uint16_t result = RunProgram(program, arguments, DefaultSwapOptions, ChildNeededParagraphs);
    RestoreCursorShape();
    return result == 0;
}
