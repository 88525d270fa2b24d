// RunProgram's results: the high byte is the stage, the low byte the
// detail. Some values of different stages coincide (0x0101 is also a child
// ended by Ctrl-Break with exit code 1); only 0 means plain success.
#pragma once
#include <stdint.h>

enum : uint16_t {
    // 0x00nn the child ended normally with exit code nn; 0x01nn by Ctrl-C or
    // Ctrl-Break; 0x02nn after a critical error; 0x03nn it stayed resident.
    ChildEndedByBreak = 0x0100,
    NoSwapMedium = 0x0101,
    ResidentAreaOverlapsCode = 0x0102,
    ChildEndedByCriticalError = 0x0200,
    ProgramNotFound = 0x0200,            // + (-ProgramKind): 0x0201 to 0x0207
    NoCommandInterpreter = 0x0207,
    ChildStayedResident = 0x0300,
    LoadFailed = 0x0300,                 // + the DOS error of load-and-execute
    MemoryBlockLost = 0x0501,
    SwapWriteFailed = 0x0502,
    BadRedirection = 0x0600,
    RedirectionFailed = 0x0600,          // + the DOS error of opening or attaching the file
    // DOS hands a child at most 126 characters of command line; a longer
    // text is refused before anything is allocated or swapped, with a stage
    // no child's status can give.
    CommandLineTooLong = 0x0701,
    // A redirection that would destroy what is about to run: a ">" or ">>"
    // file (of either output stream) that is the program, the batch file or
    // the command interpreter of the run.
    RedirectionOntoProgram = 0x0702,
    // A redirection name with "?" or "*": no file can be meant by it.
    RedirectionWildcard = 0x0703,
};
