// The GIF decoder on our own pictures, laid out as the shared pictures of
// other programs are (shared/ tests those when their folder is there).
#include <gtest/gtest.h>

#include "gif_picture_checks.h"
#include "splash_fixture.h"

namespace {

const std::string OwnGifFixtureDir = OWN_GIF_FIXTURES_DIR;

class OwnGifPictures : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }
};

TEST_F(OwnGifPictures, EveryPictureWithAReferenceGivesItsIndices) {
    std::vector<PictureRow> rows = ReadPictureTable(OwnGifFixtureDir);
    ASSERT_FALSE(rows.empty());
    ExpectReferencesMatched(rows, static_cast<int>(rows.size()));
}

// Most encoders fill the table's last entry and send the clear code as the
// very next code (so do nine of the shared pictures and ours): that is
// clean. Only codes sent while the table is full record error 9.
TEST_F(OwnGifPictures, ACleanPictureLeavesNoErrorAndCodesWithTheTableFullLeave9) {
    ExpectCleanPicturesClean(ReadPictureTable(OwnGifFixtureDir));
}

TEST_F(OwnGifPictures, EveryFileEndsInAnOrderlyWay) { ExpectEveryFileEndsInOrder(OwnGifFixtureDir, 1); }

}  // namespace
