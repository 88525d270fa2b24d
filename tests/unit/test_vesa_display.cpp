// The VESA display over the recording card: when the mode counts as usable,
// the window's positions for each granularity, which rows are block copies
// and which go pixel by pixel, and the DAC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "splash_fixture.h"
#include "platform/video_hardware.h"

namespace {

// Calls() refers to the card's live log, so a later look also sees newer calls, and a test may
// clear it.
class VesaDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }
    static std::vector<std::string>& Calls() { return HostRecordingVideo().calls; }
};

TEST_F(VesaDisplayTest, TheModeIsUsableOnlyWhenTheBiosReallySaysSo) {
    struct Case {
        const char* name;
        uint16_t setAnswer, infoAnswer, granularity;
        uint32_t windowFunction;
        bool usable;
    } cases[] = {
        {"a VESA BIOS", 0x004F, 0x004F, 64, 0xC0001234u, true},
        {"granularity 4", 0x004F, 0x004F, 4, 0xC0001234u, true},
        {"no window function: the window service moves the window", 0x004F, 0x004F, 64, 0, true},
        {"no VESA: AX comes back unchanged", 0x4F02, 0x4F01, 64, 0xC0001234u, false},
        {"a BIOS answering 0000h with an empty block", 0x0000, 0x0000, 0, 0, false},
        {"the mode refused", 0x014F, 0x014F, 64, 0xC0001234u, false},
        {"granularity 0", 0x004F, 0x004F, 0, 0xC0001234u, false},
        {"granularity above 64 KiB", 0x004F, 0x004F, 128, 0xC0001234u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSplash();
        RecordingVideo& card = HostRecordingVideo();
        card.setModeAnswer = c.setAnswer;
        card.modeInfoAnswer = c.infoAnswer;
        SetRecordingModeInfo(c.granularity, c.windowFunction, 640, 480);
        if (c.infoAnswer == 0) memset(card.modeInfo, 0, sizeof card.modeInfo);
        EXPECT_EQ(SetVesaMode(VesaMode640x480x256), c.usable);
        // The info block is asked for even when setting the mode failed, and SetVesaMode itself
        // moves no window.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"mode 101", "info 101"}));
        if (!c.usable) continue;
        SetBank(1);
        // Bank 1 starts 64 KiB into the picture and the position counts in units of the
        // granularity, so 4 KiB gives 64 / 4 = 16.
        EXPECT_EQ(Calls().back(), std::string(c.windowFunction ? "function " : "service ") +
                                      std::to_string(64 / c.granularity));
    }
}

TEST_F(VesaDisplayTest, WindowPositionsFollowTheGranularity) {
    for (uint16_t granularity : {64, 16, 4, 1}) {
        SCOPED_TRACE(granularity);
        ResetSplash();
        SetRecordingModeInfo(granularity, 0xC0001234u, 640, 480);
        ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
        SetBank(3);
        EXPECT_EQ(Calls().back(), "function " + std::to_string(3 * 64 / granularity));
        EXPECT_EQ(vesa.currentBank, 3);
        PutPixel(5, 0, 77);  // bank 0 again
        // Had the window stayed on bank 3, the byte would lie at 3 * 65536 + 5 = 196613.
        EXPECT_EQ(RecordedPixel(5), 77);
    }
}

// Row 102 starts at 102 * 640 = 65280, so 256 of its bytes lie in bank 0 and the other 384 in bank
// 1. Row 101 ends at 65279 and row 103 starts at 65920, so each of them stays within one bank.
TEST_F(VesaDisplayTest, RowsInsideABankAreBlockCopiesAndRow102GoesPixelByPixel) {
    ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
    RecordingVideo& card = HostRecordingVideo();
    std::vector<uint8_t> row(640);
    for (uint16_t y = 0; y <= 103; ++y) {
        for (uint16_t x = 0; x < 640; ++x) row[x] = static_cast<uint8_t>(x + y);
        DrawRow(y, row.data(), 640);
        if (y == 101) {
            EXPECT_EQ(card.rowWrites, 102u);
            EXPECT_EQ(card.byteWrites, 0u);
            EXPECT_EQ(Calls().size(), 2u);  // no window move yet
        }
        if (y == 102) {
            EXPECT_EQ(card.rowWrites, 102u);
            // The whole row, not just the part past the edge: a crossing row is not split into two
            // block copies.
            EXPECT_EQ(card.byteWrites, 640u);
            EXPECT_EQ(Calls().back(), "function 1");  // at column 256
        }
    }
    EXPECT_EQ(card.rowWrites, 103u);
    EXPECT_EQ(card.rowStarts.back(), 103u * 640);
    // Columns 255 and 256 of row 102 are bytes 65535 and 65536, the two sides of the bank edge.
    for (uint16_t y : {0, 101, 102, 103})
        for (uint16_t x : {0, 255, 256, 639}) EXPECT_EQ(RecordedPixel(y * 640u + x), uint8_t(x + y)) << y << "," << x;
}

// The third argument is the offset of the row's last byte: 64895 + 639 = 65534. Refusing 65535
// costs no full row on this screen, since the first to end on a bank's last byte would be row 511
// (511 * 640 + 639 = 327679).
TEST_F(VesaDisplayTest, ARowEndingOnTheLastByteOfABankDoesNotFit) {
    ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
    std::vector<uint8_t> pixels(640, 9);
    EXPECT_TRUE(PutRow(64895, 0, 65534, pixels.data()));  // ends one byte before
    EXPECT_FALSE(PutRow(64896, 0, 65535, pixels.data()));  // its last byte is 65535
    EXPECT_EQ(HostRecordingVideo().rowWrites, 1u);
}

TEST_F(VesaDisplayTest, ABankLeftFromThePreviousPictureCostsOneMoveToBank0) {
    ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
    SetBank(4);
    ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
    // Leaves only the calls made by drawing: the first row moves the window, the second finds it
    // in place.
    Calls().clear();
    std::vector<uint8_t> row(640, 1);
    DrawRow(0, row.data(), 640);
    DrawRow(1, row.data(), 640);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"function 0"}));
}

TEST_F(VesaDisplayTest, RowsBelowTheScreenAreNotDrawn) {
    ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
    std::vector<uint8_t> row(640, 5);
    DrawRow(479, row.data(), 640);
    DrawRow(480, row.data(), 640);
    DrawRow(30000, row.data(), 640);  // would be bank 292: 36 with the bank number cut to 8 bits
    // Row 479 starts at 306560, which is offset 44416 in bank 4, and fits there, so it is the one
    // block copy.
    EXPECT_EQ(HostRecordingVideo().rowWrites, 1u);
    EXPECT_EQ(HostRecordingVideo().byteWrites, 0u);
}

TEST_F(VesaDisplayTest, ColoursAreShiftedToSixBitsAndOnlyTheirEntriesChange) {
    uint8_t sentinel[256][3];
    for (auto& entry : sentinel) entry[0] = entry[1] = entry[2] = 42;
    // LoadPalette stores its values unshifted, so 42 marks an entry that nothing has changed
    // since.
    LoadPalette(sentinel, 0, 256);
    HostRecordingVideo().dacIndexWrites = 0;
    uint8_t table[16][3] = {{255, 4, 3}};
    for (uint8_t k = 1; k < 16; ++k) table[k][0] = table[k][1] = table[k][2] = static_cast<uint8_t>(k * 16);
    LoadPictureColours(table, 16);
    const RecordingVideo& card = HostRecordingVideo();
    EXPECT_EQ(card.dacIndexWrites, 16u);  // the index for every entry
    // Shifting right by two turns 255, 4 and 3 into 63, 1 and 0, and the 15 * 16 = 240 of entry 15
    // into 60.
    EXPECT_EQ(card.dac[0][0], 63);
    EXPECT_EQ(card.dac[0][1], 1);
    EXPECT_EQ(card.dac[0][2], 0);
    EXPECT_EQ(card.dac[15][2], 60);
    EXPECT_EQ(card.dac[16][0], 42);
    EXPECT_EQ(card.dac[255][2], 42);
}

}  // namespace
