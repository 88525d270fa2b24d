// A member's output path is the target directory followed by the member's
// name. A name that is absolute, carries a drive, or climbs with ".." would
// put the file outside the target directory; such members are not written.
#pragma once
#include "common/counted_string.h"

bool NameStaysInTarget(const CountedString& memberName);
