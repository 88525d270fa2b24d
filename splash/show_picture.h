// One splash picture: a GIF file shown full screen in VESA mode 101h, drawn
// while the display is blanked and ended by a short click.
#pragma once
#include "common/counted_string.h"

// Returns with mode 101h set and the picture visible. Ends the program with
// exit code 1 when the file cannot be opened (nothing written, the screen
// unchanged) or when the mode is not usable (two lines on the text screen).
void ShowPicture(const CountedString& fileName);
