// The whole installation on the host once per failing call of the
// installer's own (and its launcher's): the sweep of fault_sweep.h. The
// children are played on the host's disk and meet no fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "install/exit_codes.h"
#include "install/package_files.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/fault_sweep.h"
#include "tests/unit/install_scenario.h"
#include "tests/unit/temp_dir.h"

namespace {

const uint16_t AnyKey = 0x3920;  // the space bar
const char ClosingNote[] = "Ready installing Tavero";
const char MustSucceedLine[] = "\xFE I/O error ";

// One kind of failing call, swept once or from then on: each a test of its
// own, so that the long sweeps of the directory calls (eight or so for each
// of the 49 copies) run side by side.
struct SweepPart {
    FaultKind kind;
    HostFaultSpan span;
};

void PrintTo(const SweepPart& part, std::ostream* out) {
    *out << part.kind.name << " calls failing with error " << part.kind.error
         << (part.span == HostFaultOnce ? ", once" : ", from then on");
}

class InstallFaults : public InstallScenario, public ::testing::WithParamInterface<SweepPart> {
protected:
    // A distribution directory as SetUp makes it, nothing else on the disk,
    // and the keys of the whole way through.
    void FreshWorld() {
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(root_.path())) std::filesystem::remove_all(entry);
        calls_.clear();
        keys_.clear();
        SetUp();
        TypeInstallDir(Dos("TAVERO"));
        for (int i = 0; i < 4; ++i) Key(AnyKey);
    }
    std::string LastLine() const {
        std::string text = Transcript();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.find_last_of('\n') + 1);
    }
    // Whether the package file is in the install directory as it is in the
    // distribution directory.
    bool Copied(const std::string& name) const {
        std::string source = Host("DIST/") + name, target = Host("TAVERO/") + name;
        return FileExistsOnHost(source) && FileExistsOnHost(target) && ReadWholeFile(target) == ReadWholeFile(source);
    }
};

// Every failing call ends in one of the ways the installer has: a line
// about it ("Error creating directory!", "Error copying:", "Error reading
// ... CONFIG.1", the distribution disk that takes no file) with the exit
// code of its own for an installation that did not complete, or the
// must-succeed line with its error number as exit code. Never a success
// line for work not done: a "Copying" line for a file that is not in the
// install directory whole, the closing notes while a package file is
// missing there without its "Error copying:" line, no install directory
// without "Error creating directory!", or exit code 0 for any of them.
// (Whether a child could be started and what it did is not judged: by
// design the installer does not look at a child's result, and the
// extractor tells on the screen itself what goes wrong.)
TEST_P(InstallFaults, EveryFailingCallEndsInItsMessageOrExitCode) {
    FreshWorld();
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Shows(ClosingNote));
    ASSERT_EQ(Count("\nCopying "), size_t{PackageFileCount});
    for (uint8_t i = 1; i <= PackageFileCount; ++i) ASSERT_TRUE(Copied(PackageFile(i))) << PackageFile(i);
    const SweepPlan plan = PlanSweep({GetParam().kind});

    SweepFaults(plan, [&](const SweptFault& fault, uint32_t limit) {
        FreshWorld();
        fault.Inject(limit);
        int exitCode = Run();
        bool incomplete = false;  // one of the installer's own codes for that
        switch (exitCode) {
        case ExitDistributionDiskUnwritable:
            // Nothing else happened: no child, no install directory.
            EXPECT_NE(HostScreenRow(0).find("\xFE The distribution disk "), std::string::npos) << HostScreenRow(0);
            EXPECT_TRUE(calls_.empty());
            EXPECT_FALSE(std::filesystem::exists(Host("TAVERO")));
            return;
        case ExitInstallDirNotMade:
            EXPECT_TRUE(Shows("Error creating directory! "));
            incomplete = true;
            break;
        case ExitPackageFileNotCopied:
            EXPECT_TRUE(Shows("\nError copying:"));
            incomplete = true;
            break;
        case ExitConfigRecordUnread:
            EXPECT_TRUE(Shows("\xFE Error reading "));
            EXPECT_FALSE(Shows(ClosingNote));
            incomplete = true;
            break;
        case 0:
            EXPECT_TRUE(Shows(ClosingNote)) << "exit code 0 without the closing notes:\n" << Transcript();
            break;
        default: {
            // An operation that must succeed: its line names the error,
            // which is the exit code (a drive that cannot be made current
            // answers 15, invalid drive, whatever the fault's error).
            EXPECT_NE(LastLine().find(MustSucceedLine + std::to_string(exitCode) + " "), std::string::npos) << LastLine();
            bool driveFault = fault.kind.kind == HostCallDirectory && exitCode == 15;
            EXPECT_TRUE(exitCode == fault.kind.error || driveFault) << exitCode;
            EXPECT_FALSE(Shows(ClosingNote));
        }
        }
        bool copying = Shows("Creating Directory/Copying Files") && (exitCode == 0 || incomplete);
        if (copying && !std::filesystem::is_directory(Host("TAVERO"))) {
            EXPECT_TRUE(Shows("Error creating directory! ")) << "no install directory, and not a word about it";
        }
        bool anyMissing = false;
        for (uint8_t i = 1; i <= PackageFileCount; ++i) {
            std::string name = PackageFile(i);
            std::string copied = "\nCopying " + name + " to ";
            bool failed = Shows("\nError copying:" + name + "\n");
            if (!Copied(name)) {
                anyMissing = true;
                EXPECT_FALSE(Shows(copied)) << name << " is not in the install directory";
                if (Shows(ClosingNote)) {
                    EXPECT_TRUE(failed) << "the closing notes, and " << name << " is missing without a word";
                }
            }
        }
        if (copying && anyMissing) EXPECT_NE(exitCode, 0) << "a package file is missing, and the exit code is 0";
    }, {GetParam().span});
}

std::vector<SweepPart> SweepParts() {
    std::vector<SweepPart> parts;
    for (const FaultKind& kind : EveryFaultKind())
        for (HostFaultSpan span : {HostFaultOnce, HostFaultFromThenOn}) parts.push_back({kind, span});
    return parts;
}

std::string PartName(const testing::TestParamInfo<SweepPart>& info) {
    return std::string(info.param.kind.name) + std::to_string(info.param.kind.error) +
           (info.param.span == HostFaultOnce ? "Once" : "FromThenOn");
}

INSTANTIATE_TEST_SUITE_P(EachKind, InstallFaults, testing::ValuesIn(SweepParts()), PartName);

}  // namespace
