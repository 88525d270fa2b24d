// DOS paths on the host: drive letters dropped (every drive is the host's
// root), "\" and "/" both separate directories, and each component is matched
// against what is on disk without regard to case, as DOSBox does for its
// mounted folders.
#pragma once
#include <string>

std::string HostPathFromDos(const char* dosPath);
// The directory part and the last component of a DOS path, both as given.
void SplitDosPath(const char* dosPath, std::string& directory, std::string& lastComponent);
// DOS error code for the errno of a failed call on `hostPath`.
unsigned short DosErrorFromErrno(int error, const std::string& hostPath);
