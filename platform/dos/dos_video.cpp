// Video BIOS services through interrupt 10h.
#include "platform/video_bios.h"

#include "platform/dos/interrupt.h"

namespace {

void CallVideoBios(Registers& r) { CallInterrupt(0x10, r, r); }

Registers VideoRegisters(uint16_t ax) {
    Registers r;
    InitRegisters(r);
    r.eax = ax;
    return r;
}

}  // namespace

void SetVideoMode(uint8_t mode) {
    Registers r = VideoRegisters(mode);
    CallVideoBios(r);
}

uint8_t GetVideoMode() {
    Registers r = VideoRegisters(0x0F00);
    CallVideoBios(r);
    return static_cast<uint8_t>(r.eax);
}

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    Registers r = VideoRegisters(0x0100);
    r.ecx = static_cast<uint32_t>(startLine << 8 | endLine);
    CallVideoBios(r);
}

void SetDacRegister(uint16_t colourRegister, uint8_t red, uint8_t green, uint8_t blue) {
    Registers r = VideoRegisters(0x1010);
    r.ebx = colourRegister;
    r.edx = static_cast<uint32_t>(red) << 8;
    r.ecx = static_cast<uint32_t>(green << 8 | blue);
    CallVideoBios(r);
}

void SetBorderColour(uint8_t colour) {
    Registers r = VideoRegisters(0x1001);
    r.ebx = static_cast<uint32_t>(colour) << 8;
    CallVideoBios(r);
}

void ScreenRefreshOff() {
    Registers r = VideoRegisters(0x1201);
    r.ebx = 0x36;
    CallVideoBios(r);
}

void ScreenRefreshOn() {
    Registers r = VideoRegisters(0x1200);
    r.ebx = 0x36;
    CallVideoBios(r);
}

void WriteCharacterAndAttribute(uint8_t character, uint8_t attribute) {
    Registers r = VideoRegisters(static_cast<uint16_t>(0x0900 | character));
    r.ebx = attribute;  // BH = page 0
    r.ecx = 1;
    CallVideoBios(r);
}
