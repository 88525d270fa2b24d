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
