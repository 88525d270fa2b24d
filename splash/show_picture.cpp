#include "splash/show_picture.h"

#include "platform/console.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "splash/gif_decoder.h"
#include "splash/vesa_display.h"

namespace {

// Byte 254 of code page 437, a small filled square, starts both lines; the
// second ends with a blank.
const char NoVesaLine[] = "\xFE Unable to locate vesa videomode!";
const char RunWithoutVesaLine[] = "\xFE Run: INSTALL -NOVESA ";

enum : uint16_t { CleanClickHertz = 200, ErrorClickHertz = 1100, ClickMilliseconds = 0 };

void WriteLine(const char* text) {
    ConsoleWriteText(text);
    ConsoleNewLine();
}

// The messages must be readable: a BIOS that took the mode but then gave no
// usable information has left the screen in graphics, so text mode comes
// back first, with the colour count line again.
[[noreturn]] void ReportNoVesaMode() {
    CloseGifFile();
    if (vesa.setModeAnswer == VesaSuccess || GetVideoMode() != ColourTextMode80x25) {
        SetVideoMode(ColourTextMode80x25);
        ConsoleOpen();
        WriteColourCountLine();
    }
    WriteLine(NoVesaLine);
    WriteLine(RunWithoutVesaLine);
    ExitProgram(1);
}

void Click() {
    SpeakerOn(gif.gifError == 0 ? CleanClickHertz : ErrorClickHertz);
    DelayMilliseconds(ClickMilliseconds);
    SpeakerOff();
}

}  // namespace

void ShowPicture(const CountedString& fileName) {
    ReadGifHeader(fileName);
    if (!SetVesaMode(VesaMode640x480x256)) ReportNoVesaMode();
    ScreenRefreshOff();
    LoadPictureColours(gif.useLocalColours ? gif.localColours : gif.globalColours, gif.colourCount);
    DecodeGifImage();
    Click();
    CloseGifFile();
    ScreenRefreshOn();
}
