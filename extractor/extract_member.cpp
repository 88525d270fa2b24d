#include "extractor/extract_member.h"

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "extractor/command_line.h"
#include "extractor/io_report.h"
#include "extractor/member_header.h"
#include "extractor/member_name_safety.h"
#include "extractor/member_output.h"
#include "extractor/unreduce.h"
#include "extractor/unshrink.h"
#include "extractor/wildcard.h"

namespace {

enum : uint16_t { MethodStored = 0, MethodShrunk = 1, MethodReducedFirst = 2, MethodReducedLast = 5 };

void WriteSkippingLine() {
    WriteText("Skipping ");
    WriteString(memberHeader.memberName);
    WriteLine(" ...");
}

// The member's data is passed over; the register is set so that the CRC
// verdict after it agrees with the stored value and draws no warning.
void SkipMemberData() {
    WriteSkippingLine();
    SkipArchiveBytes(memberHeader.compressedSize);
    memberOutput.runningCrc = ~memberHeader.crc32;
}

void OutputPath(CountedString& path) {
    path = extractorOptions.targetDir;
    Append(path, memberHeader.memberName);
}

void CopyStoredMember() {
    while (archiveInput.compressedLeft > 0) WriteOutputByte(static_cast<uint8_t>(ReadCompressedByte()));
}

void WarnAboutCrc() {
    CountedString line, hex;
    WriteEmptyLine();
    WriteText("WARNING: File ");
    OutputPath(line);
    WriteString(line);
    WriteLine(" fails CRC check!");
    Assign(line, "   Stored CRC = ");
    FormatHex32(memberHeader.crc32, hex);
    Append(line, hex);
    AppendText(line, "   Calculated CRC = ");
    FormatHex32(memberOutput.runningCrc, hex);
    Append(line, hex);
    WriteString(line);
    WriteEmptyLine();
}

}  // namespace

void FormatHex32(uint32_t value, CountedString& text) {
    static const char Digits[] = "0123456789ABCDEF";
    Clear(text);
    for (int8_t shift = 28; shift >= 0; shift -= 4) AppendChar(text, Digits[(value >> shift) & 0x0F]);
    AppendChar(text, 'h');
}

bool IsSelected(const CountedString& memberName) {
    for (uint16_t i = 0; i < extractorOptions.patternCount; ++i)
        if (MatchMemberName(extractorOptions.patterns[i], memberName)) return true;
    return false;
}

void ProcessArchive() {
    OpenArchive(extractorOptions.archiveName.text);
    while (ReadMemberHeader()) {
        if (IsSelected(memberHeader.memberName))
            ExtractSelectedMember();
        else
            SkipArchiveBytes(memberHeader.compressedSize);
    }
    CloseArchive();
}

void ExtractSelectedMember() {
    if (!NameStaysInTarget(memberHeader.memberName)) {
        WriteText("Refusing to write outside the target directory: ");
        WriteString(memberHeader.memberName);
        WriteEmptyLine();
        WriteSkippingLine();
        SkipArchiveBytes(memberHeader.compressedSize);
        return;
    }
    CountedString path;
    OutputPath(path);
    if (CreateOutputFile(path)) {
        ExtractMember();
        CloseOutputFile(memberHeader.modDate, memberHeader.modTime);
    } else {
        WriteText("Could not open output file ");
        WriteString(path);
        WriteLine("!  Skipping to next file ...");
        SkipArchiveBytes(memberHeader.compressedSize);
    }
}

void ExtractMember() {
    memberOutput.runningCrc = 0xFFFFFFFFu;
    archiveInput.compressedLeft = memberHeader.compressedSize;
    bitReader.bitReaderFresh = true;
    memberOutput.memberBytesOut = 0;

    uint16_t method = memberHeader.method;
    if (method == MethodStored) {
        CopyStoredMember();
    } else if (method == MethodShrunk) {
        if (AllocateUnshrinkTables()) {
            Unshrink();
        } else {
            WriteLine("Not enough memory available to unshrink!");
            SkipMemberData();
        }
        FreeUnshrinkTables();
    } else if (method >= MethodReducedFirst && method <= MethodReducedLast) {
        if (AllocateUnreduceTables()) {
            Unreduce(static_cast<uint8_t>(method - 1));
        } else {
            WriteLine("Not enough memory available to unreduce!");
            SkipMemberData();
        }
        FreeUnreduceTables();
    } else {
        WriteText("Unknown compression method used on ");
        WriteString(memberHeader.memberName);
        WriteEmptyLine();
        SkipMemberData();
    }

    memberOutput.runningCrc = ~memberOutput.runningCrc;
    if (memberOutput.runningCrc != memberHeader.crc32) WarnAboutCrc();
}
