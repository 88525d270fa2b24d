// The machine under the VESA display: the VESA BIOS calls, the video memory
// window at segment A000h and the VGA DAC's ports. On DOS these are the real
// BIOS, memory and ports (dos/dos_video_hardware.cpp); on the host a
// recording card that tests read back (host/doubles/recording_video.h).
#pragma once
#include <stdint.h>

// Function 4F02h (set mode, BX = mode) and 4F01h (mode information into a
// 256-byte block, CX = mode): AX as the BIOS left it.
uint16_t VesaSetModeCall(uint16_t mode);
uint16_t VesaModeInformationCall(uint16_t mode, uint8_t* block);
// Moves window A to `position` granularity units: through the BIOS's window
// function (far call, BH = 0, BL = 0, DX = position; the entry point as the
// mode information gives it, offset in the low word, segment in the high)
// or through function 4F05h of interrupt 10h.
void CallWindowFunction(uint32_t entry, uint16_t position);
void CallWindowService(uint16_t position);

// Bytes at `offset` in the window; offset + count stays inside it. A row goes
// as 16-bit words and one last byte when count is odd.
void WriteWindowRow(uint16_t offset, const uint8_t* pixels, uint16_t count);
void WriteWindowByte(uint16_t offset, uint8_t value);
void ReadWindow(uint16_t offset, uint8_t* destination, uint16_t count);

// Port 3C8h (write index), 3C7h (read index), 3C9h (the data: red, green,
// blue, 6 bits each, the index moving on after blue).
void WriteDacWriteIndex(uint8_t index);
void WriteDacReadIndex(uint8_t index);
void WriteDacData(uint8_t value);
uint8_t ReadDacData();
