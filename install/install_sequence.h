// The installation from its first check to its last note: the body of
// INSTALL.EXE. Started from the distribution directory; every name it uses
// there is relative to the current directory at start.
#pragma once
#include <stdint.h>

// Runs the whole sequence and returns the exit code of an orderly end (0).
// Failures that must stop the installer (a directory it cannot go back to,
// a configuration record it cannot read, a picture it cannot show) end the
// program from inside, with their own exit codes.
uint8_t RunInstaller();
