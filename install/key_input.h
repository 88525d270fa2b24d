// The installer's key waits. Keys come through the BIOS (extended keyboard
// functions where the machine has them): an extended key is two codes, 0 and
// then its scan code, and the second code stays pending, so the wait after an
// extended key returns at once with that code.
#pragma once
#include <stdint.h>

enum : uint8_t {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyEscape = 27,
    // Second codes of extended keys.
    KeyHome = 71,
    KeyLeft = 75,
    KeyRight = 77,
    KeyEnd = 79,
    KeyInsert = 82,
};

// Waits for one key press and returns its (first or pending second) code.
uint8_t WaitForKey();

// What WaitForKey calls before it waits and after each key: where a program
// looks for a Ctrl-Break (the installer stops there). None unless set.
typedef void (*KeyWaitCheck)();
void SetKeyWaitCheck(KeyWaitCheck check);
