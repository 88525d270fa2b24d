// The GIF decoder on the shared pictures made by other programs, and on
// ours laid out the same way: every picture with a reference gives the
// reference's colour indices in every row it completes, a picture without
// a problem on purpose leaves the error only an encoder that sent codes with
// its table full earns, and every file, the broken ones included, ends in
// an orderly way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "splash_fixture.h"
#include "temp_dir.h"

namespace {

const std::string GifFixtureDir = std::string(FIXTURES_DIR) + "/gif";
const std::string OwnGifFixtureDir = OWN_GIF_FIXTURES_DIR;

struct PictureRow {
    std::string folder, suite, file, pictureClass, notes;
    bool hasEndCode;
    bool codesWhileFull;  // codes other than the clear code sent with the table full
};

std::vector<PictureRow> ReadPictureTable(const std::string& folder) {
    std::vector<PictureRow> rows;
    std::ifstream table(folder + "/PICTURES.tsv");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        if (fields.size() < 23) continue;
        rows.push_back({folder, fields[0], fields[1], fields[2], fields[22], fields[18] == "1",
                        fields[14] != "-" && fields[14] != "0"});
    }
    return rows;
}

// The shared pictures, then ours.
std::vector<PictureRow> ReadPictureTables() {
    std::vector<PictureRow> rows = ReadPictureTable(GifFixtureDir);
    std::vector<PictureRow> own = ReadPictureTable(OwnGifFixtureDir);
    EXPECT_FALSE(own.empty());
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

std::string Base(const PictureRow& row) { return row.folder + "/" + row.suite + "/" + row.file.substr(0, row.file.size() - 4); }

// Notes that say the data gives fewer rows than the picture has.
bool MayEndEarly(const PictureRow& row) {
    for (const char* note : {"too-few-pixels", "image-data-truncated", "invalid-lzw-code", "no-eoi"})
        if (row.notes.find(note) != std::string::npos) return true;
    return !row.hasEndCode;
}

// Notes of a problem on purpose: invalid codes, no end code, no leading
// clear code, zero sizes, a minimum code size outside 2..8, indices beyond
// the palette, data cut short, an unknown block.
bool HasProblemOnPurpose(const PictureRow& row) {
    if (MayEndEarly(row)) return true;
    for (const char* note : {"no-leading-clear", "zero-size", "mcs=", "beyond", "unknown-block"})
        if (row.notes.find(note) != std::string::npos) return true;
    return false;
}

class GifFixtures : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }
};

TEST_F(GifFixtures, EveryPictureWithAReferenceGivesItsIndices) {
    std::vector<PictureRow> rows = ReadPictureTables();
    ASSERT_GT(rows.size(), 100u);
    int compared = 0;
    for (const PictureRow& row : rows) {
        if (row.pictureClass != "a" && row.pictureClass != "b") continue;
        std::string base = Base(row);
        if (!FileExistsOnHost(base + ".idx")) continue;
        SCOPED_TRACE(row.suite + "/" + row.file);
        ResetSplash();
        DecodedPicture picture = DecodeOntoRecordingScreen(base + ".gif");
        std::vector<uint8_t> reference = ReadWholeFile(base + ".idx");
        ASSERT_EQ(reference.size(), size_t(picture.width) * picture.height);
        uint32_t completed = 0;
        for (uint32_t y = 0; y < picture.height; ++y) {
            if (!picture.rowCompleted[y]) continue;
            ++completed;
            std::vector<uint8_t> expected(reference.begin() + y * picture.width,
                                          reference.begin() + y * picture.width + picture.keptWidth);
            std::vector<uint8_t> got(picture.frame.begin() + y * picture.keptWidth,
                                     picture.frame.begin() + (y + 1) * picture.keptWidth);
            ASSERT_EQ(got, expected) << "row " << y;
        }
        if (!MayEndEarly(row) && picture.width != 0) {
            EXPECT_EQ(completed, picture.height);
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

// Most encoders fill the table's last entry and send the clear code as the
// very next code (so do nine of the shared pictures and ours): that is
// clean. Only codes sent while the table is full record error 9.
TEST_F(GifFixtures, ACleanPictureLeavesNoErrorAndCodesWithTheTableFullLeave9) {
    for (const PictureRow& row : ReadPictureTables()) {
        if ((row.pictureClass != "a" && row.pictureClass != "b") || HasProblemOnPurpose(row)) continue;
        SCOPED_TRACE(row.suite + "/" + row.file);
        ResetSplash();
        EXPECT_EQ(DecodeOntoRecordingScreen(Base(row) + ".gif").error, row.codesWhileFull ? GifTableFull : 0);
    }
}

// Each file alone, as the first picture of a run, and all of them one after
// the other with the state kept: every one ends with its file closed.
TEST_F(GifFixtures, EveryFileEndsInAnOrderlyWay) {
    std::vector<std::string> files;
    for (const std::string& folder : {GifFixtureDir, OwnGifFixtureDir})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".gif") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    for (bool keepState : {false, true}) {
        ResetSplash();
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            if (!keepState) ResetSplash();
            ReadGifHeader(SplashName(file));
            ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
            DecodeGifImage();
            CloseGifFile();
            EXPECT_TRUE(gif.gifError == 0 || gif.gifError == GifDataEnded || gif.gifError == GifBadCodeSize ||
                        gif.gifError == GifBadCode || gif.gifError == GifTableFull);
        }
    }
}

}  // namespace
