// The extractor's error routines, each program in its own manner: GORAX.EXE
// (and its host tests) writes its lines to the console at the cursor, never
// through standard output, so that redirecting standard output does not
// hide them (io_report.cpp); the native gorax writes "gorax: NAME: what went
// wrong" on standard error, NAME the member being worked on, else the
// archive (host/native_report.cpp).
#pragma once
#include <stdint.h>
#include "common/counted_string.h"

// Result of the last file operation: 0, the DOS error code of the failed
// call, or IoResultDiskFull for a write that could not write all its bytes.
extern uint16_t ioResult;

enum : uint16_t { IoResultDiskFull = 101 };

// Takes ioResult and clears it. For 0 writes nothing and answers true; else
// writes the report line ("File Not Found", ...; natively the system's
// reason, about the archive) and answers false.
bool ReportIOResult();

// Writes the message and ends the program with exit code 0. Nothing is
// flushed, stamped or closed first (the native tool removes the temporary
// file of a member it was writing).
[[noreturn]] void FatalError(const char* message);

// A failed block read of the archive: GORAX.EXE ends at once with the DOS
// error number as exit code and a one-line report on standard output, as
// its run-time support did; the native tool says so and ends with 1.
[[noreturn]] void AbortOnReadError(uint16_t error);

// A decoder met data against its method's rules and goes on (GORAX.EXE
// waits for a key after the line, so that it is read).
void ReportDecodingDamage(const char* message);
// A decoder met data it cannot go on from: the run ends, with what was
// decoded flushed first.
[[noreturn]] void FatalDecodingDamage(const CountedString& message);

// GORAX.EXE's console writers (not in the native tool, whose lines are its own).
void WriteText(const char* text);
void WriteString(const CountedString& text);
// A name that came with the archive (a member's name, an output path made
// from it), its bytes as they are, as the DOS screen always showed them.
// The host tests' build shows every byte that is not printable text as
// \xNN (common/shown_name.h), as the native tool does.
void WriteName(const char* text, uint16_t length);
void WriteLine(const char* text);  // the text, then a line break
void WriteEmptyLine();
