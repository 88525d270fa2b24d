// The few library functions the compiler calls on its own (structure copies,
// array initialisation), also declared for DOS-only code in runtime.h; no
// other C library exists on DOS. String instructions with 16-bit addressing,
// ES = DS, direction flag clear (start-up clears it, and the one routine that
// sets it clears it again).
#include "platform/dos/runtime.h"

#include <stdint.h>

namespace {

uint32_t Offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    uint32_t d = Offset(destination), s = Offset(source), c = count;
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(c) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    uint32_t d = Offset(destination), s = Offset(source), c = count;
    if (d <= s || d >= s + c) {
        asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(c) : : "memory");
    } else if (c != 0) {
        // Overlap with the destination above the source: copy from the top.
        d += c - 1;
        s += c - 1;
        asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(c) : : "memory");
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    uint32_t d = Offset(destination), c = count;
    asm volatile("rep stosb" : "+D"(d), "+c"(c) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // extern "C"
