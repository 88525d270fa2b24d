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
// A name that came with the archive (a member's name, an output path made
// from it). GORAX.EXE shows its bytes as they are, as the DOS screen always
// did; the native tool writes to a terminal, which would take control bytes
// and escape sequences in a name as commands, so it shows every byte that
// is not printable text as \xNN (common/shown_name.h).
void WriteName(const char* text, uint16_t length);
void WriteLine(const char* text);  // the text, then a line break
void WriteEmptyLine();
