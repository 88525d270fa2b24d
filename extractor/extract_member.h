// The member loop and what happens to each member.
#pragma once
#include <stdint.h>
#include "common/counted_string.h"

void ProcessArchive();
bool IsSelected(const CountedString& memberName);
void ExtractSelectedMember();
void ExtractMember();
// Eight upper-case hexadecimal digits, leading zeros kept, then "h".
void FormatHex32(uint32_t value, CountedString& text);
