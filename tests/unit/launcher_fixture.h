// A small disk for the launcher's host tests: a fresh directory made current,
// with helpers that name its places as DOS sees them ("C:\TMP\...\").
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/command_resolution.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/temp_dir.h"

class LauncherDisk : public ::testing::Test {
protected:
    void SetUp() override {
        HostResetForTest();
        Clear(launcher.interpreterPath);
        Clear(launcher.interpreterArgs);
        Enter("");
    }
    void TearDown() override {
        current_.reset();
        HostResetForTest();
        Clear(launcher.interpreterPath);
        Clear(launcher.interpreterArgs);
    }

    // Makes a directory under the test directory current (the old one is
    // given back first, so the original directory is what comes back last).
    void Enter(const std::string& relative) {
        current_.reset();
        current_.reset(new ScopedCurrentDirectory(dir_ / relative));
    }

    // A file or (with a final "/") a directory under the test directory.
    void MakeFile(const std::string& relative) {
        std::string path = dir_ / relative;
        if (!relative.empty() && relative.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteWholeFile(path, {'x'});
        }
    }

    // The test directory as DOS names it: "C:\tmp\tavero-test-...\" and the
    // rest with backslashes.
    std::string Dos(const std::string& relative = "") const {
        std::string path = "C:" + dir_.path() + "/" + relative;
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentDirectory> current_;
};
