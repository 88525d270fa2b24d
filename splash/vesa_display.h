// The VESA display: mode 101h (640 x 480, 256 colours) through the VESA
// BIOS, the 64 KiB window moved bank by bank, pixels and rows, and the DAC.
#pragma once
#include <stdint.h>

enum : uint16_t {
    VesaMode640x480x256 = 0x101,
    VesaSuccess = 0x004F,  // AX after a VESA function that is supported and succeeded
};

struct VesaDisplay {
    uint16_t lineWidth;      // bytes from one screen row to the next
    uint16_t granularity;    // KiB per window step
    uint16_t currentBank;    // 64 KiB bank last selected
    uint32_t windowFunction; // far entry point, segment in the high word; 0: none
    // Rows of the mode as the BIOS reports them (0 when it does not): rows
    // below are not drawn.
    uint16_t screenRows;
    // AX of the last set-mode call: 004Fh means the BIOS took the mode, so
    // the screen may have left text mode even when the mode is not usable.
    uint16_t setModeAnswer;
};

extern VesaDisplay vesa;

// Sets the mode and reads its facts. Usable only when the BIOS answers the
// mode information with 004Fh and a window granularity of 1 to 64 KiB.
bool SetVesaMode(uint16_t mode);
void SetBank(uint8_t bank);
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
bool PutRow(uint16_t x1, uint16_t y, uint16_t x2, const uint8_t* pixels);
void DrawRow(uint16_t y, const uint8_t* pixels, uint16_t width);
void LoadPalette(const uint8_t (*entries)[3], uint8_t first, uint16_t count);
void LoadPictureColours(const uint8_t (*table)[3], uint16_t count);

// Read-back for the test tool: `width` bytes of screen row y through the
// window, and the 256 DAC entries.
void ReadScreenRow(uint16_t y, uint8_t* pixels, uint16_t width);
void ReadPalette(uint8_t (*entries)[3]);
