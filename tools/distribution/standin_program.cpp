// STANDIN.EXE: what every program of the package that the installer only
// copies stands in for. The distribution builder appends a line naming the
// program to each copy; DOS loads only the image the header describes, so
// the copies differ on disk and all run this.
#include "platform/console.h"

void ProgramMain() {
    ConsoleOpen();
    ConsoleWriteText("This is a stand-in for a program of the Tavero package.");
    ConsoleNewLine();
}
