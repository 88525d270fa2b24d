// The program launcher: runs one child program for the installer and tells
// how it went. The installer calls nothing else of it.
//
// RunProgram finds the command interpreter (COMSPEC, else COMMAND.COM),
// resolves the program in the current directory and along PATH (".COM",
// ".EXE", ".BAT"), runs batch files and an empty program name through the
// interpreter, takes "<", ">", ">>", ">&" and ">&>" redirections out of the
// argument text and carries them out itself, and on DOS moves all but 88
// paragraphs of the program's memory to EMS, XMS or a swap file while the
// child runs. It writes nothing on the screen and changes neither string,
// and asks nobody anything: a critical error in one of its own DOS calls
// fails that call (the child gets the handler the program started with).
//
// The result: high byte the stage, low byte the detail (run_results.h has
// every code); 0 means the child ran and ended with exit code 0.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// The swap options. A caller picks the media (tried in this order) and
// whether a swap file on a network drive is extended in advance; RunProgram
// adds UniqueSwapName on DOS 3 and later, and always KeepEnvironment.
enum : uint16_t {
    SwapToEms = 0x0001,
    SwapToXms = 0x0002,
    SwapToFile = 0x0004,
    UniqueSwapName = 0x0080,
    NoPreallocOnNetwork = 0x0200,
    KeepEnvironment = 0x4000,
};
// What the installer passes for every child, and LAUNCH's default: 0207h.
enum : uint16_t { DefaultSwapOptions = SwapToEms | SwapToXms | SwapToFile | NoPreallocOnNetwork };

uint16_t RunProgram(const CountedString& program, const CountedString& arguments,
                    uint16_t swapOptions, uint16_t neededParagraphs);
// The value of an environment variable of the program's own environment
// (the name is upper-cased, at most 31 characters of it count); empty when
// there is none.
CountedString GetEnvValue(const CountedString& name);
