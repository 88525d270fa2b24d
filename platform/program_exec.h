// Running a child program and waiting for it (DOS load-and-execute, then the
// child's return code). The child gets a copy of our environment and all
// memory our program does not hold. On the host a test double runs a
// scripted child instead (HostSetProgramRunner in
// host/doubles/host_test_hooks.h); the host tools start no programs.
#pragma once
#include <stdint.h>

// `path` is the program file with its extension, as DOS is to find it
// (relative to the current directory or with a drive and directory; no
// search along PATH). `arguments` becomes the child's command tail as it
// stands, so it normally starts with a blank; at most 126 characters.
// Returns 0 or the DOS error of the load (2 file not found, 8 not enough
// memory, 11 invalid format, ...). On success `returnCode` is the child's
// return code: high byte how it ended (0 normally, 1 Ctrl-C or Ctrl-Break,
// 2 critical error, 3 stayed resident), low byte its exit code.
uint16_t ExecuteProgram(const char* path, const char* arguments, uint16_t& returnCode);
