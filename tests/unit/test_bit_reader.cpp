#include <gtest/gtest.h>

#include <vector>

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/archive_builder.h"
#include "tests/unit/temp_dir.h"

namespace {

// The bits of `data` as one member's compressed data, read through the
// archive input as the decoders read them.
class BitReading : public ::testing::Test {
protected:
    void Start(const Bytes& data) {
        HostResetForTest();
        WriteWholeFile(dir / "BITS.PAK", data);
        archiveInput = ArchiveInput{};
        bitReader = BitReader{};
        AllocateIOBuffers();
        OpenArchive((dir / "BITS.PAK").c_str());
        archiveInput.compressedLeft = static_cast<uint32_t>(data.size());
        bitReader.bitReaderFresh = true;
    }
    // Bytes fetched so far.
    uint32_t Fetched(const Bytes& data) const { return static_cast<uint32_t>(data.size()) - archiveInput.compressedLeft; }

    TempDir dir;
};

TEST_F(BitReading, LowBitsFirstAndEarlierBitsLow) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<uint8_t> widths;
        std::vector<uint16_t> values;
    } cases[] = {
        {"9 then 7 bits of 01 02", {0x01, 0x02}, {9, 7, 1}, {0x001, 0x01, 0xFFFF}},
        {"single bits", {0xA5}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 1, 0, 1, 0xFFFF}},
        {"13 bits across three bytes", {0xFF, 0x5A, 0x3C}, {3, 13, 8, 1}, {0x7, 0xB5F, 0x3C, 0xFFFF}},
        {"16 bits", {0x34, 0x12, 0x01}, {16, 8}, {0x1234, 0x01}},
        {"no data", {}, {8, 1}, {0xFFFF, 0xFFFF}},
        {"too few bits left", {0x0F}, {9, 1}, {0xFFFF, 0xFFFF}},
        {"the last bits exactly", {0x12, 0x34}, {12, 4, 1}, {0x412, 0x3, 0xFFFF}},
    };
    for (const Case& c : cases) {
        Start(c.data);
        std::vector<uint16_t> values;
        for (uint8_t width : c.widths) values.push_back(ReadBits(width));
        EXPECT_EQ(values, c.values) << c.what;
    }
}

// A byte is fetched as soon as the one before it is used up, and never
// earlier: where an unreduced member stops, the next header is read.
TEST_F(BitReading, FetchesEachByteWhenTheOneBeforeIsUsedUp) {
    Bytes data = {0x11, 0x22, 0x33, 0x44};
    struct Step {
        uint8_t width;
        uint32_t fetchedAfter;
    } steps[] = {{3, 1}, {5, 2}, {6, 2}, {2, 3}, {1, 3}, {7, 4}, {8, 4}};
    Start(data);
    for (const Step& step : steps) {
        ReadBits(step.width);
        EXPECT_EQ(Fetched(data), step.fetchedAfter) << "after a read of " << int(step.width);
    }
}

}  // namespace
