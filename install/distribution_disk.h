// The disk the installer runs from must take files: INSTALL.DAT is unpacked
// onto it, and the children are found there. A write-protected floppy would
// let every step after fail on its own (the unpacking, the swap file in the
// current directory, 49 copies of files that were never unpacked) and end
// in a message about CONFIG.1. So before anything is unpacked, the
// installer makes a file there under a name DOS chooses and deletes it
// again, under its failing critical-error handling (no DOS prompt). When
// that fails it puts the text screen back, says why and how to go on, and
// ends with ExitDistributionDiskUnwritable: nothing has been made anywhere.
#pragma once

void StopUnlessDistributionDiskWritable();
