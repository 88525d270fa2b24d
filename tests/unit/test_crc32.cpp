#include <gtest/gtest.h>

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
