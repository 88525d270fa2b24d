// libFuzzer target: any bytes as an archive, extracted the way `gorax A.PAK
// OUT` would extract them, through the header reader and both decoders.
// Output goes to a scratch directory in memory, with a disk quota so that a
// header claiming gigabytes ends with "Disk Full" instead of filling the disk.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/host_test_hooks.h"
#include "tests/unit/gorax_runner.h"
#include "tests/unit/temp_dir.h"

namespace {

const std::string& ScratchDirectory() {
    static std::string directory = [] {
        char pattern[] = "/dev/shm/gorax-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        std::filesystem::current_path(pattern);
        return std::string(pattern);
    }();
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScratchDirectory();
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
