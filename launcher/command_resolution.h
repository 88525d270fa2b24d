// The front half of a run: which command interpreter runs batch files and
// empty program names, and which file a program name means (current
// directory first, then each PATH directory; ".COM", ".EXE", ".BAT"). A
// name whose base name is a DOS device (NUL.EXE, C:\X\prn.com, CON), or that
// DOS reports as a character device once it is opened (a driver's device
// such as EMMXXXX0), is not found: DOS would load the device as an empty
// program.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// Lives for the whole run of the program; found by the first RunProgram and
// looked up again only while nothing has been found.
struct LauncherState {
    CountedString interpreterPath;  // fully qualified, or empty
    CountedString interpreterArgs;  // COMSPEC's switches and one blank, or empty
};
extern LauncherState launcher;

// ResolveProgram's results; -1 to -6 are QualifyPath's errors.
enum : int16_t {
    NotFound = 0,
    Executable = 1,
    BatchFile = 2,
    InterpreterOnly = 3,
    NoInterpreterKnown = -7,
    InvalidName = -3,  // a wildcard or no base name (also QualifyPath's bad run of dots)
};

enum : uint16_t { MaxInterpreterArgs = 128, MaxCandidatePath = 81 };

// NameDelimiterCharacters (name_delimiters.h) as a text.
extern const CountedString NameDelimiters;

// 1-based position of the first character of text that is in set, or 0.
uint16_t FirstOf(const CountedString& text, const CountedString& set);
void FindCommandInterpreter();
int16_t ResolveProgram(CountedString& name);
int16_t TryExtensions(CountedString& name);
