#include "extractor/host/member_positions.h"

#include <string>

#include "extractor/archive_input.h"
#include "extractor/host/native_report.h"
#include "extractor/member_header.h"
#include "platform/files.h"

namespace {

struct MemberPositions {
    bool known;            // the offsets could be had
    uint32_t dataStart;    // of the current member
    uint32_t archiveSize;  // taken at the first member
    bool sized;
    std::string cutMember;  // shown name of a member whose data runs past the end
};

MemberPositions positions;

bool TakeArchiveSize() {
    uint32_t here = 0, end = 0;
    if (SeekFile(archiveInput.handle, SeekFromCurrent, 0, here) != 0) return false;
    if (SeekFile(archiveInput.handle, SeekFromEnd, 0, end) != 0) return false;
    if (SeekFile(archiveInput.handle, SeekFromStart, static_cast<int32_t>(here), here) != 0) return false;
    positions.archiveSize = end;
    return true;
}

}  // namespace

bool ArchiveOffset(uint32_t& offset) {
    uint32_t position = 0;
    if (SeekFile(archiveInput.handle, SeekFromCurrent, 0, position) != 0) return false;
    uint32_t unread = archiveInput.inPos <= archiveInput.inCount ? archiveInput.inCount + 1u - archiveInput.inPos : 0;
    offset = position - unread;
    return true;
}

void NoteMemberStart() {
    // The input ran dry inside the header (its name or extra field): what
    // was read past the end is filler, no member's name.
    if (archiveInput.inputEnded) EndAtCutHeader();
    if (!positions.sized) positions.sized = TakeArchiveSize();
    positions.known = positions.sized && ArchiveOffset(positions.dataStart);
}

uint32_t MemberHeaderOffset() {
    return positions.dataStart - LocalHeaderBytes - memberHeader.nameLength - memberHeader.extraLength;
}

bool MemberHeaderOffsetKnown() { return positions.known; }

void NoteMemberEnd() {
    if (!positions.known || !positions.cutMember.empty()) return;
    if (static_cast<uint64_t>(positions.dataStart) + memberHeader.compressedSize > positions.archiveSize)
        positions.cutMember = ShownMemberName();
}

bool ReportArchiveEnd() {
    if (archiveInput.centralDirectoryMet) return true;
    if (!positions.cutMember.empty())
        WriteProblem(ShownArchiveName(), "the archive ends in the middle of member " + positions.cutMember);
    else
        WriteProblem(ShownArchiveName(), "the archive ends before its central directory");
    return false;
}
