// The 80 x 25 text screen as cells, its cursor, and the BIOS keyboard. These
// are the primitives the console's window logic is built on. Columns and rows
// are 0-based here.
#pragma once
#include <stdint.h>

enum : uint8_t { ScreenColumns = 80, ScreenRows = 25 };

void ScreenOpen();  // makes the screen and keyboard ready
void ScreenPutCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute);
uint16_t ScreenGetCell(uint8_t column, uint8_t row);  // character | attribute << 8
// Moves the rows top+1..bottom of the rectangle up by one and fills row
// bottom with blanks in the attribute.
void ScreenScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute);
void ScreenSetCursor(uint8_t column, uint8_t row);
void ScreenGetCursor(uint8_t& column, uint8_t& row);
// Every character the console writes is also passed here. On DOS the screen
// is what the user sees and this does nothing; on the host it goes to the
// terminal, since nobody looks at the cell array there.
void ScreenEcho(uint8_t character);

// BIOS keyboard (interrupt 16h, its extended functions 10h and 11h where the
// BIOS has them): waits for a key; low byte the character, high byte the scan
// code (character 0 or E0h for extended keys).
uint16_t ReadKeyboard();
bool KeyboardHasKey();
