// The GIF decoder on the shared pictures made by other programs: every
// picture with a reference gives the reference's colour indices in every
// row it completes, a picture without a problem on purpose leaves the error
// only an encoder that sent codes with its table full earns, and every file,
// the broken ones included, ends in an orderly way.
#include <gtest/gtest.h>

#include "gif_picture_checks.h"
#include "splash_fixture.h"

namespace {

const std::string GifFixtureDir = std::string(FIXTURES_DIR) + "/gif";

class SharedGifPictures : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }
};

TEST_F(SharedGifPictures, EveryPictureWithAReferenceGivesItsIndices) {
    std::vector<PictureRow> rows = ReadPictureTable(GifFixtureDir);
    ASSERT_GT(rows.size(), 100u);
    ExpectReferencesMatched(rows, 100);
}

TEST_F(SharedGifPictures, ACleanPictureLeavesNoErrorAndCodesWithTheTableFullLeave9) {
    ExpectCleanPicturesClean(ReadPictureTable(GifFixtureDir));
}

TEST_F(SharedGifPictures, EveryFileEndsInAnOrderlyWay) { ExpectEveryFileEndsInOrder(GifFixtureDir, 100); }

// A full table in pictures of other programs: one whose encoder goes on for
// 280 codes with the table full, one that clears before it fills.
TEST_F(SharedGifPictures, AFullTableIsAnErrorOnlyForACodeThatIsNotTheClearCode) {
    const std::string ancell = GifFixtureDir + "/ancell/";
    EXPECT_EQ(DecodeOntoRecordingScreen(ancell + "4095-codes.gif").error, GifTableFull);
    ResetSplash();
    EXPECT_EQ(DecodeOntoRecordingScreen(ancell + "4095-codes-clear.gif").error, 0);
}

}  // namespace
