#include <gtest/gtest.h>

#include <vector>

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

// The run-at-a-time CRCs step through many bytes at once: each must agree
// with the byte-at-a-time register for every length and alignment, its
// steps and the bytes left over alike, from any starting register. The
// carry-less fold takes runs of 64 bytes and more; the lengths cover every
// count of whole rounds, single blocks and bytes left over up to several
// rounds, and whole buffers as the extractor hands them over.
TEST(Crc32, RunsAgreeWithTheByteAtATimeRegister) {
    std::vector<uint8_t> bytes(70000);
    uint32_t seed = 12345;
    for (uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    auto byByte = [&](size_t start, size_t count, uint32_t crc) {
        for (size_t i = 0; i < count; ++i) crc = UpdateCrc32(bytes[start + i], crc);
        return crc;
    };
    std::vector<size_t> counts;
    for (size_t count = 0; count <= 400; ++count) counts.push_back(count);
    for (size_t count : {1023u, 1024u, 1025u, 4095u, 8191u, 8192u, 32767u, 32768u, 65535u}) counts.push_back(count);
    const uint32_t registers[] = {0xFFFFFFFFu, 0u, 0x12345678u};
    for (size_t start = 0; start < 16; ++start) {
        for (size_t count : counts) {
            uint32_t crc = registers[(start + count) % 3];
            uint32_t expected = byByte(start, count, crc);
            ASSERT_EQ(UpdateCrc32Bytes(bytes.data() + start, count, crc), expected) << start << " " << count;
            ASSERT_EQ(UpdateCrc32Sliced(bytes.data() + start, count, crc), expected) << start << " " << count;
            if (count >= 64 && Crc32FoldAvailable) {
                ASSERT_EQ(UpdateCrc32Folded(bytes.data() + start, count, crc), expected) << start << " " << count;
            }
        }
    }
    const char* text = "123456789";
    EXPECT_EQ(~UpdateCrc32Bytes(reinterpret_cast<const uint8_t*>(text), 9, 0xFFFFFFFFu), 0xCBF43926u);
}
