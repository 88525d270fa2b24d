// GORAX.EXE's member file while it is open (member_file.cpp), for a stop in
// the middle of a member: a Ctrl-Break must not leave a file cut short.
#pragma once
#include "extractor/path_text.h"

// Closes and deletes the file of the member being written, and gives its
// path for the message; null when no member's file is open.
const PathText* DeleteOpenMemberFile();
