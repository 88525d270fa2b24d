// The host's video BIOS: it keeps the state a test reads back (mode,
// cursor shape, DAC registers, border, refresh) and writes characters into
// the host's cell screen.
#include <string.h>

#include "platform/host/doubles/host_test_hooks.h"
#include "platform/screen.h"
#include "platform/video_bios.h"

namespace {

HostVideoState video;
struct InitialVideo {
    InitialVideo() { HostResetVideo(); }
} initialVideo;

}  // namespace

void HostResetVideo() {
    memset(&video, 0, sizeof video);
    video.mode = ColourTextMode80x25;
    video.cursorStart = 6;
    video.cursorEnd = 7;
    video.refreshOn = true;
}

const HostVideoState& HostVideo() { return video; }

void SetVideoMode(uint8_t mode) {
    video.mode = mode;
    ++video.modeSets;
    memset(video.dac, 0, sizeof video.dac);
    video.border = 0;
    for (uint8_t row = 0; row < ScreenRows; ++row)
        for (uint8_t column = 0; column < ScreenColumns; ++column) ScreenPutCell(column, row, ' ', 0x07);
    ScreenSetCursor(0, 0);
}

uint8_t GetVideoMode() { return video.mode; }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    video.cursorStart = startLine;
    video.cursorEnd = endLine;
}

void SetDacRegister(uint16_t colourRegister, uint8_t red, uint8_t green, uint8_t blue) {
    if (colourRegister > 255) return;
    video.dac[colourRegister][0] = red & 63;
    video.dac[colourRegister][1] = green & 63;
    video.dac[colourRegister][2] = blue & 63;
}

void SetBorderColour(uint8_t colour) { video.border = colour; }
void ScreenRefreshOff() { video.refreshOn = false; }
void ScreenRefreshOn() { video.refreshOn = true; }

void WriteCharacterAndAttribute(uint8_t character, uint8_t attribute) {
    uint8_t column, row;
    ScreenGetCursor(column, row);
    ScreenPutCell(column, row, character, attribute);
}
