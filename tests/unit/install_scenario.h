// A distribution directory and a scripted world for the installer's host
// tests: keys for the BIOS, the children the launcher starts (the
// extractor, COPY, the configuration utility, the first run) played by a
// runner that does what they would do on the host's disk, and a record of
// every call.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install/package_archives.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/temp_dir.h"

struct ChildCall {
    std::string program;  // the file name alone, upper case ("GORAX.EXE")
    std::string tail;     // the command tail as the child got it
    std::string output;   // where its standard output went
    std::string directory;  // the host's current directory while it ran
};

class InstallScenario : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh world for the next case of a table: the reset, the
    // distribution directory as SetUp makes it, no calls and no keys.
    void Restart();

    // The installer, as INSTALL.EXE runs it from the distribution directory;
    // its exit code.
    int Run(const std::string& commandTail = "-NOVESA");

    // Keys: characters as typed, or BIOS codes.
    void Type(const std::string& text);
    void Key(uint16_t code) { keys_.push_back(code); }
    void TypeInstallDir(const std::string& text);  // Home, the text, Enter

    // The DOS name of a place below the test directory ("C:\tmp\...\rest").
    std::string Dos(const std::string& relative) const;
    std::string Host(const std::string& relative) const { return root_ / relative; }

    // CONFIG.1 as the configuration utility is to write it (none when
    // empty), and the six fields in it.
    std::vector<uint8_t> config_;
    void SetConfigFields(const std::string& info, const std::string& commands, const std::string& acp,
                         const std::string& menu1, const std::string& menu2, const std::string& menu3);

    // What INSTALL.DAT and the package archives hold.
    std::map<std::string, std::vector<std::string>> archives_;
    // Package files whose COPY reports success and copies nothing.
    std::vector<std::string> silentCopyFailures_;
    // Package files whose COPY writes only that many bytes of them.
    std::map<std::string, size_t> shortCopies_;
    // How each child ends, as DOS reports it (high byte how, low byte its
    // exit code), once it has done its work; 0 for every child when unset.
    std::function<uint16_t(const ChildCall&)> childStatus_;
    // Where the configuration utility leaves the current directory (host
    // path; empty = where it was).
    std::string configLeavesDirectory_;

    std::vector<ChildCall> calls_;
    std::string finalDirectory_;  // the host's current directory when the installer ended
    std::vector<uint16_t> keys_;
    std::vector<std::string> environment_;
    TempDir root_;

    std::vector<std::string> Programs() const;  // calls_' program names in order
    std::vector<const ChildCall*> CallsOf(const std::string& program) const;
    // The extraction of a package archive in calls_, on a run that unpacks
    // them all: after INSTALL.DAT, the 49 copies, CONFIG and the first run,
    // in the order of the table.
    static size_t ArchiveCall(PackageArchiveRow row) { return 52 + static_cast<size_t>(row); }
    // The command tail of the one extractor run on `archive`; a failure and
    // an empty text when there is not exactly one.
    std::string ExtractionTail(const std::string& archive) const;
    const std::string& Transcript() const { return HostConsoleTranscript(); }
    bool Shows(const std::string& text) const { return Transcript().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const;

private:
    uint16_t RunChild(const std::string& dosPath, const std::string& tail, const HostRedirections& redirections);
};

// The screen text of a centred line in the 78 columns of the window.
std::string Centred(const std::string& text);
