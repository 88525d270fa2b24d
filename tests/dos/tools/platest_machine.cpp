// The interrupt call and the far call themselves, interrupt vectors, the DOS
// version, port I/O, the video BIOS services, the delay and the BIOS
// keyboard.
#include "platform/dos/dos_system.h"
#include "platform/dos/interrupt.h"
#include "platform/dos/ports.h"
#include "platform/dos/runtime.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "tests/dos/tools/platest.h"
#include "tests/dos/tools/verdicts.h"

namespace {

enum : uint8_t { SpareVector = 0x66 };  // one of the vectors left to programs
enum : uint16_t {
    DacReadIndex = 0x3C7,
    DacWriteIndex = 0x3C8,
    DacData = 0x3C9,
    CrtIndex = 0x3D4,
    CrtCursorLow = 0x0F,
    SequencerIndex = 0x3C4,
    SequencerClocking = 0x01,
    BiosDataSegment = 0x0040,
    BiosTickCount = 0x6C,
};

volatile uint16_t sentinel = 0xC0DE;

void CheckCallInterrupt() {
    // 35h answers in ES:BX; the caller's DS and ES must come back as they were
    // (a global read goes through DS, memset's string store through ES).
    Registers in, out;
    InitRegisters(in);
    in.eax = 0x3500 | SpareVector;
    in.ebp = 0x12345678;
    CallInterrupt(0x21, in, out);
    uint8_t stored[8];
    memset(stored, 0x5C, sizeof stored);
    ExpectEqual("int-keeps-ds", sentinel, 0xC0DE);
    ExpectEqual("int-keeps-es", stored[7], 0x5C);
    ExpectEqual("int-passes-ebp", out.ebp, 0x12345678);
    // Carry set by the service reads as an error; carry clear as success.
    InitRegisters(in);
    in.eax = 0x3B00;  // change directory
    static const char Missing[] = "NODIR";
    in.edx = NearOffset(Missing);
    CallInterrupt(0x21, in, out);
    ExpectTrue("int-carry-set", (out.flags & FlagCarry) != 0 && out.ax == 3);
    InitRegisters(in);
    in.eax = 0x1900;
    CallInterrupt(0x21, in, out);
    ExpectTrue("int-carry-clear", (out.flags & FlagCarry) == 0);
}

void CheckVectorsAndVersion() {
    FarPointer saved = GetInterruptVector(SpareVector);
    SetInterruptVector(SpareVector, MakeFarPointer(0x1234, 0x5678));
    FarPointer got = GetInterruptVector(SpareVector);
    ExpectTrue("vector-set-get", got.segment == 0x1234 && got.offset == 0x5678);
    // The vector table itself, at 0000:0000, four bytes a vector.
    ExpectEqual("vector-in-table", FarReadWord(MakeFarPointer(0, 0), SpareVector * 4 + 2), 0x1234);
    SetInterruptVector(SpareVector, saved);
    got = GetInterruptVector(SpareVector);
    ExpectTrue("vector-restored", got.segment == saved.segment && got.offset == saved.offset);

    DosVersion version = GetDosVersion();
    Info("dos-version-major", version.major);
    Info("dos-version-minor", version.minor);
}

void CheckPorts() {
    // A DAC register written through 3C8h/3C9h reads back through 3C7h/3C9h.
    static const uint8_t Colour[3] = {10, 20, 30};
    PortWrite8(DacReadIndex, 200);
    uint8_t saved[3];
    for (uint8_t& c : saved) c = PortRead8(DacData);
    PortWrite8(DacWriteIndex, 200);
    for (uint8_t c : Colour) PortWrite8(DacData, c);
    PortWrite8(DacReadIndex, 200);
    uint8_t back[3];
    for (uint8_t& c : back) c = PortRead8(DacData);
    ExpectTrue("port-dac-round-trip", back[0] == 10 && back[1] == 20 && back[2] == 30);
    PortWrite8(DacWriteIndex, 200);
    for (uint8_t c : saved) PortWrite8(DacData, c);

    // A word to the CRT controller's index port sets index and data at once;
    // a word read gives the index (low) and the register (high).
    PortWrite8(CrtIndex, CrtCursorLow);
    uint8_t cursorLow = PortRead8(CrtIndex + 1);
    PortWrite16(CrtIndex, static_cast<uint16_t>(0x4B << 8 | CrtCursorLow));
    ExpectEqual("port-word-round-trip", PortRead16(CrtIndex), 0x4B << 8 | CrtCursorLow);
    PortWrite16(CrtIndex, static_cast<uint16_t>(cursorLow << 8 | CrtCursorLow));
}

void CheckFarCall() {
    // The XMS driver's entry point (multiplex 4310h) answers function 00h
    // with its version in AX and returns with RETF.
    Registers r;
    InitRegisters(r);
    r.eax = 0x4300;
    CallInterrupt(0x2F, r, r);
    if (r.al != 0x80) {
        Info("far-call", 0);  // no XMS driver to call
        return;
    }
    InitRegisters(r);
    r.eax = 0x4310;
    CallInterrupt(0x2F, r, r);
    FarPointer entry = MakeFarPointer(r.es, r.bx);
    Registers in, out;
    InitRegisters(in);
    in.ebp = 0x0BADF00D;
    CallFarProcedure(entry, in, out);
    ExpectTrue("far-call-version", out.ax >= 0x0200);
    ExpectEqual("far-call-keeps-ds", sentinel, 0xC0DE);
    ExpectEqual("far-call-passes-ebp", out.ebp, 0x0BADF00D);
}

void CheckVideoBios() {
    // The DAC register set through the BIOS reads back through the ports.
    uint8_t saved[3];
    PortWrite8(DacReadIndex, 201);
    for (uint8_t& c : saved) c = PortRead8(DacData);
    SetDacRegister(201, 1, 22, 43);
    PortWrite8(DacReadIndex, 201);
    uint8_t back[3];
    for (uint8_t& c : back) c = PortRead8(DacData);
    ExpectTrue("video-dac-register", back[0] == 1 && back[1] == 22 && back[2] == 43);
    SetDacRegister(201, saved[0], saved[1], saved[2]);

    // Border colour: BIOS function 1008h reads the overscan register back.
    SetBorderColour(4);
    Registers r;
    InitRegisters(r);
    r.eax = 0x1008;
    CallInterrupt(0x10, r, r);
    ExpectEqual("video-border", r.bh, 4);
    SetBorderColour(0);

    // Cursor shape: function 03h gives it back in CX.
    SetCursorShape(5, 6);
    InitRegisters(r);
    r.eax = 0x0300;
    CallInterrupt(0x10, r, r);
    ExpectEqual("video-cursor-shape", r.cx, 0x0506);
    SetCursorShape(6, 7);

    // Refresh off sets the sequencer's screen-off bit (bit 5 of register 1).
    ScreenRefreshOff();
    PortWrite8(SequencerIndex, SequencerClocking);
    uint8_t clockingOff = PortRead8(SequencerIndex + 1);
    ScreenRefreshOn();
    PortWrite8(SequencerIndex, SequencerClocking);
    uint8_t clockingOn = PortRead8(SequencerIndex + 1);
    ExpectTrue("video-refresh-off", (clockingOff & 0x20) != 0);
    ExpectTrue("video-refresh-on", (clockingOn & 0x20) == 0);
    Info("video-mode", GetVideoMode());
}

void CheckDelay() {
    // 120 ms cover at least two ticks of the BIOS clock's 54.9 ms.
    FarPointer bios = MakeFarPointer(BiosDataSegment, 0);
    uint16_t start = FarReadWord(bios, BiosTickCount);
    DelayMilliseconds(120);
    uint16_t ticks = static_cast<uint16_t>(FarReadWord(bios, BiosTickCount) - start);
    ExpectTrue("delay-waits", ticks >= 2 && ticks <= 4);
    SpeakerOn(200);
    SpeakerOff();
    ExpectEqual("speaker-gate-off", PortRead8(0x61) & 0x03, 0);
}

void StuffKey(uint16_t key) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x0500;  // store a keystroke in the BIOS buffer
    r.ecx = key;
    CallInterrupt(0x16, r, r);
}

void CheckKeyboard() {
    while (KeyboardHasKey()) ReadKeyboard();
    ExpectTrue("keyboard-empty", !KeyboardHasKey());
    StuffKey(0x1E61);  // a
    StuffKey(0x3B00);  // F1, an extended key
    ExpectTrue("keyboard-has-key", KeyboardHasKey());
    ExpectEqual("keyboard-read", ReadKeyboard(), 0x1E61);
    ExpectEqual("keyboard-read-extended", ReadKeyboard(), 0x3B00);
    ExpectTrue("keyboard-drained", !KeyboardHasKey());
}

}  // namespace

void CheckMachine() {
    CheckCallInterrupt();
    CheckVectorsAndVersion();
    CheckPorts();
    CheckFarCall();
    CheckVideoBios();
    CheckDelay();
    CheckKeyboard();
}
