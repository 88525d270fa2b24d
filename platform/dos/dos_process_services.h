// The DOS services a program needs to start a child of its own making: the
// handle table (duplicate 45h, force-duplicate 46h, remote query 440Ah),
// file-name parsing into a file control block (29h) and the child's return
// code (4Dh). Each returns 0 or the DOS error. (Create-unique-file, which
// the swap file takes, is a service of platform/files.h.)
#pragma once
#include <stdint.h>

#include "platform/far_memory.h"
#include "platform/files.h"

uint16_t DuplicateHandle(FileHandle handle, FileHandle& duplicate);
// Makes `target` refer to the file of `source` (closing what target held).
uint16_t ForceDuplicateHandle(FileHandle source, FileHandle target);
// Bit 15 of the device information DOS reports for the handle: the file
// lies on a network drive.
uint16_t IsHandleRemote(FileHandle handle, bool& remote);
// Parses the file name at `text` into the 16-byte control block at `fcb`,
// skipping leading separators. Returns where parsing stopped.
FarPointer ParseFileName(FarPointer text, FarPointer fcb);
// How the last child ended (high byte) and its exit code (low byte).
uint16_t GetChildReturnCode();
