#include "extractor/extract_member.h"

#include "common/member_name.h"

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "extractor/command_line.h"
#include "extractor/io_report.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"
#include "extractor/output_path_check.h"
#include "extractor/path_text.h"
#include "extractor/run_outcome.h"
#include "extractor/unreduce.h"
#include "extractor/unshrink.h"
#include "extractor/wildcard.h"

namespace {

bool IsReduced(uint16_t method) { return method >= MethodReduced1 && method <= MethodReduced4; }

bool descriptorPassed;  // the current member's data descriptor has been read

const char RefusedOutsideText[] = "Refusing to write outside the target directory: ";
const char RefusedDeviceText[] = "Refusing to write to a device: ";

void WriteMemberName() { WriteName(memberHeader.memberName.text, memberHeader.memberName.length); }

void WriteSkippingLine() {
    WriteText("Skipping ");
    WriteMemberName();
    WriteLine(" ...");
}

// The member's data is passed over; nothing is written for it.
void SkipMemberData() {
    ++runOutcome.membersFailed;
    WriteSkippingLine();
    SkipArchiveBytes(memberHeader.compressedSize);
}

// A member that is not written: its reason, then the "Skipping" line.
void RefuseMember(const char* reason) {
    WriteText(reason);
    WriteMemberName();
    WriteEmptyLine();
    SkipMemberData();
}

// The target directory followed by the member's name; false when that does
// not fit a path (it is never cut short: two members could land on one name).
bool OutputPath(PathText& path) {
    path = extractorOptions.targetDir;
    return AppendToPath(path, memberHeader.memberName.text, memberHeader.memberName.length);
}

// Stops where the archive ends, whatever the header claims. GORAX.EXE moves
// whole runs from the archive into the output buffer, read straight into it
// where they can be, so that its writes stay whole blocks; the native tool
// writes the bytes from where they are (the input buffer, views of the
// archive), with no copy at all.
void CopyStoredMember() {
#ifdef TARGET_DOS
    uint16_t count;
    while ((count = ReadCompressedRun(memberOutput.buffer, memberOutput.outPos - 1, OutputRoom())) > 0)
        CountOutputRun(count);
#else
    enum : uint32_t { ViewBytes = 4 * 1024 * 1024 };
    FarPointer view;
    uint32_t count;
    while ((count = ViewCompressedRun(ViewBytes, view)) > 0) WriteOutputThrough(view, count);
    EndFileView();
#endif
}

// A member with a size in its header and no data at all (none given, or the
// archive ends at its header): nothing of it can come out.
bool MemberDataMissing() {
    return memberHeader.uncompressedSize != 0 && (memberHeader.compressedSize == 0 || !ArchiveHasMore());
}

void WarnAboutCrc() {
    CountedString line, hex;
    PathText path;
    OutputPath(path);
    WriteEmptyLine();
    WriteText("WARNING: File ");
    WriteName(path.text, path.length);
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
    PathText path;
    OutputPath(path);
    WriteEmptyLine();
    WriteText("WARNING: File ");
    WriteName(path.text, path.length);
    Assign(line, " is damaged: its size is ");
    AppendDecimal(line, memberOutput.memberBytesOut);
    AppendText(line, ", not ");
    AppendDecimal(line, memberHeader.uncompressedSize);
    AppendChar(line, '!');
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
    if (extractorOptions.patternCount == 0) return true;
    for (uint16_t i = 0; i < extractorOptions.patternCount; ++i)
        if (MatchMemberName(extractorOptions.patterns[i], memberName)) return true;
    return false;
}

void ProcessArchive() { ProcessMembers(ExtractSelectedMember); }

void ProcessMembers(MemberAction takeMember) {
    OpenArchive(extractorOptions.archiveName.text);
    while (ReadMemberHeader()) {
        // A streaming writer that did not know the sizes wrote 0 for them:
        // the extractor reads front to back and cannot tell where the data
        // ends, so it stops rather than guess.
        if (HasDataDescriptor() && memberHeader.compressedSize == 0) {
            WriteMemberName();
            WriteLine(" has its sizes after its data; GORAX cannot tell where it ends.");
            FatalError("The rest of the archive is not read.");
        }
        descriptorPassed = false;
        if (IsSelected(memberHeader.memberName))
            takeMember();
        else
            SkipArchiveBytes(memberHeader.compressedSize);
        TakeDataDescriptor();
    }
    CloseArchive();
}

void TakeDataDescriptor() {
    if (!HasDataDescriptor() || descriptorPassed) return;
    // Streaming writers often leave the header's CRC and size 0 and give
    // them here.
    DataDescriptor descriptor = PassDataDescriptor();
    descriptorPassed = true;
    if (memberHeader.crc32 == 0) memberHeader.crc32 = descriptor.crc32;
    if (memberHeader.uncompressedSize == 0) memberHeader.uncompressedSize = descriptor.uncompressedSize;
}

// Everything that can stop a member is decided before its file is created,
// so that a member that cannot be written leaves an existing file of that
// name alone: the name, the method, the encryption flag, data that is not
// there, the memory for the decoder's tables. The tables are released
// before the next member.
void ExtractSelectedMember() {
    ++runOutcome.membersSelected;
    MemberNameVerdict verdict = JudgeMemberName(memberHeader.memberName.text, memberHeader.memberName.length);
    if (verdict == MemberNameLeavesTarget) return RefuseMember(RefusedOutsideText);
    if (verdict == MemberNameIsDevice) return RefuseMember(RefusedDeviceText);

    uint16_t method = memberHeader.method;
    if (method != MethodStored && method != MethodShrunk && !IsReduced(method))
        return RefuseMember("Unknown compression method used on ");
    if (memberHeader.flags & FlagEncrypted) {
        WriteMemberName();
        WriteLine(" is encrypted");
        return SkipMemberData();
    }
    if (MemberDataMissing()) {
        WriteMemberName();
        WriteLine(" is damaged: its data is missing");
        return SkipMemberData();
    }

    PathText path;
    if (!OutputPath(path)) return RefuseMember("Output path too long: ");
    if (!OutputPathInTarget(path.text)) return RefuseMember(RefusedOutsideText);

    if (method == MethodShrunk && !AllocateUnshrinkTables()) {
        FreeUnshrinkTables();
        WriteLine("Not enough memory available to unshrink!");
        return SkipMemberData();
    }
    if (IsReduced(method) && !AllocateUnreduceTables()) {
        FreeUnreduceTables();
        WriteLine("Not enough memory available to unreduce!");
        return SkipMemberData();
    }

    if (CreateOutputFile(path.text)) {
        if (OutputIsDevice()) {
            // A driver's device under a name no list can know: nothing goes to it.
            RefuseMember(RefusedDeviceText);
        } else {
            ExtractMember();
            CloseOutputFile(memberHeader.modDate, memberHeader.modTime);
        }
    } else {
        ++runOutcome.membersFailed;
        WriteText("Could not open output file ");
        WriteName(path.text, path.length);
        WriteLine("!  Skipping to next file ...");
        SkipArchiveBytes(memberHeader.compressedSize);
    }
    if (method == MethodShrunk) FreeUnshrinkTables();
    if (IsReduced(method)) FreeUnreduceTables();
}

MemberCheck DecodeMember() {
    memberOutput.runningCrc = 0xFFFFFFFFu;
    archiveInput.compressedLeft = memberHeader.compressedSize;
    bitReader.bitReaderFresh = true;
    memberOutput.memberBytesOut = 0;

    uint16_t method = memberHeader.method;
    if (method == MethodStored)
        CopyStoredMember();
    else if (method == MethodShrunk)
        Unshrink();
    else
        Unreduce(static_cast<uint8_t>(method - 1));

    TakeOutputCrc();
    memberOutput.runningCrc = ~memberOutput.runningCrc;
    TakeDataDescriptor();
    return MemberCheck{memberOutput.runningCrc != memberHeader.crc32,
                       memberOutput.memberBytesOut != memberHeader.uncompressedSize};
}

// Decodes into the open output file with the decoder's tables in place, and
// checks the CRC-32 and the size of what came out.
void ExtractMember() {
    MemberCheck check = DecodeMember();
    if (check.crcFails) WarnAboutCrc();
    if (check.sizeDiffers) WarnAboutSize();
    if (check.crcFails || check.sizeDiffers) ++runOutcome.membersFailed;
}
