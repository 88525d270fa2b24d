// gif_decode_speed REPEAT FILE...: decodes each picture REPEAT times with
// the splash decoder onto the host's recording card (a screen as wide as the
// picture's kept rows, with no bottom, so every row is drawn) and prints,
// per file, "<median microseconds> <pixels> <file>".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/host/doubles/recording_video.h"
#include "splash/gif_decoder.h"
#include "splash/vesa_display.h"

namespace {

double DecodeOnce(const char* path, uint32_t& pixels) {
    HostResetForTest();
    ConsoleOpen();
    memset(&gif, 0, sizeof gif);
    memset(&vesa, 0, sizeof vesa);
    ResetRecordingVideo();
    CountedString name;
    Assign(name, path);
    auto start = std::chrono::steady_clock::now();
    ReadGifHeader(name);
    uint16_t width = GifImageWidth();
    uint16_t kept = width < GifRowBufferSize ? width : uint16_t(GifRowBufferSize);
    SetRecordingModeInfo(64, 0xC0001234u, kept, 0);
    SetVesaMode(VesaMode640x480x256);
    DecodeGifImage();
    CloseGifFile();
    auto end = std::chrono::steady_clock::now();
    pixels = static_cast<uint32_t>(width) * GifImageHeight();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: gif_decode_speed REPEAT FILE...\n");
        return 2;
    }
    int repeat = atoi(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::vector<double> times;
        uint32_t pixels = 0;
        for (int run = 0; run < repeat; ++run) times.push_back(DecodeOnce(argv[i], pixels));
        std::sort(times.begin(), times.end());
        printf("%.1f %u %s\n", times[times.size() / 2], pixels, argv[i]);
    }
    return 0;
}
