// The installer's screen: title bars at the top and bottom, the frame in
// colour 4 (made a dark blue-green), and the text window inside it; and the
// cursor shape the installer restores after each child program.
#pragma once

// Text mode 80 x 25, DAC register 4 and the border, both bars, the frame,
// then the window at columns 2 to 80, rows 3 to 24, white on colour 4. It
// never scrolls the screen, and it does not care which mode it finds (after
// a picture it is a VESA mode).
void DrawFramedScreen();

// 80 x 25 colour text again, as DOS's screen is: the mode set undoes the
// framed screen's palette and border; the console's window is the whole
// screen, cleared in the colours the mode starts with.
void RestoreTextScreen();

// Cursor scan lines 5 to 6.
void RestoreCursorShape();
