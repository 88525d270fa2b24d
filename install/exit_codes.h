// How the installer ends, in its exit code:
//   0    the installation went through; or the operator chose Escape where
//        the sequence offers it; or file sharing is missing (nothing done)
//   1    a picture could not be shown (ShowPicture)
//   n    an operation that must succeed failed with I/O error n
//        (must_succeed.h; 100: CONFIG.1 is shorter than one record)
//   250 to 254, below: the installation did not complete
//   255  the launcher could not bring the installer's memory back after a
//        child
// Every one of the installer's own lies above the I/O error numbers. When
// more than one failure of 250 to 252 happened, the first tells: a directory
// that could not be made is why no file could be copied into it, and why
// CONFIG.1 is not there.
#pragma once
#include <stdint.h>

enum : uint8_t {
    ExitConfigRecordUnread = 250,        // CONFIG.1 could not be opened: no archive was unpacked
    ExitPackageFileNotCopied = 251,      // a package file is not in the install directory
    ExitInstallDirNotMade = 252,         // the install directory could not be made
    ExitDistributionDiskUnwritable = 253,  // INSTALL.DAT could not be unpacked: nothing was done
    InstallStoppedExitCode = 254,        // Ctrl-Break, at the installer's prompts or in a child
};
