#include "extractor/io_report.h"

#include "extractor/run_outcome.h"
#include "platform/console.h"
#include "platform/process.h"
#ifndef TARGET_DOS
#include "common/shown_name.h"
#endif

uint16_t ioResult = 0;

void WriteText(const char* text) { ConsoleWriteText(text); }
void WriteString(const CountedString& text) { ConsoleWrite(text.text, text.length); }
void WriteEmptyLine() { ConsoleNewLine(); }

void WriteName(const char* text, uint16_t length) {
#ifdef TARGET_DOS
    ConsoleWrite(text, length);
#else
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (uint16_t i = 0; i < length;) {
        uint8_t printable = PrintableCharBytes(bytes + i, static_cast<uint16_t>(length - i));
        if (printable > 0) {
            ConsoleWrite(text + i, printable);
            i = static_cast<uint16_t>(i + printable);
        } else {
            char escaped[ShownByteLength + 1];
            EscapeByte(bytes[i++], escaped);
            ConsoleWrite(escaped, ShownByteLength);
        }
    }
#endif
}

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

// The one failure the extractor does not handle itself: the report and the
// exit code are those the run-time support of DOS programs gave.
void AbortOnReadError(uint16_t error) {
    CountedString line;
    Assign(line, "Runtime error ");
    AppendDecimal(line, error);
    AppendText(line, " reading archive\r\n");
    WriteStandardOutput(line.text);
    ExitProgram(static_cast<uint8_t>(error));
}

void ReportDecodingDamage(const char* message) {
    WriteEmptyLine();
    WriteLine(message);
    WriteEmptyLine();
    WriteText("Press a key to continue ...");
    ConsoleReadKey();
}

void FatalDecodingDamage(const CountedString& message) {
    WriteEmptyLine();
    WriteString(message);
    WriteEmptyLine();
    runOutcome.runFailed = true;
    ExitProgram(0);
}
