#include "extractor/io_report.h"

#include "extractor/run_outcome.h"
#include "platform/console.h"
#include "platform/process.h"

uint16_t ioResult = 0;

void WriteText(const char* text) { ConsoleWriteText(text); }
void WriteString(const CountedString& text) { ConsoleWrite(text.text, text.length); }
void WriteEmptyLine() { ConsoleNewLine(); }

void WriteLine(const char* text) {
    ConsoleWriteText(text);
    ConsoleNewLine();
}

bool ReportIOResult() {
    uint16_t result = ioResult;
    ioResult = 0;
    switch (result) {
    case 0:
        return true;
    case 2:
        WriteLine("File Not Found");
        break;
    case 3:
        WriteLine("Path Not Found");
        break;
    case 5:
        WriteLine("Access Denied");
        break;
    case IoResultDiskFull:
        WriteLine("Disk Full");
        break;
    default: {
        CountedString line;
        Assign(line, "I/O Error # ");
        AppendDecimal(line, result);
        WriteString(line);
        WriteEmptyLine();
        break;
    }
    }
    return false;
}

void FatalError(const char* message) {
    runOutcome.runFailed = true;
    WriteLine(message);
    ExitProgram(0);
}
