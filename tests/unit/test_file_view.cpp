// The native tools' views of files (platform/files.h), through which stored
// members pass from the archive to their files: the bytes where the system
// holds them, the handle's position moving on as after a read, the end of
// the file, and a file cut while its view is being read.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/unit/temp_dir.h"

namespace {

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 509);
    return data;
}

TEST(FileView, BytesComeWhereTheFileHoldsThemAndThePositionMovesOn) {
    TempDir dir;
    ScopedCurrentDirectory inside{dir.path()};
    std::vector<uint8_t> data = Pattern(100000);
    WriteWholeFile(dir / "V.BIN", data);
    FileHandle handle;
    ASSERT_EQ(OpenFile("V.BIN", AccessRead, handle), 0);
    ASSERT_TRUE(FileCanBeViewed(handle));

    // A read first, so that the view starts inside a page.
    uint8_t head[1001];
    uint16_t read = 0;
    ASSERT_EQ(ReadFile(handle, head, sizeof head, read), 0);
    FarPointer view;
    uint32_t done = 0;
    ASSERT_EQ(ViewFile(handle, 50000, view, done), 0);
    ASSERT_EQ(done, 50000u);
    EXPECT_EQ(memcmp(view, data.data() + 1001, done), 0);
    // The rest, fewer bytes than asked for, then the end of the file.
    ASSERT_EQ(ViewFile(handle, 100000, view, done), 0);
    ASSERT_EQ(done, 100000u - 51001);
    EXPECT_EQ(memcmp(view, data.data() + 51001, done), 0);
    ASSERT_EQ(ViewFile(handle, 100, view, done), 0);
    EXPECT_EQ(done, 0u);
    // After a view a read goes on where it ended, as after a read.
    uint32_t position = 0;
    ASSERT_EQ(SeekFile(handle, SeekFromStart, 70000, position), 0);
    ASSERT_EQ(ViewFile(handle, 5000, view, done), 0);
    ASSERT_EQ(ReadFile(handle, head, 100, read), 0);
    ASSERT_EQ(read, 100);
    EXPECT_EQ(memcmp(head, data.data() + 75000, 100), 0);
    EXPECT_FALSE(FileViewLost());
    EndFileView();
    EXPECT_EQ(CloseFile(handle), 0);
}

// Another program cuts the file while the view is read: the pages past the
// new end read as zeros instead of ending the process, and the loss is told.
TEST(FileView, AFileCutUnderItsViewReadsAsZerosAndTellsTheLoss) {
    TempDir dir;
    ScopedCurrentDirectory inside{dir.path()};
    WriteWholeFile(dir / "CUT.BIN", Pattern(200000));
    FileHandle handle;
    ASSERT_EQ(OpenFile("CUT.BIN", AccessRead, handle), 0);
    FarPointer view;
    uint32_t done = 0;
    ASSERT_EQ(ViewFile(handle, 200000, view, done), 0);
    ASSERT_EQ(done, 200000u);
    ASSERT_EQ(truncate((dir / "CUT.BIN").c_str(), 10), 0);
    volatile uint8_t* bytes = view;
    EXPECT_EQ(bytes[done - 1], 0);
    EXPECT_TRUE(FileViewLost());
    EndFileView();
    EXPECT_FALSE(FileViewLost());
    CloseFile(handle);
}

}  // namespace
