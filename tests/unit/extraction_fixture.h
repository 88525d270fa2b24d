// A test that writes an archive into a fresh current directory, runs the
// extractor on it with the OUT directory as target, and looks at the result.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/unit/archive_builder.h"
#include "tests/unit/gorax_runner.h"
#include "tests/unit/temp_dir.h"

class Extraction : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(dir / "OUT"); }

    // The runner's run, held to the rule the two programs share: a run that
    // wrote a message to the screen is not one the native tool calls whole
    // (exit code 0). That is what a new failure path forgets: the line is
    // written, and the native gorax still ends with 0 as if every member
    // were whole; the test that made the run fails there.
    GoraxRun RunGorax(const std::string& commandTail, const std::function<void()>& setup = {}) {
        GoraxRun run = ::RunGorax(commandTail, setup);
        EXPECT_FALSE(!run.screen.empty() && run.nativeExitCode == 0)
            << "gorax " << commandTail << " wrote\n" << run.screen << "\nand the native gorax would end with exit code 0";
        return run;
    }
    GoraxRun Extract(const Bytes& archive, const std::string& arguments = "OUT",
                     const std::function<void()>& setup = {}) {
        WriteWholeFile(dir / "A.PAK", archive);
        return RunGorax("A.PAK " + arguments, setup);
    }
    GoraxRun Extract(ArchiveBuilder& archive, const std::string& arguments = "OUT",
                     const std::function<void()>& setup = {}) {
        return Extract(archive.bytes, arguments, setup);
    }
    Bytes Output(const std::string& name) { return ReadWholeFile(dir / ("OUT/" + name)); }
    bool OutputExists(const std::string& name) { return FileExistsOnHost(dir / ("OUT/" + name)); }

    TempDir dir;
    ScopedCurrentDirectory inside{dir.path()};
};
