// How deep the program's stack has ever gone: the unused part is filled
// with a pattern at start, and the first byte from the bottom that no longer
// holds it marks the deepest point reached since. DOS programs only
// (dos/stack_use.cpp): the installer's INSTSTK.EXE reports it.
#pragma once
#include <stdint.h>

// Fills the stack below the caller's frame (a margin left for this call).
void MarkUnusedStack();
// Bytes between the top of the stack and the deepest point reached.
uint16_t StackBytesUsed();
// The stack's whole size, as the linker script gives it.
uint16_t StackBytesTotal();
