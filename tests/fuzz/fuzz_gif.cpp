// libFuzzer target: any bytes as a picture file, shown by ShowPicture over
// the recording card the way the installer shows it: once from a fresh
// start, then once more with the decoder and display state the first
// showing left (as the installer's second and third pictures find it).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/host/host_test_hooks.h"
#include "splash/gif_decoder.h"
#include "splash/host/recording_video.h"
#include "splash/show_picture.h"
#include "splash/vesa_display.h"

namespace {

const std::string& PicturePath() {
    static std::string path = [] {
        char pattern[] = "/dev/shm/gif-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        return std::string(pattern) + "/P.GIF";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fopen(PicturePath().c_str(), "wb");
    if (!file) abort();
    if (size && fwrite(data, 1, size, file) != size) abort();
    fclose(file);

    HostResetForTest();
    HostSetExitThrows(true);
    ConsoleOpen();
    memset(&gif, 0, sizeof gif);
    memset(&vesa, 0, sizeof vesa);
    ResetRecordingVideo();
    CountedString name;
    Assign(name, PicturePath().c_str());
    for (int showing = 0; showing < 2; ++showing) {
        try {
            ShowPicture(name);
        } catch (const HostProgramExit&) {
            abort();  // the file is there and the card has the mode: nothing may end the program
        }
    }
    return 0;
}
