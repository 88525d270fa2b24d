// The program's environment: the block of zero-terminated "NAME=value"
// strings that DOS gave the program, ended by an empty string. On the host
// a block that tests set up (HostSetEnvironment).
#pragma once
#include <stdint.h>

#include "platform/far_memory.h"

// DOS keeps an environment below 32 KiB; nothing reads past that.
enum : uint16_t { MaxEnvironmentBytes = 32768 };

FarPointer GetEnvironmentBlock();
