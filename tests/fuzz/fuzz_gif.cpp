// libFuzzer target: any bytes as a picture file, shown by ShowPicture over
// the recording card the way the installer shows it: once from a fresh
// start, then once more with the decoder and display state the first
// showing left (as the installer's second and third pictures find it).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/host/doubles/recording_video.h"
#include "splash/gif_decoder.h"
#include "splash/show_picture.h"
#include "splash/vesa_display.h"

namespace {

// The picture goes into a scratch directory inside the current one
// (scripts/run-fuzz.sh runs each process in a work directory of its own and
// removes that at the end), removed again when the process ends normally.
// Plain storage, so that it outlives every destructor run at exit.
char scratchDirectory[4096];
char picturePath[4096 + 8];

const char* PicturePath() {
    if (scratchDirectory[0]) return picturePath;
    char pattern[] = "gif-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || !realpath(pattern, scratchDirectory)) abort();
    snprintf(picturePath, sizeof picturePath, "%s/P.GIF", scratchDirectory);
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchDirectory, ignored);
    });
    return picturePath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fopen(PicturePath(), "wb");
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
    Assign(name, PicturePath());
    for (int showing = 0; showing < 2; ++showing) {
        try {
            ShowPicture(name);
        } catch (const HostProgramExit&) {
            abort();  // the file is there and the card has the mode: nothing may end the program
        }
    }
    return 0;
}
