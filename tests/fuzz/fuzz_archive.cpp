// libFuzzer target: any bytes as an archive, extracted the way `gorax A.PAK
// OUT` would extract them, through the header reader and both decoders.
// Output goes to a scratch directory, with a disk quota so that a damaged
// member that writes much ends with "Disk Full" instead of filling the disk.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/doubles/host_test_hooks.h"
#include "tests/unit/gorax_runner.h"
#include "tests/unit/temp_dir.h"

namespace {

// A scratch directory inside the current one (scripts/run-fuzz.sh runs each
// process in a work directory of its own, in memory where it can, and
// removes that at the end); removed again when the process ends normally.
// Plain storage, so that it outlives every destructor run at exit.
char scratchDirectory[4096];

void MakeScratchDirectory() {
    if (scratchDirectory[0]) return;
    char pattern[] = "gorax-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || !realpath(pattern, scratchDirectory)) abort();
    std::filesystem::current_path(scratchDirectory);
    atexit([] {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(scratchDirectory, ignored);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeScratchDirectory();
    std::error_code ignored;
    std::filesystem::remove_all("OUT", ignored);
    std::filesystem::create_directory("OUT");
    WriteWholeFile("A.PAK", std::vector<uint8_t>(data, data + size));
    RunGorax("A.PAK OUT", [] {
        HostSetDiskQuota(1 << 16);
        HostSetMemoryLimit(1 << 18);
    });
    return 0;
}
