// GORAX.EXE's lines about members and the member list, as its design gives
// them: a refused member's reason and the "Skipping" line, the CRC and size
// warnings with the output path.
#include "extractor/member_messages.h"

#include "extractor/extractor_options.h"
#include "extractor/io_report.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"
#include "extractor/output_path_check.h"

namespace {

void WriteMemberName() { WriteName(memberHeader.memberName.text, memberHeader.memberName.length); }

// "WARNING: File " and the output path.
void WriteWarningStart() {
    PathText path;
    MemberOutputPath(path);
    WriteEmptyLine();
    WriteText("WARNING: File ");
    WriteName(path.text, path.length);
}

void WarnAboutCrc() {
    CountedString line, hex;
    WriteWarningStart();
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

// What came out is not as long as the header says. The CRC cannot always
// tell: a header's CRC of 0 agrees with nothing at all.
void WarnAboutSize() {
    CountedString line;
    WriteWarningStart();
    Assign(line, " is damaged: its size is ");
    AppendDecimal(line, memberOutput.memberBytesOut);
    AppendText(line, ", not ");
    AppendDecimal(line, memberHeader.uncompressedSize);
    AppendChar(line, '!');
    WriteString(line);
    WriteEmptyLine();
}

}  // namespace

void ReportMemberRefused(MemberRefusal why) {
    switch (why) {
    case RefusalLeavesTarget:
        WriteText("Refusing to write outside the target directory: ");
        WriteMemberName();
        WriteEmptyLine();
        break;
    case RefusalDevice:
        WriteText("Refusing to write to a device: ");
        WriteMemberName();
        WriteEmptyLine();
        break;
    case RefusalUnknownMethod:
        WriteText("Unknown compression method used on ");
        WriteMemberName();
        WriteEmptyLine();
        break;
    case RefusalEncrypted:
        WriteMemberName();
        WriteLine(" is encrypted");
        break;
    case RefusalDataMissing:
        WriteMemberName();
        WriteLine(" is damaged: its data is missing");
        break;
    case RefusalNoMemoryToUnshrink:
        WriteLine("Not enough memory available to unshrink!");
        break;
    case RefusalNoMemoryToUnreduce:
        WriteLine("Not enough memory available to unreduce!");
        break;
    case RefusalPathTooLong:
        WriteText("Output path too long: ");
        WriteMemberName();
        WriteEmptyLine();
        break;
    case RefusalArchiveItself:
        WriteMemberName();
        WriteLine(" is the archive being read");
        break;
    }
    WriteText("Skipping ");
    WriteMemberName();
    WriteLine(" ...");
}

// The decoders' own lines about damage were written when they met it.
void ReportMemberCheck(const MemberCheck& check, bool damaged) {
    (void)damaged;
    if (check.crcFails) WarnAboutCrc();
    if (check.sizeDiffers) WarnAboutSize();
}

void ReportSizesAfterData() {
    WriteMemberName();
    WriteLine(" has its sizes after its data; GORAX cannot tell where it ends.");
    FatalError("The rest of the archive is not read.");
}

void ReportBadHeader(bool endRecord) {
    (void)endRecord;
    WriteText("Missing or invalid local file header in ");
    FatalError(extractorOptions.archiveName.text);
}
