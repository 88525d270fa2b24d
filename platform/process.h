// The running program: its entry point, command tail and exit.
#pragma once
#include <stdint.h>

// Each program defines ProgramMain. The platform's start-up calls it once the
// machine is set up (on DOS: segments, stack, bss, the memory block shrunk to
// the program's size); returning from it ends the program with exit code 0.
void ProgramMain();

// The command tail as DOS keeps it in the program segment prefix: the text
// after the program name, without the final carriage return. On the host the
// arguments joined with single blanks. `tail` must hold 256 bytes; the result
// is zero-terminated and its length is returned.
uint8_t GetCommandTail(char* tail);

// The arguments one by one, as the system hands them over: on the host as
// the shell gave them (blanks kept, any length). DOS has only the command
// tail, and so has the host when a test set a tail: then the count is
// NoArgumentWords and the program splits the tail itself.
enum : uint16_t { NoArgumentWords = 0xFFFF };
uint16_t ArgumentWordCount();
const char* ArgumentWord(uint16_t index);  // 0-based, the program name not counted

// The code ExitProgram ends the process with can be turned into another:
// a native tool's own conventions. DOS programs keep theirs (the filter is
// not used there).
typedef uint8_t (*ExitCodeFilter)(uint8_t exitCode);
void SetExitCodeFilter(ExitCodeFilter filter);

[[noreturn]] void ExitProgram(uint8_t exitCode);

// Writes text to the standard output handle (1) -- not to the screen.
void WriteStandardOutput(const char* text);
