// Runs the extractor in-process on the host, as `gorax` would run with the
// given command tail, and tells what it did. Resets every piece of extractor
// and host-platform state first, so cases do not leak into one another.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct GoraxRun {
    int exitCode;        // the DOS program's
    int nativeExitCode;  // what the native gorax ends with after the same run
    std::string screen;  // every character written to the console, lines ended by "\n"
};

// `setup` runs after the reset, to put limits (memory, disk, keys) in place.
GoraxRun RunGorax(const std::string& commandTail, const std::function<void()>& setup = {});
