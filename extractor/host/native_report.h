// The native gorax's messages: one line each on standard error, "gorax:
// NAME: what went wrong", every name shown with the bytes that are not
// printable text as \xNN (common/shown_name.h). A line about a member's
// name or data names the member as the archive holds it; a line about the
// file it is written to names that file's path (the target as given, then
// the member's name); a line about the archive names the archive.
#pragma once
#include <string>

// "gorax: NAME: WHAT", NAME already shown.
void WriteProblem(const std::string& shownName, const std::string& what);
// Where the lines go instead of standard error: a worker's lines go to the
// main process, which writes them in the members' order (extract_workers.h).
// nullptr: standard error again.
typedef void (*ProblemSink)(const std::string& line);
void SetProblemSink(ProblemSink sink);
std::string ShownArchiveName();
std::string ShownMemberName();

// The member whose data is being decoded, from its start to its end: what
// a decoder's or a fatal error's line names (else the archive).
void BeginMemberMessages();
void EndMemberMessages();
// A member's header runs past the end of the archive (its missing bytes
// read as filler): it names no member, and the run ends with that said.
[[noreturn]] void EndAtCutHeader();
