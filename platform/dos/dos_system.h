// What DOS tells about itself and about this program: the version, the
// program segment prefix, the size start-up left the program's block at,
// and the interrupt vectors (functions 30h, 35h, 25h).
#pragma once
#include <stdint.h>

#include "platform/far_memory.h"

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};

DosVersion GetDosVersion();

// The PSP segment DOS entered the program with; its memory control block is
// the paragraph below it.
uint16_t GetProgramSegment();
// Paragraphs start-up shrank the program's block to: PSP, code, data, bss
// and stack.
uint16_t GetProgramParagraphs();

FarPointer GetInterruptVector(uint8_t number);
void SetInterruptVector(uint8_t number, FarPointer handler);
