// The host's table of open files: a DOS-style handle for each descriptor,
// from 5 up as DOS hands them out (0 to 4 are the standard devices). Both
// the native platform and the DOS model of the tests open files into it;
// every call on a handle (host_files.cpp) is the same for both.
#pragma once
#include "platform/files.h"

// A new handle for an open descriptor; `name` is the path the program
// named it by (the test doubles' critical errors look at it).
FileHandle HostNewHandle(int descriptor, const char* name);
// The descriptor of a handle, -1 for one that is not open.
int HostDescriptorOf(FileHandle handle);
// The system's own reason (errno) for the last host file call that failed,
// for the native tools' messages; 0 before any.
int HostLastSystemError();
void HostNoteSystemError(int error);
