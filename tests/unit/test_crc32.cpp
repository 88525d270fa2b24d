#include <gtest/gtest.h>

#include "common/crc32_bytes.h"
#include "tests/unit/archive_builder.h"

TEST(Crc32, TableAndKnownValues) {
    EXPECT_EQ(Crc32Table[1], 0x77073096u);
    EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
    for (int n = 0; n < 256; ++n) {
        uint32_t entry = static_cast<uint32_t>(n);
        for (int step = 0; step < 8; ++step) entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        ASSERT_EQ(Crc32Table[n], entry) << n;
    }
    EXPECT_EQ(Crc32Of(BytesOf("abc")), 0x352441C2u);
    EXPECT_EQ(Crc32Of(BytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32Of(Bytes()), 0u);
}

// The run-at-a-time CRC steps through many bytes at once: it must agree with
// the byte-at-a-time register for every length and alignment, steps and the
// bytes left over alike.
TEST(Crc32, RunsAgreeWithTheByteAtATimeRegister) {
    uint8_t bytes[80];
    for (int i = 0; i < 80; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (int start = 0; start < 4; ++start) {
        for (size_t count = 0; count + start <= 80; ++count) {
            uint32_t expected = 0xFFFFFFFFu;
            for (size_t i = 0; i < count; ++i) expected = UpdateCrc32(bytes[start + i], expected);
            ASSERT_EQ(UpdateCrc32Bytes(bytes + start, count, 0xFFFFFFFFu), expected) << start << " " << count;
        }
    }
    const char* text = "123456789";
    EXPECT_EQ(~UpdateCrc32Bytes(reinterpret_cast<const uint8_t*>(text), 9, 0xFFFFFFFFu), 0xCBF43926u);
}
