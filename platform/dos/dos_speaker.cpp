// The speaker through the programmable interval timer's channel 2 (ports 42h
// and 43h) and the speaker gate in port 61h; the delay through the BIOS wait
// service (interrupt 15h, function 86h), or the BIOS tick count where a BIOS
// has no such service.
#include "platform/speaker.h"

#include "platform/dos/interrupt.h"
#include "platform/dos/ports.h"

namespace {

enum : uint16_t {
    TimerChannel2 = 0x42,
    TimerControl = 0x43,
    SpeakerGate = 0x61,
    BiosDataSegment = 0x0040,
    BiosTickCount = 0x6C,
};
enum : uint8_t {
    Channel2SquareWave = 0xB6,  // channel 2, low then high byte, mode 3
    GateAndData = 0x03,
};
const uint32_t TimerHertz = 1193182;

// One tick of the BIOS clock is about 54.9 ms.
void WaitForTicks(uint32_t ticks) {
    FarPointer bios = MakeFarPointer(BiosDataSegment, 0);
    uint16_t start = FarReadWord(bios, BiosTickCount);
    while (static_cast<uint16_t>(FarReadWord(bios, BiosTickCount) - start) < ticks) {
    }
}

}  // namespace

void SpeakerOn(uint16_t hertz) {
    uint32_t divisor = TimerHertz / (hertz < 19 ? 19 : hertz);
    PortWrite8(TimerControl, Channel2SquareWave);
    PortWrite8(TimerChannel2, static_cast<uint8_t>(divisor));
    PortWrite8(TimerChannel2, static_cast<uint8_t>(divisor >> 8));
    PortWrite8(SpeakerGate, PortRead8(SpeakerGate) | GateAndData);
}

void SpeakerOff() { PortWrite8(SpeakerGate, PortRead8(SpeakerGate) & ~GateAndData); }

void DelayMilliseconds(uint16_t milliseconds) {
    if (milliseconds == 0) return;
    uint32_t microseconds = static_cast<uint32_t>(milliseconds) * 1000;
    Registers r = RegistersFor(0x8600);
    r.cx = static_cast<uint16_t>(microseconds >> 16);
    r.dx = static_cast<uint16_t>(microseconds);
    CallInterrupt(0x15, r, r);
    if (r.flags & FlagCarry) WaitForTicks((static_cast<uint32_t>(milliseconds) + 54) / 55);
}
