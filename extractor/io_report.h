// The extractor's two error routines and its message writers. Every message
// goes to the console at the cursor, never through standard output, so that
// redirecting standard output does not hide it.
#pragma once
#include <stdint.h>
#include "common/counted_string.h"

// Result of the last file operation: 0, the DOS error code of the failed
// call, or IoResultDiskFull for a write that could not write all its bytes.
extern uint16_t ioResult;

enum : uint16_t { IoResultDiskFull = 101 };

// Takes ioResult and clears it. For 0 writes nothing and answers true; else
// writes the report line ("File Not Found", ...) and answers false.
bool ReportIOResult();

// Writes the message and a line break, then ends the program with exit code
// 0. Nothing is flushed, stamped or closed first.
[[noreturn]] void FatalError(const char* message);

void WriteText(const char* text);
void WriteString(const CountedString& text);
void WriteLine(const char* text);  // the text, then a line break
void WriteEmptyLine();
