// The swap media: where the program's memory goes while a child runs, in
// the order expanded memory, extended memory, a swap file. PrepareSwap
// measures the memory and reserves room; the writers put the stream there
// (the main block's saved paragraphs, then each other block's descriptor
// and paragraphs); the read-back routines in the resident area take it back.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "launcher/dos/swap_control.h"
#include "launcher/swap_file.h"

extern SwapControlBlock swapControl;

// TMP, TEMP, ".\", "\": the first that is a writable directory, qualified,
// with a final backslash.
bool FindSwapDirectory(CountedString& directory);

int8_t PrepareSwap(uint16_t options, char* swapFilePath);
// The stream length in paragraphs, as PrepareSwap measured it.
uint32_t SwapStreamParagraphs();

// Writes paragraphs at a paragraph position of the stream. 0 or 0x0502;
// a failure has released the medium.
uint16_t WriteStream(uint32_t position, FarPointer source, uint16_t paragraphs);
// After the last block: unmaps the EMS page or closes the swap file.
uint16_t FinishSwapOut();
// When the child does not get to run after a successful preparation.
void ReleaseMedium();
