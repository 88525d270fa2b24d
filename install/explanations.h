// The installer's explanation texts, each written as one block at its point
// of the sequence.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"

enum ExplanationKind : uint8_t {
    Welcome = 0,
    CopyHeading = 1,
    ConfigNotice = 2,
    FirstRunNotice = 3,
    ExtractNotice = 4,
};

void ShowExplanation(ExplanationKind kind);
// The notes for the operator at the end, down to the last key wait.
void ShowClosingNotes(const CountedString& installDir);
