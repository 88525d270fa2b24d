// Shared set-up of the splash tests: a fresh decoder, display and recording
// card per test, and pictures decoded onto a recording screen as wide as
// the rows the decoder keeps.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/host/doubles/recording_video.h"
#include "splash/gif_decoder.h"
#include "splash/vesa_display.h"

inline CountedString SplashName(const std::string& path) {
    CountedString name;
    Assign(name, path.c_str());
    return name;
}

// Like a fresh start of the program: every field of the decoder and the
// display zero.
inline void ResetSplash() {
    HostResetForTest();
    HostSetExitThrows(true);
    ConsoleOpen();
    memset(&gif, 0, sizeof gif);
    memset(&vesa, 0, sizeof vesa);
    ResetRecordingVideo();
}

struct DecodedPicture {
    uint16_t width = 0, height = 0, keptWidth = 0;
    std::vector<uint8_t> frame;       // keptWidth x height, display order
    std::vector<bool> rowCompleted;  // per row of the picture
    uint8_t error = 0;
};

// Decodes with the state as the earlier pictures left it; the screen is
// keptWidth bytes wide and has no bottom, so every row of the picture lands
// on a row of its own.
inline DecodedPicture DecodeOntoRecordingScreen(const std::string& path) {
    DecodedPicture result;
    ReadGifHeader(SplashName(path));
    result.width = GifImageWidth();
    result.height = GifImageHeight();
    result.keptWidth = result.width < GifRowBufferSize ? result.width : uint16_t(GifRowBufferSize);
    SetRecordingModeInfo(64, 0xC0001234u, result.keptWidth, 0);
    EXPECT_TRUE(SetVesaMode(VesaMode640x480x256));
    DecodeGifImage();
    CloseGifFile();
    result.error = gif.gifError;
    result.frame = RecordedFrame(result.keptWidth, result.height, result.keptWidth);
    for (uint32_t y = 0; y < result.height; ++y)
        result.rowCompleted.push_back(result.keptWidth != 0 && RecordedWrite(y * result.keptWidth));
    return result;
}
