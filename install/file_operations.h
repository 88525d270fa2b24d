// The installer's contact with the disk and with other programs: a test for
// a file, the making of a directory path with every missing level, a copy
// through the command interpreter, and a child program run. Names may be
// relative; they are taken against the current drive and directory of the
// moment. Children run only through the launcher's RunProgram.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

// True when a directory search with the archive attribute finds the name:
// ordinary files (read-only ones too), never directories, hidden or system
// files; a pattern exists when anything matches it.
bool FileExists(const CountedString& name);

// The deepest path MakePath takes: backslashes in the path once it has its
// drive and ends in a backslash ("C:\TAVERO\" holds two).
enum : uint8_t { MaxPathLevels = 30 };

// Makes every missing level of the path. Returns true when some step failed
// (note the sense), false when every level exists or was made. A path
// without a drive or root is anchored to the current directory, one with a
// drive but no root ("D:BBS") to that drive's current directory, and one
// that starts with a backslash to the root of the current drive, as the
// command interpreter reads it. A path with more than MaxPathLevels
// backslashes fails before anything is touched. The current drive and
// directory are left at the deepest level reached: callers save and restore
// them.
bool MakePath(const CountedString& path);

// Every child runs with the installer swapped out (DefaultSwapOptions),
// whatever it needs.
enum : uint16_t { ChildNeededParagraphs = 0xFFFF };

// The command interpreter from COMSPEC: its name alone, and the switches
// that followed it there ("C:\COMMAND.COM /E:512" gives "/E:512"), which
// belong in front of the arguments of every call: handed to the launcher as
// the program name, they would read as part of the path.
void GetCommandInterpreter(CountedString& name, CountedString& switches);

// Copies one file with the interpreter's COPY, its output sent to NUL. True
// only when the source exists, the launcher reports 0, and the target is
// there afterwards with the source's size; a target of another size that
// the COPY made or changed is deleted (a short or empty copy). A COPY ended
// by Ctrl-Break stops the installation (stop_on_break.h), its piece of a
// copy deleted first.
bool CopyFile(const CountedString& source, const CountedString& target);

// Runs the program through the launcher, then puts the cursor shape right
// again, whatever the child left. True when the launcher reported 0. A child
// ended by Ctrl-Break stops the installation.
bool RunChild(const CountedString& program, const CountedString& arguments);
// RunChild of GORAX.EXE, which also stops the installation when the
// extractor says that it was stopped by Ctrl-Break.
bool RunExtractor(const CountedString& arguments);
