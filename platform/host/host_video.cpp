// The host's video BIOS: it keeps the state a test reads back (mode,
// cursor shape, DAC registers, border, refresh) and writes characters into
// the host's cell screen.
#include <string.h>

#include "platform/host/host_state.h"
#include "platform/screen.h"
#include "platform/video_bios.h"

HostVideoState hostVideo;

void SetVideoMode(uint8_t mode) {
    hostVideo.mode = mode;
    ++hostVideo.modeSets;
    memset(hostVideo.dac, 0, sizeof hostVideo.dac);
    hostVideo.border = 0;
    for (uint8_t row = 0; row < ScreenRows; ++row)
        for (uint8_t column = 0; column < ScreenColumns; ++column) ScreenPutCell(column, row, ' ', 0x07);
    ScreenSetCursor(0, 0);
}

uint8_t GetVideoMode() { return hostVideo.mode; }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    hostVideo.cursorStart = startLine;
    hostVideo.cursorEnd = endLine;
}

void SetDacRegister(uint16_t colourRegister, uint8_t red, uint8_t green, uint8_t blue) {
    if (colourRegister > 255) return;
    hostVideo.dac[colourRegister][0] = red & 63;
    hostVideo.dac[colourRegister][1] = green & 63;
    hostVideo.dac[colourRegister][2] = blue & 63;
}

void SetBorderColour(uint8_t colour) { hostVideo.border = colour; }
void ScreenRefreshOff() { hostVideo.refreshOn = false; }
void ScreenRefreshOn() { hostVideo.refreshOn = true; }

void WriteCharacterAndAttribute(uint8_t character, uint8_t attribute) {
    uint8_t column, row;
    ScreenGetCursor(column, row);
    ScreenPutCell(column, row, character, attribute);
}
