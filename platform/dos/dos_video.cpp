// Video BIOS services through interrupt 10h.
#include "platform/video_bios.h"

#include "platform/dos/interrupt.h"

namespace {

void CallVideoBios(Registers& r) { CallInterrupt(0x10, r, r); }

}  // namespace

void SetVideoMode(uint8_t mode) {
    Registers r = RegistersFor(0x0000);
    r.al = mode;
    CallVideoBios(r);
}

uint8_t GetVideoMode() {
    Registers r = RegistersFor(0x0F00);
    CallVideoBios(r);
    return r.al;
}

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    Registers r = RegistersFor(0x0100);
    r.ch = startLine;
    r.cl = endLine;
    CallVideoBios(r);
}

void SetDacRegister(uint16_t colourRegister, uint8_t red, uint8_t green, uint8_t blue) {
    Registers r = RegistersFor(0x1010);
    r.bx = colourRegister;
    r.dh = red;
    r.ch = green;
    r.cl = blue;
    CallVideoBios(r);
}

void SetBorderColour(uint8_t colour) {
    Registers r = RegistersFor(0x1001);
    r.bh = colour;
    CallVideoBios(r);
}

void ScreenRefreshOff() {
    Registers r = RegistersFor(0x1201);
    r.bl = 0x36;
    CallVideoBios(r);
}

void ScreenRefreshOn() {
    Registers r = RegistersFor(0x1200);
    r.bl = 0x36;
    CallVideoBios(r);
}

void WriteCharacterAndAttribute(uint8_t character, uint8_t attribute) {
    Registers r = RegistersFor(0x0900);
    r.al = character;
    r.bl = attribute;  // BH = page 0
    r.cx = 1;
    CallVideoBios(r);
}
