// The extractor's error paths, each run by failing one call of the host
// platform on purpose (HostFailNext, HostShortWriteNext), and a sweep of
// every failing call over a whole extraction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extractor/memory_blocks.h"
#include "extractor/run_outcome.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/extraction_fixture.h"
#include "tests/unit/fault_sweep.h"
#include "tests/unit/sample_inputs.h"
#include "tools/archive_writer.h"
#include "tools/pak_member.h"

namespace {

class IoFaults : public Extraction {
protected:
    // Two stored members, the first larger than one input block, so that a
    // skip of it needs a seek; the second small.
    ArchiveBuilder TwoMembers() {
        ArchiveBuilder archive;
        Bytes big(3 * IoBufferSize);
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
        archive.Add(StoredMember("BIG", big)).Add(StoredMember("SMALL", BytesOf("small"))).EndOfMembers();
        return archive;
    }
};

TEST_F(IoFaults, FailedOpenAndCreateAreReported) {
    struct Case {
        HostCall call;
        uint16_t error;
        const char* screen;
    } cases[] = {
        {HostCallOpen, 4, "I/O Error # 4\n"},
        {HostCallOpen, 5, "Access Denied\n"},
        {HostCallCreate, 4, "I/O Error # 4\nCould not open output file OUT\\BIG!  Skipping to next file ...\n"},
        {HostCallCreate, 3, "Path Not Found\nCould not open output file OUT\\BIG!  Skipping to next file ...\n"},
    };
    for (const Case& c : cases) {
        ArchiveBuilder archive = TwoMembers();
        GoraxRun run = Extract(archive, "OUT", [&] { HostFailNext(c.call, c.error); });
        EXPECT_EQ(run.screen, c.screen) << c.error;
        EXPECT_EQ(run.exitCode, 0);
        if (c.call == HostCallCreate) {
            EXPECT_EQ(Output("SMALL"), BytesOf("small"));  // the next member follows
        }
    }
}

// The search that tells the target directory from a pattern: one that
// fails ends the run with its error reported; one that finds nothing makes
// the word a pattern, as for a directory that is not there (which selects
// no member: natively a failed run).
TEST_F(IoFaults, ASearchForTheTargetThatFailsEndsTheRunOneThatFindsNothingMakesAPattern) {
    struct Case {
        uint16_t error;
        const char* screen;
    } cases[] = {
        {83, "I/O Error # 83\n"},  // a critical error answered with Fail
        {21, "I/O Error # 21\n"},  // drive not ready
        {3, ""},
        {18, ""},
    };
    for (const Case& c : cases) {
        ArchiveBuilder archive = TwoMembers();
        GoraxRun run = Extract(archive, "OUT", [&] { HostFailCall(HostCallFind, 1, c.error); });
        EXPECT_EQ(run.screen, c.screen) << c.error;
        EXPECT_EQ(run.exitCode, 0) << c.error;
        EXPECT_EQ(run.nativeExitCode, 1) << c.error;
        EXPECT_FALSE(OutputExists("BIG")) << c.error;
        EXPECT_FALSE(FileExistsOnHost(dir / "BIG")) << c.error;
    }
}

// A failed block read of the archive ends the run at once with the error
// number as exit code and one line on standard output, not on the screen.
TEST_F(IoFaults, FailedReadEndsTheRunWithItsErrorNumber) {
    ArchiveBuilder archive = TwoMembers();
    testing::internal::CaptureStdout();
    GoraxRun run = Extract(archive, "OUT", [] { HostFailNext(HostCallRead, 30); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.exitCode, 30);
    EXPECT_EQ(out, "Runtime error 30 reading archive\r\n");
    EXPECT_EQ(run.screen, "");
    EXPECT_FALSE(OutputExists("BIG"));
}

// A skip past the input block seeks; when the seek fails, its report line
// ends the run (exit code 0).
TEST_F(IoFaults, FailedSeekEndsTheRun) {
    ArchiveBuilder archive = TwoMembers();
    GoraxRun run = Extract(archive, "OUT SMALL", [] { HostFailNext(HostCallSeek, 25); });
    EXPECT_EQ(run.screen, "I/O Error # 25\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(OutputExists("SMALL"));
}

// A failed close of an output file is reported and the run goes on; the
// native gorax counts that member as failed: what the system still held
// for it may never reach the disk.
TEST_F(IoFaults, FailedCloseIsReportedAndTheRunGoesOn) {
    ArchiveBuilder archive = TwoMembers();
    GoraxRun run = Extract(archive, "OUT", [] { HostFailNext(HostCallClose, 5); });
    EXPECT_EQ(run.screen, "Access Denied\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.nativeExitCode, 1);
    EXPECT_EQ(Output("BIG").size(), 3u * IoBufferSize);
    EXPECT_EQ(Output("SMALL"), BytesOf("small"));
}

// A failed close of the archive, after the last member, is reported; the
// members are whole, yet the native gorax does not call a run with an
// error line clean.
TEST_F(IoFaults, FailedCloseOfTheArchiveIsReported) {
    ArchiveBuilder archive = TwoMembers();
    GoraxRun run = Extract(archive, "OUT", [] { HostFailCall(HostCallClose, 3, 6); });  // BIG, SMALL, the archive
    EXPECT_EQ(run.screen, "I/O Error # 6\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.nativeExitCode, 1);
    EXPECT_EQ(Output("BIG").size(), 3u * IoBufferSize);
    EXPECT_EQ(Output("SMALL"), BytesOf("small"));
}

// A write that fails, or that writes fewer bytes than asked (a full disk),
// ends the run; the file keeps what earlier writes put there.
TEST_F(IoFaults, FailedAndShortWritesEndTheRun) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        const char* screen;
        size_t kept;
    } cases[] = {
        {"short write", [] { HostShortWriteNext(100); }, "Disk Full\n", 100},
        {"write of nothing", [] { HostShortWriteNext(0); }, "Disk Full\n", 0},
        {"failed write", [] { HostFailNext(HostCallWrite, 29); }, "I/O Error # 29\n", 0},
    };
    for (const Case& c : cases) {
        ArchiveBuilder archive = TwoMembers();
        GoraxRun run = Extract(archive, "OUT", c.setup);
        EXPECT_EQ(run.screen, c.screen) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(Output("BIG").size(), c.kept) << c.what;
        EXPECT_FALSE(OutputExists("SMALL")) << c.what;
        std::filesystem::remove(dir / "OUT/BIG");
    }
}

// One member of each method, most of them in subdirectories (which the
// extractor does not make: the test does), two of them longer than a
// buffer, in an archive of several blocks; and one that "*.*" does not
// select (a backslash puts it in a subdirectory of the current directory),
// passed over with a seek.
struct SweptMember {
    const char* name;
    MethodChoice method;
    Bytes content;
};

const char PassedOver[] = "ELSE\\OVER.BIN";

std::vector<SweptMember> SweptMembers() {
    return {
        {"READ.ME", MethodChoice::Store, SampleText(3000)},
        {PassedOver, MethodChoice::Store, SampleRuns(3 * IoBufferSize)},
        {"DOCS/GUIDE.TXT", MethodChoice::Shrink, SampleText(12000)},
        {"DOCS/OLD/R1.TXT", MethodChoice::Reduce1, SampleText(5000)},
        {"DOCS/OLD/R2.TXT", MethodChoice::Reduce2, SampleLoneDles(4000)},
        {"DATA/R3.BIN", MethodChoice::Reduce3, SampleBinary(6000)},
        {"DATA/R4.BIN", MethodChoice::Reduce4, SampleRuns(9000)},
        {"DATA/STORED.BIN", MethodChoice::Store, SampleBinary(2 * IoBufferSize + 100)},
    };
}

// The whole extraction once per failing call (fault_sweep.h). Each run
// either leaves every member whole and says nothing, or says that it did
// not: a line on the screen, or the failed read's exit code with its line
// on standard output; the native gorax then does not end with 0 (the
// fixture holds every run to that). What would be a success for work not done: a
// silent run, or exit code 0 natively, while a member's file is missing,
// short or not what the member holds.
TEST_F(IoFaults, EveryFailingCallOfAWholeExtractionIsReported) {
    const DosDateTime stamp = {static_cast<uint16_t>((1995 - 1980) << 9 | 3 << 5 | 9), 0};
    std::vector<SweptMember> members = SweptMembers();
    std::vector<PakMember> packed;
    for (const SweptMember& member : members) packed.push_back(MakePakMember(member.name, member.content, member.method, stamp));
    const Bytes archive = BuildPakArchive(packed);
    ASSERT_GT(archive.size(), 2u * IoBufferSize);

    // Answers the members whose files are not whole.
    auto notWhole = [&] {
        std::string names;
        for (const SweptMember& member : members) {
            if (member.name == std::string(PassedOver)) continue;
            if (!OutputExists(member.name) || Output(member.name) != member.content) names += std::string(" ") + member.name;
        }
        return names;
    };
    auto freshTarget = [&] {
        std::filesystem::remove_all(dir / "OUT");
        for (const char* directory : {"OUT/DOCS/OLD", "OUT/DATA"}) std::filesystem::create_directories(dir / directory);
    };

    freshTarget();
    GoraxRun clean = Extract(archive, "OUT");
    ASSERT_EQ(clean.screen, "");
    ASSERT_EQ(clean.nativeExitCode, 0);
    ASSERT_EQ(notWhole(), "");
    ASSERT_EQ(std::distance(std::filesystem::recursive_directory_iterator(dir / "OUT"), {}), 10);  // 7 files, 3 directories
    const SweepPlan plan = PlanSweep(EveryFaultKind());

    SweepFaults(plan, [&](const SweptFault& fault, uint32_t limit) {
        freshTarget();
        testing::internal::CaptureStdout();
        GoraxRun run;
        try {
            run = Extract(archive, "OUT", [&] { fault.Inject(limit); });
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        std::string out = testing::internal::GetCapturedStdout();
        if (run.exitCode != 0) {
            // Only a failed read of the archive ends the run with a code of
            // its own: its error number, and one line on standard output.
            EXPECT_EQ(fault.kind.kind, HostCallRead);
            EXPECT_EQ(run.exitCode, fault.kind.error);
            EXPECT_EQ(out, "Runtime error " + std::to_string(fault.kind.error) + " reading archive\r\n");
        }
        bool reported = !run.screen.empty() || run.exitCode != 0;
        // A search for OUT that finds nothing (error 3) makes the word a
        // pattern, as for a target that is not there: no member is selected,
        // which the native gorax reports and the DOS program, by its design,
        // passes over in silence.
        if (fault.kind.error == 3 && NoMemberMatched(runOutcome)) reported = run.nativeExitCode == 1;
        std::string broken = notWhole();
        if (!broken.empty()) {
            EXPECT_TRUE(reported) << "nothing said, yet not whole:" << broken;
            EXPECT_NE(run.nativeExitCode, 0) << "not whole:" << broken << "\n" << run.screen;
        } else if (!reported) {
            EXPECT_EQ(run.nativeExitCode, 0);
        }
    });
}

}  // namespace
