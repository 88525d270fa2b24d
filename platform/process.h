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

[[noreturn]] void ExitProgram(uint8_t exitCode);

// Writes text to the standard output handle (1) -- not to the screen.
void WriteStandardOutput(const char* text);
