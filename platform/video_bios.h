// The video BIOS (interrupt 10h) beyond the text cells: the display mode,
// the cursor shape, one DAC colour register, the border colour, the video
// refresh switch, and writing one character with its attribute at the cursor
// without moving it (the one BIOS writer that never scrolls).
#pragma once
#include <stdint.h>

enum : uint8_t { ColourTextMode80x25 = 0x03 };

// Function 00h: sets the mode, which clears the screen and resets the
// palette, the DAC and the border.
void SetVideoMode(uint8_t mode);
// Function 0Fh: the current mode number (the VESA modes read back as the
// BIOS reports them).
uint8_t GetVideoMode();
// Function 01h: the cursor's first and last scan line.
void SetCursorShape(uint8_t startLine, uint8_t endLine);
// Function 1010h: one DAC register, 6-bit intensities (0 to 63).
void SetDacRegister(uint16_t colourRegister, uint8_t red, uint8_t green, uint8_t blue);
// Function 1001h: the overscan (border) register.
void SetBorderColour(uint8_t colour);
// Function 12h, BL = 36h: AL = 1 switches the refresh off (the display goes
// blank, video memory stays writable), AL = 0 switches it on again.
void ScreenRefreshOff();
void ScreenRefreshOn();
// Function 09h on page 0, repeat count 1: the character and attribute go
// into the cell under the cursor; the cursor stays where it is.
void WriteCharacterAndAttribute(uint8_t character, uint8_t attribute);
