// The C library functions the DOS programs have (runtime.cpp): the ones the
// compiler itself emits calls to. The host's <string.h> cannot be used for
// real-mode code, so DOS-only code that wants them by name includes this.
#pragma once
#include <stddef.h>

extern "C" {
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
}
