// The host's VESA card for tests: it answers the VESA BIOS calls as a test
// sets it up, keeps video memory behind the moving window, keeps the DAC
// behind its ports, and records what the display did.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct RecordingVideo {
    // Set up by a test (ResetRecordingVideo gives a card like the emulator's:
    // mode 101h, granularity 64 KiB, a window function, 640 x 480).
    uint16_t setModeAnswer;
    uint16_t modeInfoAnswer;
    uint8_t modeInfo[256];
    // Recorded: "mode 101", "info 101", "function <position>",
    // "service <position>" in order.
    std::vector<std::string> calls;
    uint32_t windowBase;         // bytes: position x granularity KiB
    std::vector<uint8_t> memory; // grows as it is written (0 where it was not)
    std::vector<uint8_t> written; // per byte of memory: 1 once written since the mode set
    std::vector<uint32_t> rowStarts;  // linear address of every block copy
    uint8_t dac[256][3];
    uint32_t dacIndexWrites;
    uint32_t rowWrites, byteWrites;
    uint32_t writesWhileRefreshOn;  // should stay 0: pictures are drawn blanked
};

RecordingVideo& HostRecordingVideo();
void ResetRecordingVideo();
// Sets the mode information block's granularity, window function,
// resolution.
void SetRecordingModeInfo(uint16_t granularity, uint32_t windowFunction, uint16_t width, uint16_t height);
// The byte at a linear video address (0 where nothing was written).
uint8_t RecordedPixel(uint32_t address);
bool RecordedWrite(uint32_t address);
// Rows 0..height-1 of the visible frame, `width` bytes each, at lineWidth.
std::vector<uint8_t> RecordedFrame(uint16_t width, uint16_t height, uint16_t lineWidth);
