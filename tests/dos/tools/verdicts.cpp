/*
 * Builds each verdict in one shared line buffer and hands it to a file that stays open for the
 * whole run. The checks begin the line through Start or Fail, append what they have to add and
 * finish with Write; since beginning a line clears the buffer, one that was not written is lost.
 * OpenVerdicts must come before the first check and CloseVerdicts after the last.
 */
#include "tests/dos/tools/verdicts.h"

#include "platform/files.h"
#include "tests/dos/tools/line_buffer.h"

namespace {

FileHandle verdicts;
CountedString line;
uint16_t failures;

void Write() { WriteLine(verdicts, line); }

void Start(const char* kind, const char* name) {
    Clear(line);
    AppendText(line, kind);
    AppendText(line, " ");
    AppendText(line, name);
}

// Counts the failure but only begins the line: the caller appends the detail and calls Write.
void Fail(const char* name) {
    ++failures;
    Start("fail", name);
}

// The loop stops at the first difference or at the end of a, so the last comparison also tells a
// prefix apart: "ab" against "abc" ends with 0 against 'c'.
bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

bool OpenVerdicts(const char* path) { return CreateFile(path, 0, verdicts) == 0; }

void CloseVerdicts() {
    Clear(line);
    AppendText(line, "done");
    Write();
    CloseFile(verdicts);
}

uint16_t VerdictFailures() { return failures; }

void ExpectTrue(const char* name, bool condition, const char* detail) {
    if (condition) {
        Start("ok", name);
    } else {
        Fail(name);
        AppendText(line, " ");
        AppendText(line, detail);
    }
    Write();
}

void ExpectEqual(const char* name, uint32_t got, uint32_t expected) {
    if (got == expected) {
        Start("ok", name);
    } else {
        Fail(name);
        AppendText(line, " got ");
        AppendDecimal(line, got);
        AppendText(line, " expected ");
        AppendDecimal(line, expected);
    }
    Write();
}

void ExpectText(const char* name, const char* got, const char* expected) {
    if (SameText(got, expected)) {
        Start("ok", name);
    } else {
        Fail(name);
        AppendText(line, " got \"");
        AppendText(line, got);
        AppendText(line, "\" expected \"");
        AppendText(line, expected);
        AppendText(line, "\"");
    }
    Write();
}

void Info(const char* name, uint32_t value) {
    Start("info", name);
    AppendText(line, " ");
    AppendDecimal(line, value);
    Write();
}

void InfoText(const char* name, const char* value) {
    Start("info", name);
    AppendText(line, " ");
    AppendText(line, value);
    Write();
}
