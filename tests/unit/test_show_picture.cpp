// ShowPicture's sequence on the host: the line, the mode, the blanked
// drawing, the colours, the click and its pitch, and the two ways it ends
// the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "splash/show_picture.h"
#include "splash_fixture.h"
#include "temp_dir.h"

namespace {

class ShowPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSplash(); }

    std::string Write(const std::vector<uint16_t>& codes) {
        GifLayout layout;
        layout.width = 2;
        layout.height = 2;
        layout.global = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {4, 8, 12}};
        layout.data = SubBlocks(PackCodes(codes, 2));
        WriteWholeFile(dir / "p.gif", GifFile(layout));
        return dir / "p.gif";
    }

    int ShowAndExpectExit(const std::string& path) {
        try {
            ShowPicture(SplashName(path));
        } catch (const HostProgramExit& exit) {
            return exit.exitCode;
        }
        return -1;
    }

    TempDir dir;
};

TEST_F(ShowPictureTest, DrawsBlankedThenClicksAndShowsThePicture) {
    ShowPicture(SplashName(Write({4, 0, 1, 2, 3, 5})));
    const RecordingVideo& card = HostRecordingVideo();
    EXPECT_EQ(HostConsoleTranscript(), "nb coul: 4\n");
    EXPECT_EQ(card.calls, (std::vector<std::string>{"mode 101", "info 101"}));
    EXPECT_EQ(card.writesWhileRefreshOn, 0u);
    EXPECT_EQ(card.rowWrites, 2u);
    EXPECT_TRUE(HostVideo().refreshOn);
    EXPECT_EQ(RecordedFrame(3, 3, 640), (std::vector<uint8_t>{0, 1, 0, 2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(card.dac[0][0], 63);
    EXPECT_EQ(card.dac[3][2], 3);
    EXPECT_EQ(HostSpeakerEvents(), (std::vector<std::string>{"on 200", "delay 0", "off"}));
}

TEST_F(ShowPictureTest, AProblemInTheDataGivesTheHighClick) {
    ShowPicture(SplashName(Write({4, 0, 7, 5})));  // 7 is above nextCode
    EXPECT_EQ(HostSpeakerEvents(), (std::vector<std::string>{"on 1100", "delay 0", "off"}));
    EXPECT_TRUE(HostVideo().refreshOn);
}

// The table filled to its last entry and the clear code next, as most
// encoders write: a clean picture.
TEST_F(ShowPictureTest, AFilledTableClearedAtOnceGivesTheLowClick) {
    ShowPicture(SplashName(std::string(OWN_GIF_FIXTURES_DIR) + "/made/filled-table-cleared-at-once.gif"));
    EXPECT_EQ(HostSpeakerEvents(), (std::vector<std::string>{"on 200", "delay 0", "off"}));
}

TEST_F(ShowPictureTest, WithoutVesaTheTwoLinesAndExitCode1OnTheTextScreen) {
    HostRecordingVideo().setModeAnswer = 0x4F02;  // no VESA BIOS: AX unchanged
    HostRecordingVideo().modeInfoAnswer = 0x4F01;
    EXPECT_EQ(ShowAndExpectExit(Write({4, 0, 5})), 1);
    EXPECT_EQ(HostConsoleTranscript(),
              "nb coul: 4\n\xFE Unable to locate vesa videomode!\n\xFE Run: INSTALL -NOVESA \n");
    EXPECT_EQ(HostVideo().mode, ColourTextMode80x25);
    EXPECT_EQ(HostVideo().modeSets, 0u);  // the screen was never left
    EXPECT_TRUE(HostVideo().refreshOn);
    EXPECT_TRUE(HostSpeakerEvents().empty());
}

// A BIOS that takes the mode and then gives no usable information has left
// the screen in graphics: text mode comes back before the messages.
TEST_F(ShowPictureTest, AModeTakenButNotUsableLeavesTheMessagesReadable) {
    HostRecordingVideo().modeInfoAnswer = 0x0000;
    memset(HostRecordingVideo().modeInfo, 0, sizeof HostRecordingVideo().modeInfo);
    EXPECT_EQ(ShowAndExpectExit(Write({4, 0, 5})), 1);
    EXPECT_EQ(HostVideo().mode, ColourTextMode80x25);
    EXPECT_EQ(HostVideo().modeSets, 1u);
    EXPECT_EQ(HostScreenRow(0), "nb coul: 4");
    EXPECT_EQ(HostScreenRow(1), "\xFE Unable to locate vesa videomode!");
    EXPECT_EQ(HostScreenRow(2), "\xFE Run: INSTALL -NOVESA");
    EXPECT_TRUE(HostVideo().refreshOn);
}

TEST_F(ShowPictureTest, APictureThatCannotBeOpenedEndsWith1AndTouchesNothing) {
    EXPECT_EQ(ShowAndExpectExit(dir / "missing.gif"), 1);
    EXPECT_EQ(HostConsoleTranscript(), "");
    EXPECT_TRUE(HostRecordingVideo().calls.empty());
    EXPECT_EQ(HostVideo().modeSets, 0u);
}

}  // namespace
