// The text screen as video memory cells, the BIOS cursor on page 0
// (interrupt 10h) and the BIOS keyboard (interrupt 16h).
#include "platform/screen.h"

#include "platform/dos/interrupt.h"

namespace {

enum : uint16_t {
    ColourTextSegment = 0xB800,
    MonochromeTextSegment = 0xB000,
    BiosDataSegment = 0x0040,
    BiosVideoMode = 0x49,
    BiosKeyboardFlags3 = 0x96,
};
enum : uint8_t { EnhancedKeyboardInstalled = 0x10 };
enum : uint8_t { MonochromeTextMode = 7 };

FarPointer cells = {0, ColourTextSegment};

uint16_t CellOffset(uint8_t column, uint8_t row) {
    return static_cast<uint16_t>((row * ScreenColumns + column) * 2);
}

}  // namespace

void ScreenOpen() {
    uint8_t mode = FarReadByte(MakeFarPointer(BiosDataSegment, 0), BiosVideoMode);
    cells = MakeFarPointer(mode == MonochromeTextMode ? MonochromeTextSegment : ColourTextSegment, 0);
}

void ScreenPutCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
    FarWriteWord(cells, CellOffset(column, row), static_cast<uint16_t>(character | (attribute << 8)));
}

uint16_t ScreenGetCell(uint8_t column, uint8_t row) { return FarReadWord(cells, CellOffset(column, row)); }

void ScreenScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute) {
    Registers r = RegistersFor(0x0601);  // scroll up by one line
    r.bh = attribute;
    r.ch = top;
    r.cl = left;
    r.dh = bottom;
    r.dl = right;
    CallInterrupt(0x10, r, r);
}

void ScreenSetCursor(uint8_t column, uint8_t row) {
    Registers r = RegistersFor(0x0200);  // BH = page 0
    r.dh = row;
    r.dl = column;
    CallInterrupt(0x10, r, r);
}

void ScreenGetCursor(uint8_t& column, uint8_t& row) {
    Registers r = RegistersFor(0x0300);
    CallInterrupt(0x10, r, r);
    column = r.dl;
    row = r.dh;
}

void ScreenEcho(uint8_t) {}

// The extended functions (10h, 11h) deliver F11, F12 and the grey keys with
// their E0h mark; the standard ones (00h, 01h) drop or fold them. A BIOS
// without the extended functions says so in its keyboard flags.
uint16_t KeyboardFunction(uint16_t standard) {
    bool enhanced = (FarReadByte(MakeFarPointer(BiosDataSegment, 0), BiosKeyboardFlags3) & EnhancedKeyboardInstalled) != 0;
    return enhanced ? static_cast<uint16_t>(standard | 0x1000) : standard;
}

uint16_t ReadKeyboard() {
    Registers r = RegistersFor(KeyboardFunction(0x0000));
    CallInterrupt(0x16, r, r);
    return r.ax;
}

bool KeyboardHasKey() {
    Registers r = RegistersFor(KeyboardFunction(0x0100));
    CallInterrupt(0x16, r, r);
    return (r.flags & FlagZero) == 0;  // ZF clear: a key is waiting
}
