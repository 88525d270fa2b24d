// Mode 101h through the VESA BIOS: the window moves in granularity steps, a
// row inside one 64 KiB bank is one block copy, a row across a bank
// boundary goes pixel by pixel.
#include "splash/vesa_display.h"

#include "platform/video_hardware.h"

VesaDisplay vesa;

namespace {

enum : uint16_t {
    ModeInfoSize = 256,
    GranularityField = 0x04,
    WindowFunctionField = 0x0C,
    XResolutionField = 0x12,
    YResolutionField = 0x14,
    BankKiB = 64,
    LastBank = 255,  // banks are numbered in 8 bits
};

uint16_t Word(const uint8_t* block, uint16_t at) { return static_cast<uint16_t>(block[at] | block[at + 1] << 8); }

uint32_t Address(uint16_t x, uint16_t y) { return static_cast<uint32_t>(y) * vesa.lineWidth + x; }
uint32_t BankOf(uint32_t address) { return address >> 16; }

uint8_t paletteBuffer[256][3];

}  // namespace

bool SetVesaMode(uint16_t mode) {
    // Bit 15 of the mode is clear: the BIOS clears video memory to colour 0.
    vesa.setModeAnswer = VesaSetModeCall(mode);
    uint8_t block[ModeInfoSize];
    for (uint16_t i = 0; i < ModeInfoSize; ++i) block[i] = 0;
    uint16_t answer = VesaModeInformationCall(mode, block);
    vesa.granularity = Word(block, GranularityField);
    vesa.windowFunction = static_cast<uint32_t>(Word(block, WindowFunctionField + 2)) << 16 |
                          Word(block, WindowFunctionField);
    vesa.lineWidth = Word(block, XResolutionField);
    vesa.screenRows = Word(block, YResolutionField);
    // A BIOS without VESA leaves AX alone; one that answers 0000h with an
    // empty block must not lead to a division by zero.
    return answer == VesaSuccess && vesa.granularity >= 1 && vesa.granularity <= BankKiB;
}

void SetBank(uint8_t bank) {
    uint16_t position = static_cast<uint16_t>(static_cast<uint32_t>(bank) * BankKiB / vesa.granularity);
    // Some BIOSes give no window function: the window service does the same.
    if (vesa.windowFunction != 0)
        CallWindowFunction(vesa.windowFunction, position);
    else
        CallWindowService(position);
    vesa.currentBank = bank;
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
    uint32_t address = Address(x, y);
    if (BankOf(address) > LastBank) return;
    if (BankOf(address) != vesa.currentBank) SetBank(static_cast<uint8_t>(BankOf(address)));
    WriteWindowByte(static_cast<uint16_t>(address), colour);
}

bool PutRow(uint16_t x1, uint16_t y, uint16_t x2, const uint8_t* pixels) {
    uint32_t start = Address(x1, y);
    uint16_t count = static_cast<uint16_t>(x2 - x1 + 1);
    uint32_t end = start + count;
    if (BankOf(start) > LastBank) return false;
    if (BankOf(start) != vesa.currentBank) SetBank(static_cast<uint8_t>(BankOf(start)));
    // A row whose last byte is the last byte of a bank does not fit either.
    if (BankOf(end) != BankOf(start)) return false;
    WriteWindowRow(static_cast<uint16_t>(start), pixels, count);
    return true;
}

void DrawRow(uint16_t y, const uint8_t* pixels, uint16_t width) {
    // Rows below the screen would land in memory the card may not have, or
    // with the 8-bit bank number wrapped, on top of the picture.
    if (width == 0 || (vesa.screenRows != 0 && y >= vesa.screenRows)) return;
    if (PutRow(0, y, static_cast<uint16_t>(width - 1), pixels)) return;
    for (uint16_t i = 0; i < width; ++i) PutPixel(i, y, pixels[i]);
}

void LoadPalette(const uint8_t (*entries)[3], uint8_t first, uint16_t count) {
    for (uint16_t k = 0; k < count && k < 256; ++k) {
        WriteDacWriteIndex(static_cast<uint8_t>(first + k));
        WriteDacData(entries[k][0]);
        WriteDacData(entries[k][1]);
        WriteDacData(entries[k][2]);
    }
}

void LoadPictureColours(const uint8_t (*table)[3], uint16_t count) {
    if (count > 256) count = 256;
    for (uint16_t k = 0; k < count; ++k)
        for (uint8_t c = 0; c < 3; ++c) paletteBuffer[k][c] = static_cast<uint8_t>(table[k][c] >> 2);
    LoadPalette(paletteBuffer, 0, count);
}

void ReadScreenRow(uint16_t y, uint8_t* pixels, uint16_t width) {
    uint32_t address = Address(0, y);
    uint16_t done = 0;
    while (done < width) {
        if (BankOf(address) != vesa.currentBank) SetBank(static_cast<uint8_t>(BankOf(address)));
        uint16_t offset = static_cast<uint16_t>(address);
        uint32_t roomInBank = 0x10000u - offset;
        uint32_t wanted = static_cast<uint32_t>(width - done);
        uint16_t part = static_cast<uint16_t>(wanted < roomInBank ? wanted : roomInBank);
        ReadWindow(offset, pixels + done, part);
        done = static_cast<uint16_t>(done + part);
        address += part;
    }
}

void ReadPalette(uint8_t (*entries)[3]) {
    WriteDacReadIndex(0);
    for (uint16_t k = 0; k < 256; ++k)
        for (uint8_t c = 0; c < 3; ++c) entries[k][c] = ReadDacData();
}
