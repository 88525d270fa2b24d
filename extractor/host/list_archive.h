// gorax -l: one line per selected member (size, packed size, method, date
// and time, CRC-32, name) under a heading, then a total line, on standard
// output. The native tool's alone; the members are read by the extractor's
// own header reading and selection.
#pragma once
#include <stdint.h>
#include <string>

// The compression method as the listing names it: ours by the names pakmake
// gives them ("stored", "shrunk", "reduced1" to "reduced4"), the other
// methods of the ZIP family by theirs, anything else as "method N".
std::string MemberMethodName(uint16_t method);

// Lists the archive of extractorOptions; the run's outcome is in runOutcome.
void ListArchive();
