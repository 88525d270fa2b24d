#include "extractor/host/list_archive.h"

#include <stdio.h>

#include "common/shown_name.h"
#include "extractor/archive_input.h"
#include "extractor/extract_member.h"
#include "extractor/host/member_positions.h"
#include "extractor/member_header.h"
#include "extractor/run_outcome.h"

namespace {

struct Listing {
    bool headed;
    uint32_t members;
    uint64_t bytes, packedBytes;  // 65535 members of 4 GiB do not fit 32 bits
};

Listing listing;

void WriteHeading() {
    if (listing.headed) return;
    listing.headed = true;
    printf("%10s %10s  %-9s %-10s %-8s  %-8s  %s\n", "Size", "Packed", "Method", "Date", "Time", "CRC-32", "Name");
}

// The packed DOS date and time as they stand, fields out of range too: a
// listing shows what the header holds.
void WriteMemberLine() {
    uint16_t date = memberHeader.modDate, time = memberHeader.modTime;
    printf("%10lu %10lu  %-9s %04u-%02u-%02u %02u:%02u:%02u  %08lX  %s\n",
           static_cast<unsigned long>(memberHeader.uncompressedSize),
           static_cast<unsigned long>(memberHeader.compressedSize), MemberMethodName(memberHeader.method).c_str(),
           1980u + (date >> 9), (date >> 5) & 0x0Fu, date & 0x1Fu, time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2,
           static_cast<unsigned long>(memberHeader.crc32),
           ShownName(memberHeader.memberName.text, memberHeader.memberName.length).c_str());
}

// Each selected member: its data is passed over, then its data descriptor
// (whose CRC and size stand in for a header's zeros) before its line.
void ListMember() {
    NoteMemberStart();  // a header cut short ends the run here, uncounted
    ++runOutcome.membersSelected;
    SkipArchiveBytes(memberHeader.compressedSize);
    NoteMemberEnd();
    TakeDataDescriptor();
    WriteHeading();
    WriteMemberLine();
    ++listing.members;
    listing.bytes += memberHeader.uncompressedSize;
    listing.packedBytes += memberHeader.compressedSize;
}

}  // namespace

std::string MemberMethodName(uint16_t method) {
    static const struct {
        uint16_t method;
        const char* name;
    } Names[] = {
        {0, "stored"},    {1, "shrunk"},    {2, "reduced1"}, {3, "reduced2"},  {4, "reduced3"},
        {5, "reduced4"},  {6, "imploded"},  {7, "tokenized"}, {8, "deflated"}, {9, "deflate64"},
        {10, "terse"},    {12, "bzip2"},    {14, "lzma"},    {93, "zstd"},     {95, "xz"},
        {96, "jpeg"},     {97, "wavpack"},  {98, "ppmd"},    {99, "aes"},
    };
    for (const auto& entry : Names)
        if (entry.method == method) return entry.name;
    return "method " + std::to_string(method);
}

void ListArchive() {
    listing = Listing{};
    ProcessMembers(ListMember);
    WriteHeading();
    printf("%10llu %10llu  %-9s %-10s %-8s  %-8s  %lu member%s\n", static_cast<unsigned long long>(listing.bytes),
           static_cast<unsigned long long>(listing.packedBytes), "", "", "", "",
           static_cast<unsigned long>(listing.members), listing.members == 1 ? "" : "s");
}
