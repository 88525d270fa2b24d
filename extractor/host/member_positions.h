// Where each member lies in the archive, for the native tool: its local
// header's offset (what the Unix modes are found by), and whether its data
// runs past the end of the archive. A whole archive goes on to its central
// directory after its last member; one cut short does not, and the listing,
// the test and the extraction all say so.
#pragma once
#include <stdint.h>

// The offset of the next byte the extractor hands out: the file's position,
// less what the input buffer still holds; false when the system cannot say.
bool ArchiveOffset(uint32_t& offset);
// Called with the member's header read, before its data.
void NoteMemberStart();
// The offset of the current member's local header (NoteMemberStart), and
// whether the system could tell it.
uint32_t MemberHeaderOffset();
bool MemberHeaderOffsetKnown();
// Called where the member's data has been decoded or passed over.
void NoteMemberEnd();
// After the member loop: false, with the line that says so, when the archive
// ended before its central directory (in the middle of a member, or after it).
bool ReportArchiveEnd();
