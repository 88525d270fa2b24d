/*
 * Measures stack depth: MarkUnusedStack fills the free part of the stack with a pattern, and
 * StackBytesUsed later scans up from the bottom to the first byte that differs, so its answer
 * means something only after the fill has run.
 */
#include "platform/stack_use.h"

// Offsets in the data segment, set by dos.ld.
extern "C" char StackBottom[], StackTop[];

namespace {

enum : uint8_t { StackPattern = 0xA5 };
enum : uint16_t { CallerMargin = 64 };

uint16_t Offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void MarkUnusedStack() {
    uint32_t stackPointer;
    asm volatile("movl %%esp, %0" : "=r"(stackPointer));
    // Live data lies at ESP and above, so the fill ends 64 bytes below it.
    uint16_t end = static_cast<uint16_t>(stackPointer - CallerMargin);
    for (uint16_t p = Offset(StackBottom); p < end; ++p) *reinterpret_cast<volatile uint8_t*>(p) = StackPattern;
}

uint16_t StackBytesUsed() {
    uint16_t p = Offset(StackBottom);
    while (p < Offset(StackTop) - 1 && *reinterpret_cast<volatile uint8_t*>(p) == StackPattern) ++p;
    return static_cast<uint16_t>(Offset(StackTop) - p);
}

uint16_t StackBytesTotal() { return static_cast<uint16_t>(Offset(StackTop) - Offset(StackBottom)); }
