// The text console: one window on the 80 x 25 screen with 1-based
// window-relative cursor positions, a current attribute, clearing, and
// writing at the cursor with wrap at the right edge and scrolling at the
// bottom. Portable; it draws through the cell primitives of screen.h.
#pragma once
#include <stdint.h>

// Window = whole screen, cursor where the screen's cursor is, attribute that
// of the cell under the cursor.
void ConsoleOpen();
// Screen coordinates, 1-based and inclusive. The cursor goes to the top left.
void ConsoleSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void ConsoleGotoXY(uint8_t column, uint8_t row);  // window-relative, 1-based
// After another program has written to the screen: the cursor is taken
// from the screen again (the BIOS cursor on DOS), kept inside the window.
void ConsoleSyncCursor();
uint8_t ConsoleWhereX();
uint8_t ConsoleWhereY();
void ConsoleSetAttribute(uint8_t attribute);
uint8_t ConsoleAttribute();
void ConsoleClear();  // blanks in the current attribute, cursor to the top left

// Writes one character at the cursor. Carriage return goes to column 1, line
// feed one line down (scrolling at the bottom), backspace one column left
// (not past the left edge), bell sounds nothing here; anything else is shown.
void ConsoleWriteChar(uint8_t character);
// Shows any code, control characters included, as its glyph and moves on
// like an ordinary character.
void ConsoleWriteGlyph(uint8_t character);
void ConsoleWrite(const char* text, uint16_t length);
void ConsoleWriteText(const char* zeroTerminated);
void ConsoleNewLine();  // carriage return and line feed

// One key. An extended key (function keys, cursor keys, the grey keys that
// the keyboard marks with E0h) comes as two calls: first 0, then its scan
// code. The second code stays pending for the next call, also when it is 0
// (the key 0000h that Ctrl+Break leaves).
uint8_t ConsoleReadKey();
// Drops a pending second code (the host's test reset does).
void ConsoleForgetPendingKey();
