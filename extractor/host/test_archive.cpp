#include "extractor/host/test_archive.h"

#include <stdio.h>

#include <string>

#include "common/shown_name.h"
#include "extractor/archive_input.h"
#include "extractor/extract_member.h"
#include "extractor/host/list_archive.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"
#include "extractor/run_outcome.h"
#include "extractor/unreduce.h"
#include "extractor/unshrink.h"

namespace {

struct TestProgress {
    bool started;    // a member was reached
    bool decoding;   // the current member is being decoded
    bool finished;   // the member list ended
};

TestProgress progress;

bool IsReduced(uint16_t method) { return method >= MethodReduced1 && method <= MethodReduced4; }

std::string Hex32(uint32_t value) {
    char text[9];
    snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

// What stops a member from being decoded at all, as extraction decides it
// before a file is created; empty when it can be.
std::string WhyNotDecodable() {
    uint16_t method = memberHeader.method;
    if (method != MethodStored && method != MethodShrunk && !IsReduced(method))
        return "compression method " + std::to_string(method) + " (" + MemberMethodName(method) +
               "), which gorax cannot decode";
    if (memberHeader.flags & FlagEncrypted) return "encrypted, which gorax cannot decode";
    if (memberHeader.uncompressedSize != 0 && (memberHeader.compressedSize == 0 || !ArchiveHasMore()))
        return "its data is missing";
    return "";
}

// Decodes into nothing with the method's tables in place; what is wrong
// with what came out, empty when nothing is.
std::string DecodeProblems() {
    uint16_t method = memberHeader.method;
    if (method == MethodShrunk && !AllocateUnshrinkTables()) {
        FreeUnshrinkTables();
        SkipArchiveBytes(memberHeader.compressedSize);
        return "not enough memory to unshrink it";
    }
    if (IsReduced(method) && !AllocateUnreduceTables()) {
        FreeUnreduceTables();
        SkipArchiveBytes(memberHeader.compressedSize);
        return "not enough memory to unreduce it";
    }
    // A decoder that meets data against its method's rules says so and
    // goes on; the member is bad whatever its CRC says then.
    bool damagedBefore = runOutcome.damageReported;
    runOutcome.damageReported = false;
    DiscardOutput();
    progress.decoding = true;
    MemberCheck check = DecodeMember();
    progress.decoding = false;
    bool damaged = runOutcome.damageReported;
    runOutcome.damageReported = damagedBefore || damaged;
    if (method == MethodShrunk) FreeUnshrinkTables();
    if (IsReduced(method)) FreeUnreduceTables();

    std::string problems;
    auto add = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "; ") + problem; };
    if (damaged) add("its data breaks the rules of its method");
    if (check.crcFails)
        add("its CRC-32 is " + Hex32(memberOutput.runningCrc) + ", not " + Hex32(memberHeader.crc32) +
            " as its header says");
    if (check.sizeDiffers)
        add("its size is " + std::to_string(memberOutput.memberBytesOut) + ", not " +
            std::to_string(memberHeader.uncompressedSize) + " as its header says");
    return problems;
}

std::string ShownMemberName() { return ShownName(memberHeader.memberName.text, memberHeader.memberName.length); }

void WriteTotal(const char* ending) {
    unsigned long tested = static_cast<unsigned long>(runOutcome.membersSelected);
    unsigned long bad = static_cast<unsigned long>(runOutcome.membersFailed);
    if (bad == 0)
        printf("%lu member%s tested, all good%s\n", tested, tested == 1 ? "" : "s", ending);
    else
        printf("%lu member%s tested, %lu bad%s\n", tested, tested == 1 ? "" : "s", bad, ending);
}

void TestMember() {
    progress.started = true;
    ++runOutcome.membersSelected;
    std::string problems = WhyNotDecodable();
    if (problems.empty())
        problems = DecodeProblems();
    else
        SkipArchiveBytes(memberHeader.compressedSize);
    std::string name = ShownMemberName();
    if (problems.empty()) {
        printf("OK   %s\n", name.c_str());
    } else {
        ++runOutcome.membersFailed;
        printf("BAD  %s: %s\n", name.c_str(), problems.c_str());
    }
}

}  // namespace

void TestArchive() {
    progress = TestProgress{};
    ProcessMembers(TestMember);
    progress.finished = true;
    WriteTotal("");
}

void FinishTestEarly() {
    if (!progress.started || progress.finished) return;
    progress.finished = true;
    if (progress.decoding) {
        ++runOutcome.membersFailed;
        printf("BAD  %s: its data is damaged past decoding\n", ShownMemberName().c_str());
    }
    WriteTotal("; the rest of the archive is not tested");
}
