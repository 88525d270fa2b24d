// The native gorax's member files (member_file.h), beneath the target
// directory's descriptor (platform/host/beneath_target.h): each level of a
// member's path opened without following a link, the missing ones made,
// the bytes written under a temporary name of their own in that directory,
// and given the member's name only when they came out whole with a good
// CRC; else the temporary goes and a file of that name stays as it was.
// Names are the member's bytes with their case, "/" the only separator. A
// member whose name ends in "/" makes its directory. The same name twice:
// the later member replaces the earlier, and a line says so. The archive
// being read is never written over. Files get the default mode (0666 less
// the umask), with the executable bits of a member made on Unix. The target
// is opened (with -d or a final "/": made, with its parents) at the first
// member that needs it.
#pragma once
#include <string>

// The path a member's file has, as the user would write it: the target as
// given, then the member's name; shown.
std::string ShownOutputPath(const char* name, size_t length);
// A member being written when the run ends: its temporary file goes.
void DiscardMemberFile();
