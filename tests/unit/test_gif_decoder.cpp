// The GIF decoder on hand-made pictures: the header and its tables, the row
// orders, the code stream's rules and every way a broken file must end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "splash_fixture.h"
#include "temp_dir.h"

namespace {

class GifDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }

    std::string Write(const GifLayout& layout, const std::string& name = "p.gif") {
        WriteWholeFile(dir / name, GifFile(layout));
        return dir / name;
    }
    DecodedPicture Decode(const GifLayout& layout) { return DecodeOntoRecordingScreen(Write(layout)); }

    // The rows in the order they were drawn (one block copy each).
    static std::vector<uint32_t> RowOrder(uint16_t lineWidth) {
        std::vector<uint32_t> rows;
        for (uint32_t start : HostRecordingVideo().rowStarts) rows.push_back(start / lineWidth);
        return rows;
    }

    TempDir dir;
};

// Clear code, the pixels as literal codes, a clear code again before the
// codes would widen, and the end code.
std::vector<uint16_t> LiteralCodes(const std::vector<uint8_t>& pixels, uint8_t minCodeSize) {
    uint16_t clear = static_cast<uint16_t>(1u << minCodeSize);
    size_t perClear = (1u << minCodeSize) - 2;
    std::vector<uint16_t> codes;
    for (size_t at = 0; at < pixels.size(); ++at) {
        if (at % perClear == 0) codes.push_back(clear);
        codes.push_back(pixels[at]);
    }
    codes.push_back(static_cast<uint16_t>(clear + 1));
    return codes;
}

GifLayout Picture(uint16_t width, uint16_t height, const std::vector<uint16_t>& codes, uint8_t minCodeSize = 2,
                size_t blockSize = 255) {
    GifLayout layout;
    layout.width = width;
    layout.height = height;
    layout.global = GreyTable(size_t(1) << (minCodeSize < 8 ? minCodeSize : 8));
    layout.minCodeSize = minCodeSize;
    layout.data = SubBlocks(PackCodes(codes, minCodeSize), blockSize);
    return layout;
}

TEST_F(GifDecoderTest, ANameWithoutADotGetsGifAndOneWithADotStaysAsItIs) {
    Write(Picture(1, 1, {4, 1, 5}), "pic.gif");
    ScopedCurrentDirectory inside(dir.path());
    ReadGifHeader(SplashName("pic"));
    CloseGifFile();
    EXPECT_EQ(HostConsoleTranscript(), "nb coul: 4\n");

    mkdir((dir / "sub.d").c_str(), 0755);
    Write(Picture(1, 1, {4, 1, 5}), "sub.d/pic.gif");
    try {
        ReadGifHeader(SplashName("sub.d/pic"));  // "sub.d/pic" does not exist
        FAIL() << "opened";
    } catch (const HostProgramExit& exit) {
        EXPECT_EQ(exit.exitCode, 1);
    }
    EXPECT_EQ(HostConsoleTranscript(), "nb coul: 4\n");  // nothing more written
}

TEST_F(GifDecoderTest, ColourTablesAndTheCountLine) {
    struct Case {
        size_t global, local;
        uint16_t count;
        bool useLocal;
    } cases[] = {{256, 16, 16, true}, {0, 8, 8, true}, {32, 0, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ResetSplash();
        GifLayout layout = Picture(2, 1, {4, 1, 2, 5});
        layout.global = GreyTable(c.global);
        layout.local = GreyTable(c.local);
        DecodedPicture picture = Decode(layout);
        EXPECT_EQ(HostConsoleTranscript(), "nb coul: " + std::to_string(c.count) + "\n");
        EXPECT_EQ(gif.colourCount, c.count);
        EXPECT_EQ(gif.useLocalColours, c.useLocal);
        EXPECT_EQ(picture.frame, (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(picture.error, 0);  // no global table is not an error once the header is read
    }
}

TEST_F(GifDecoderTest, ExtensionBlocksBeforeTheImageAreSkipped) {
    const std::vector<uint8_t> graphicControl = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> comment = {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    const std::vector<uint8_t> application = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                              '2', '.', '0', 3, 1, 0, 0, 0};
    GifLayout layout = Picture(2, 1, {4, 3, 1, 5});
    layout.beforeImage = graphicControl;
    layout.beforeImage.insert(layout.beforeImage.end(), comment.begin(), comment.end());
    layout.beforeImage.insert(layout.beforeImage.end(), application.begin(), application.end());
    DecodedPicture picture = Decode(layout);
    EXPECT_EQ(picture.frame, (std::vector<uint8_t>{3, 1}));
    EXPECT_EQ(picture.error, 0);
}

TEST_F(GifDecoderTest, InterlacedRowsComeInPassOrderAndEmptyPassesAreSkipped) {
    struct Case {
        uint16_t height;
        std::vector<uint32_t> order;
    } cases[] = {{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}, {3, {0, 2, 1}}, {1, {0}}, {2, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ResetSplash();
        std::vector<uint8_t> pixels;  // row y holds the value y
        for (uint32_t row : c.order) pixels.push_back(static_cast<uint8_t>(row));
        GifLayout layout = Picture(1, c.height, LiteralCodes(pixels, 4), 4);
        layout.interlaced = true;
        DecodedPicture picture = Decode(layout);
        EXPECT_EQ(RowOrder(1), c.order);
        for (uint32_t y = 0; y < c.height; ++y) EXPECT_EQ(picture.frame[y], y);
    }
    // A sequential picture after an interlaced one is drawn top to bottom.
    HostRecordingVideo().rowStarts.clear();
    Decode(Picture(1, 3, LiteralCodes({0, 1, 2}, 4), 4));
    EXPECT_EQ(RowOrder(1), (std::vector<uint32_t>{0, 1, 2}));
}

struct StreamCase {
    const char* name;
    uint8_t minCodeSize;
    uint16_t width, height;
    std::vector<uint16_t> codes;
    size_t blockSize;
    bool terminator;
    std::vector<uint8_t> rows;  // the completed rows, width bytes each
    uint8_t error;
};

TEST_F(GifDecoderTest, CodeStreams) {
    const StreamCase cases[] = {
        {"two clear codes in a row", 2, 2, 1, {4, 4, 1, 2, 5}, 255, true, {1, 2}, 0},
        {"clear code then end code", 2, 2, 1, {4, 5}, 255, true, {}, GifBadCode},
        {"a code equal to nextCode", 2, 3, 1, {4, 1, 6, 5}, 255, true, {1, 1, 1}, 0},
        {"table entries in use", 2, 6, 1, {4, 1, 2, 6, 7, 5}, 255, true, {1, 2, 1, 2, 2, 1}, 0},
        {"a code across a sub-block boundary", 8, 3, 1, {256, 10, 200, 30, 257}, 1, true, {10, 200, 30}, 0},
        {"a code above nextCode is drawn as nextCode", 2, 3, 1, {4, 1, 7, 5}, 255, true, {1, 1, 1}, GifBadCode},
        {"a first code that is not a clear code", 2, 4, 1, {1, 2, 6, 5}, 255, true, {1, 2, 1, 2}, 0},
        {"no clear code and the end code at once", 2, 1, 1, {5}, 255, true, {}, 0},
        {"a first code above the table after a clear code", 2, 2, 1, {4, 7, 1, 5}, 255, true, {0, 1}, 0},
        // Codes 6, 8 and 9 are "12", "121" and "1211": a code equal to
        // nextCode repeats the previous string, which stands whole before it
        // in the row, is split by a row's end, or ends a row.
        {"a repeated string after its whole previous string", 2, 7, 1, {4, 1, 2, 6, 8, 5}, 255, true,
         {1, 2, 1, 2, 1, 2, 1}, 0},
        {"a repeated string after a previous string split by the row's end", 2, 6, 2, {4, 1, 2, 6, 8, 9, 3, 5},
         255, true, {1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 1, 3}, 0},
        {"a repeated string after a previous string that ended the row", 2, 4, 2, {4, 1, 2, 6, 8, 3, 5}, 255,
         true, {1, 2, 1, 2, 1, 2, 1, 3}, 0},
        {"strings longer than the rows", 2, 2, 5, {4, 1, 2, 6, 8, 9, 5}, 255, true,
         {1, 2, 1, 2, 1, 2, 1, 1, 2, 1}, 0},
        // The last byte's four padding bits read as one more code 0: a
        // second row of one pixel, which is not drawn.
        {"data ends at the terminator without an end code", 2, 3, 2, {4, 1, 2, 3}, 255, true, {1, 2, 3}, GifDataEnded},
        {"data ends with the file", 2, 3, 2, {4, 1, 2, 3}, 255, false, {1, 2, 3}, GifDataEnded},
        {"minimum code size 1", 1, 2, 1, {2, 1, 0, 3}, 255, true, {1, 0}, GifBadCodeSize},
        {"minimum code size 11", 11, 1, 1, {2048, 5, 2049}, 255, true, {5}, GifBadCodeSize},
        {"minimum code size 12 is not decoded", 12, 1, 1, {4096}, 255, true, {}, GifBadCodeSize},
        {"width 0", 2, 0, 5, {4, 1, 2, 5}, 255, true, {}, 0},
        {"height 0", 2, 2, 0, {4, 1, 2, 5}, 255, true, {}, 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSplash();
        GifLayout layout = Picture(c.width, c.height, {}, c.minCodeSize);
        if (c.minCodeSize <= 11)
            layout.data = SubBlocks(PackCodes(c.codes, c.minCodeSize), c.blockSize, c.terminator);
        else
            layout.data = SubBlocks({0x00, 0x10}, 255, true);
        std::vector<uint8_t> file = GifFile(layout);
        if (!c.terminator) file.pop_back();  // no trailer either: the file ends in the data
        WriteWholeFile(dir / "p.gif", file);
        DecodedPicture picture = DecodeOntoRecordingScreen(dir / "p.gif");
        std::vector<uint8_t> completed;
        for (uint32_t y = 0; y < picture.height; ++y)
            if (picture.rowCompleted[y])
                completed.insert(completed.end(), picture.frame.begin() + y * picture.keptWidth,
                                 picture.frame.begin() + (y + 1) * picture.keptWidth);
        EXPECT_EQ(completed, c.rows);
        EXPECT_EQ(picture.error, c.error);
        if (c.width == 0 || c.height == 0) {
            EXPECT_TRUE(HostRecordingVideo().rowStarts.empty());
        }
    }
}

// Most encoders fill the table's last entry (4095) and send the clear code
// as the very next code: a clean picture. Error 9 is for a code other than
// the clear code while the table is full.
TEST_F(GifDecoderTest, AFullTableIsAnErrorOnlyForACodeThatIsNotTheClearCode) {
    // Clear code 4; the first pixel code adds no entry, each of the 4090
    // after it adds one, so entry 4095 is filled by the last of them.
    std::vector<uint16_t> filling = {4};
    filling.insert(filling.end(), 4091, 1);
    const struct {
        const char* name;
        std::vector<uint16_t> tail;
        std::vector<uint8_t> lastPixels;
        uint8_t error;
    } cases[] = {
        {"the clear code comes next", {4, 2, 3, 5}, {1, 2, 3}, 0},
        {"two clear codes come next", {4, 4, 2, 5}, {1, 1, 2}, 0},
        {"the end code comes next", {5}, {1, 1, 1}, 0},
        {"one more code before the clear code", {2, 4, 3, 5}, {1, 2, 3}, GifTableFull},
        {"one more code and the end", {2, 5}, {1, 1, 2}, GifTableFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSplash();
        std::vector<uint16_t> codes = filling;
        codes.insert(codes.end(), c.tail.begin(), c.tail.end());
        uint16_t pixels = 0;  // one for each code that is neither the clear code nor the end code
        for (uint16_t code : codes) pixels = static_cast<uint16_t>(pixels + (code < 4 ? 1 : 0));
        DecodedPicture picture = Decode(Picture(1, pixels, codes));
        EXPECT_EQ(picture.error, c.error);
        ASSERT_EQ(picture.frame.size(), pixels);
        EXPECT_EQ(std::vector<uint8_t>(picture.frame.end() - 3, picture.frame.end()), c.lastPixels);
        EXPECT_EQ(size_t(std::count(picture.rowCompleted.begin(), picture.rowCompleted.end(), true)), pixels);
    }
}

TEST_F(GifDecoderTest, RowsWiderThanTheRowBufferAreCutThereAndTheNextRowIsWhole) {
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < 2 * 900; ++i) pixels.push_back(static_cast<uint8_t>(i * 7));
    DecodedPicture picture = Decode(Picture(900, 2, LiteralCodes(pixels, 8), 8));
    ASSERT_EQ(picture.keptWidth, GifRowBufferSize);
    EXPECT_EQ(picture.rowCompleted, (std::vector<bool>{true, true}));
    for (uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::vector<uint8_t>(picture.frame.begin() + y * 802, picture.frame.begin() + (y + 1) * 802),
                  std::vector<uint8_t>(pixels.begin() + y * 900, pixels.begin() + y * 900 + 802));
}

// Strings past the row buffer's end are not drawn, but the entries they make
// end in their first pixel, and the next row shows those entries.
TEST_F(GifDecoderTest, StringsPastTheRowBufferGiveTheTableTheirFirstPixel) {
    const uint16_t clear = 256, end = 257, width = 900;
    std::vector<uint8_t> p;  // row 0, as literals: entry 258 + j is then p[j], p[j + 1]
    for (uint16_t i = 0; i < GifRowBufferSize; ++i) p.push_back(static_cast<uint8_t>(i * 7 + 1));
    std::vector<uint16_t> codes = {clear};
    codes.insert(codes.end(), p.begin(), p.end());
    // The rest of row 0, past the buffer: 49 strings of two pixels, the k-th
    // from p[10k + 3]. The k-th makes entry 1059 + k: the previous string
    // and this one's first pixel (for k = 0 the last literal's).
    std::vector<uint16_t> dropped;
    for (uint16_t k = 0; k < (width - GifRowBufferSize) / 2; ++k) dropped.push_back(static_cast<uint16_t>(10 * k + 3));
    for (uint16_t j : dropped) codes.push_back(static_cast<uint16_t>(258 + j));
    std::vector<uint8_t> row1;
    for (uint16_t k = 1; k < dropped.size(); ++k) {
        codes.push_back(static_cast<uint16_t>(1059 + k));
        row1.insert(row1.end(), {p[dropped[k - 1]], p[dropped[k - 1] + 1], p[dropped[k]]});
    }
    while (row1.size() < width) {
        row1.push_back(static_cast<uint8_t>(row1.size() * 3));
        codes.push_back(row1.back());
    }
    codes.push_back(end);
    DecodedPicture picture = Decode(Picture(width, 2, codes, 8));
    ASSERT_EQ(picture.keptWidth, GifRowBufferSize);
    EXPECT_EQ(picture.error, 0);
    EXPECT_EQ(picture.rowCompleted, (std::vector<bool>{true, true}));
    EXPECT_EQ(std::vector<uint8_t>(picture.frame.begin(), picture.frame.begin() + GifRowBufferSize), p);
    EXPECT_EQ(std::vector<uint8_t>(picture.frame.begin() + GifRowBufferSize, picture.frame.end()),
              std::vector<uint8_t>(row1.begin(), row1.begin() + GifRowBufferSize));
}

// The file is read in pieces: a header with an extension, then sub-blocks
// of 7 bytes, so that the pieces' ends fall on every kind of byte. Whole,
// the picture is all there; cut anywhere in its data, it shows every row
// whose codes came before the cut, and ends with error 5.
TEST_F(GifDecoderTest, ImageDataAcrossTheFilesPiecesAndCutShortAnywhere) {
    const uint16_t width = 100, height = 40;
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 + i / 13));
    GifLayout layout = Picture(width, height, LiteralCodes(pixels, 8), 8, 7);
    layout.beforeImage = {0x21, 0xFE, 200};
    layout.beforeImage.resize(layout.beforeImage.size() + 200, 'c');
    layout.beforeImage.push_back(0);
    std::vector<uint8_t> whole = GifFile(layout);
    ASSERT_GT(whole.size(), size_t(2 * GifReadBufferSize + 100));
    const size_t dataStart = whole.size() - 1 - layout.data.size();  // the first length byte

    WriteWholeFile(dir / "p.gif", whole);
    DecodedPicture picture = DecodeOntoRecordingScreen(dir / "p.gif");
    EXPECT_EQ(picture.frame, pixels);
    EXPECT_EQ(picture.error, 0);

    for (size_t cut : {dataStart + 1, dataStart + 9, size_t(GifReadBufferSize - 1), size_t(GifReadBufferSize),
                       size_t(GifReadBufferSize + 1), size_t(2 * GifReadBufferSize + 3), whole.size() - 3}) {
        SCOPED_TRACE(cut);
        ResetSplash();
        WriteWholeFile(dir / "cut.gif", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        DecodedPicture part = DecodeOntoRecordingScreen(dir / "cut.gif");
        // The data's bytes before the cut; a clear code comes before every
        // 254 pixel codes of 9 bits.
        size_t dataBytes = 0;
        for (size_t block = dataStart; block < cut; block += 8) dataBytes += std::min<size_t>(7, cut - block - 1);
        size_t codes = dataBytes * 8 / 9;
        size_t rows = std::min<size_t>((codes - (codes + 254) / 255) / width, height);
        for (uint32_t y = 0; y < height; ++y) EXPECT_EQ(part.rowCompleted[y], y < rows) << y;
        EXPECT_TRUE(std::equal(part.frame.begin(), part.frame.begin() + rows * width, pixels.begin()));
        EXPECT_EQ(part.error, GifDataEnded);
    }
}

TEST_F(GifDecoderTest, AFileCutShortInItsHeaderShowsNothingAndEndsWithError5) {
    std::vector<uint8_t> whole = GifFile(Picture(2, 1, {4, 1, 2, 5}));
    for (size_t length : {size_t(4), size_t(13), size_t(20), size_t(13 + 12 + 5)}) {
        SCOPED_TRACE(length);
        ResetSplash();
        WriteWholeFile(dir / "cut.gif", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        DecodedPicture picture = DecodeOntoRecordingScreen(dir / "cut.gif");
        EXPECT_TRUE(HostRecordingVideo().rowStarts.empty());
        EXPECT_EQ(picture.error, GifDataEnded);
        EXPECT_EQ(HostConsoleTranscript().substr(0, 9), "nb coul: ");
    }
}

// A picture with no colour table of its own keeps the count and colours of
// the one before, as the decoder's state lives for the whole run.
TEST_F(GifDecoderTest, StateIsKeptFromPictureToPicture) {
    GifLayout first = Picture(2, 1, {4, 1, 2, 5});
    first.global = GreyTable(16);
    first.minCodeSize = 4;
    first.data = SubBlocks(PackCodes({16, 9, 15, 17}, 4));
    EXPECT_EQ(Decode(first).frame, (std::vector<uint8_t>{9, 15}));
    GifLayout second = Picture(2, 1, {4, 3, 0, 5});
    second.global.clear();
    EXPECT_EQ(Decode(second).frame, (std::vector<uint8_t>{3, 0}));
    EXPECT_EQ(HostConsoleTranscript(), "nb coul: 16\nnb coul: 16\n");
    EXPECT_EQ(gif.globalColours[15][0], 255);
}

TEST_F(GifDecoderTest, AReadOnlyPictureIsOpened) {
    std::string path = Write(Picture(2, 1, {4, 1, 2, 5}));
    chmod(path.c_str(), 0444);
    EXPECT_EQ(DecodeOntoRecordingScreen(path).frame, (std::vector<uint8_t>{1, 2}));
}

}  // namespace
