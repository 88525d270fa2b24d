/*
 * Stands in for a VESA card by keeping one global record of settings, video memory and DAC. Window
 * moves turn a position into a linear base address, and reads and writes through the window add
 * their 16-bit offset to it. Tests then look at the linear memory directly, wherever the window
 * stands. Writes go through one helper that grows memory and marks the bytes touched, while reads
 * change nothing. A reset puts back every setting and counter, so tests that share the record do
 * not see each other's traces.
 */
#include "platform/host/doubles/recording_video.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "platform/host/doubles/host_test_hooks.h"
#include "platform/video_hardware.h"

namespace {

RecordingVideo card;
// Reading and writing keep separate positions, so a palette read between two writes does not move
// the write position.
uint8_t dacWriteIndex, dacReadIndex, dacWriteComponent, dacReadComponent;

// Its constructor gives the card usable settings before main() runs. It has to stay below `card`,
// since objects in one source file are constructed in order and the reset needs the vectors to
// exist.
struct InitialCard {
    InitialCard() { ResetRecordingVideo(); }
} initialCard;

// Upper-case hexadecimal digits without leading zeros ("101", "0").
std::string Hex(uint16_t value) {
    std::string text;
    // Starts at the top digit and stops skipping at shift 0, so zero still gives one digit. 0x0101
    // skips the digit at shift 12 and yields "101".
    int shift = 12;
    while (shift > 0 && (value >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(value >> shift) & 0xF];
    return text;
}

void MoveWindow(uint16_t position) {
    // Read from the block at each move, so a granularity changed by a test counts from the next
    // move on. With 64, position 3 gives 3 * 64 * 1024 = 196608.
    uint16_t granularity = static_cast<uint16_t>(card.modeInfo[4] | card.modeInfo[5] << 8);
    card.windowBase = static_cast<uint32_t>(position) * granularity * 1024;
}

// Video memory from the window's offset on, `count` bytes of it there and
// marked as written. The memory grows at least twofold, so that a picture
// of many short rows does not grow it row by row.
uint8_t* WindowBytes(uint16_t offset, uint16_t count) {
    // The returned pointer holds only until memory next grows, because a resize may move the
    // bytes.
    uint32_t address = card.windowBase + offset;
    if (card.memory.size() < address + count) {
        // Both vectors get the same size. The size can therefore exceed what was written, and only
        // `written` tells a stored 0 from an untouched byte.
        size_t size = std::max<size_t>(address + count, 2 * card.memory.size());
        card.memory.resize(size, 0);
        card.written.resize(size, 0);
    }
    memset(&card.written[address], 1, count);
    return &card.memory[address];
}

// Counts calls, not bytes: a whole row drawn with refresh on adds one.
void CountWrite() {
    if (HostVideo().refreshOn) ++card.writesWhileRefreshOn;
}

}  // namespace

RecordingVideo& HostRecordingVideo() { return card; }

void ResetRecordingVideo() {
    card.setModeAnswer = 0x004F;
    card.modeInfoAnswer = 0x004F;
    memset(card.modeInfo, 0, sizeof card.modeInfo);
    // Must follow the memset, as it fills only some fields of the block. The function address just
    // has to be there: CallWindowFunction ignores it.
    SetRecordingModeInfo(64, 0xC0001234u, 640, 480);
    card.calls.clear();
    card.windowBase = 0;
    card.memory.clear();
    card.written.clear();
    card.rowStarts.clear();
    card.writesWhileRefreshOn = 0;
    memset(card.dac, 0, sizeof card.dac);
    card.dacIndexWrites = 0;
    card.rowWrites = card.byteWrites = 0;
    dacWriteIndex = dacReadIndex = dacWriteComponent = dacReadComponent = 0;
}

void SetRecordingModeInfo(uint16_t granularity, uint32_t windowFunction, uint16_t width, uint16_t height) {
    // Stores the low byte first, as the block is laid out. 0xC0001234 thus becomes the offset
    // 0x1234 at 0x0C and the segment 0xC000 at 0x0E.
    auto put = [](uint16_t at, uint16_t value) {
        card.modeInfo[at] = static_cast<uint8_t>(value);
        card.modeInfo[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put(0x04, granularity);
    put(0x0C, static_cast<uint16_t>(windowFunction));
    put(0x0E, static_cast<uint16_t>(windowFunction >> 16));
    put(0x12, width);
    put(0x14, height);
}

uint8_t RecordedPixel(uint32_t address) { return address < card.memory.size() ? card.memory[address] : 0; }
bool RecordedWrite(uint32_t address) { return address < card.written.size() && card.written[address] != 0; }

std::vector<uint8_t> RecordedFrame(uint16_t width, uint16_t height, uint16_t lineWidth) {
    std::vector<uint8_t> frame;
    frame.reserve(static_cast<size_t>(width) * height);
    // The 32-bit counters keep y * lineWidth from being cut to 16 bits. With a lineWidth of 1024,
    // pixel 5 of row 2 comes from address 2053.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) frame.push_back(RecordedPixel(y * lineWidth + x));
    return frame;
}

// ---- the seam ----------------------------------------------------------

uint16_t VesaSetModeCall(uint16_t mode) {
    card.calls.push_back("mode " + Hex(mode));
    // A refused mode leaves picture and window as they were. The call list, row starts, DAC and
    // counters outlast a successful mode set too.
    if (card.setModeAnswer == 0x004F) {
        card.memory.clear();  // the BIOS clears video memory
        card.written.clear();
        card.windowBase = 0;
    }
    return card.setModeAnswer;
}

uint16_t VesaModeInformationCall(uint16_t mode, uint8_t* block) {
    card.calls.push_back("info " + Hex(mode));
    if (card.modeInfoAnswer == 0x004F) memcpy(block, card.modeInfo, sizeof card.modeInfo);
    return card.modeInfoAnswer;
}

void CallWindowFunction(uint32_t entry, uint16_t position) {
    (void)entry;
    // Differs from the service call only in this text, which is how a test tells the two ways of
    // moving the window apart.
    card.calls.push_back("function " + std::to_string(position));
    MoveWindow(position);
}

void CallWindowService(uint16_t position) {
    card.calls.push_back("service " + std::to_string(position));
    MoveWindow(position);
}

void WriteWindowRow(uint16_t offset, const uint8_t* pixels, uint16_t count) {
    ++card.rowWrites;
    CountWrite();
    // Noted as a linear address, so rows drawn through different window positions can be compared
    // directly.
    card.rowStarts.push_back(card.windowBase + offset);
    memcpy(WindowBytes(offset, count), pixels, count);
}

void WriteWindowByte(uint16_t offset, uint8_t value) {
    ++card.byteWrites;
    CountWrite();
    *WindowBytes(offset, 1) = value;
}

void ReadWindow(uint16_t offset, uint8_t* destination, uint16_t count) {
    // Goes through RecordedPixel so that reading past the end gives 0 and neither grows memory nor
    // marks it written.
    for (uint16_t i = 0; i < count; ++i) destination[i] = RecordedPixel(card.windowBase + offset + i);
}

void WriteDacWriteIndex(uint8_t index) {
    ++card.dacIndexWrites;
    dacWriteIndex = index;
    // Drops a half-written colour: the next value is component 0 of the new entry.
    dacWriteComponent = 0;
}

void WriteDacReadIndex(uint8_t index) {
    dacReadIndex = index;
    dacReadComponent = 0;
}

void WriteDacData(uint8_t value) {
    // Keeps six bits, the width of a VGA DAC component, so 255 is stored as 63.
    card.dac[dacWriteIndex][dacWriteComponent] = value & 63;
    if (++dacWriteComponent == 3) {
        dacWriteComponent = 0;
        // Moves on by itself, so six values after index 10 fill entries 10 and 11 with one index
        // write counted. The 8-bit index wraps from 255 to 0 and stays inside the table.
        ++dacWriteIndex;
    }
}

uint8_t ReadDacData() {
    uint8_t value = card.dac[dacReadIndex][dacReadComponent];
    if (++dacReadComponent == 3) {
        dacReadComponent = 0;
        ++dacReadIndex;
    }
    return value;
}
