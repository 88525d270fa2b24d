// The real card: VESA BIOS functions through interrupt 10h, the window
// function by a far call, video memory at segment A000h, the DAC's ports.
#include "platform/video_hardware.h"

#include "platform/dos/interrupt.h"
#include "platform/dos/ports.h"
#include "platform/far_memory.h"

namespace {

enum : uint16_t {
    VideoWindowSegment = 0xA000,
    DacReadIndexPort = 0x3C7,
    DacWriteIndexPort = 0x3C8,
    DacDataPort = 0x3C9,
};

FarPointer Window() { return MakeFarPointer(VideoWindowSegment, 0); }

}  // namespace

uint16_t VesaSetModeCall(uint16_t mode) {
    Registers r = RegistersFor(0x4F02);
    r.bx = mode;
    CallInterrupt(0x10, r, r);
    return r.ax;
}

uint16_t VesaModeInformationCall(uint16_t mode, uint8_t* block) {
    Registers r = RegistersFor(0x4F01);
    r.cx = mode;
    r.di = NearOffset(block);  // ES:DI, ES = our data segment
    CallInterrupt(0x10, r, r);
    return r.ax;
}

void CallWindowFunction(uint32_t entry, uint16_t position) {
    Registers r = RegistersFor(0x4F05);  // some window functions look at AX too
    r.bx = 0;                            // BH = 0 set, BL = 0 window A
    r.dx = position;
    CallFarProcedure(MakeFarPointer(static_cast<uint16_t>(entry >> 16), static_cast<uint16_t>(entry)), r, r);
}

void CallWindowService(uint16_t position) {
    Registers r = RegistersFor(0x4F05);
    r.bx = 0;
    r.dx = position;
    CallInterrupt(0x10, r, r);
}

void WriteWindowRow(uint16_t offset, const uint8_t* pixels, uint16_t count) {
    FarCopyOutWords(Window(), offset, pixels, count);
}

void WriteWindowByte(uint16_t offset, uint8_t value) { FarWriteByte(Window(), offset, value); }

void ReadWindow(uint16_t offset, uint8_t* destination, uint16_t count) {
    FarCopyIn(destination, Window(), offset, count);
}

void WriteDacWriteIndex(uint8_t index) { PortWrite8(DacWriteIndexPort, index); }
void WriteDacReadIndex(uint8_t index) { PortWrite8(DacReadIndexPort, index); }
void WriteDacData(uint8_t value) { PortWrite8(DacDataPort, value); }
uint8_t ReadDacData() { return PortRead8(DacDataPort); }
