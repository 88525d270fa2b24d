#include "launcher/swap_file.h"

#include "launcher/path_qualification.h"

namespace {

enum : uint16_t { SwapPathCapacity = 81 };

}  // namespace

bool MakeSwapFileName(CountedString& path) {
    uint16_t nameStart = static_cast<uint16_t>(path.length + 1);  // 1-based position of the first "$"
    AppendText(path, "$$AAAAAA.AAA");
    Truncate(path, SwapPathCapacity - 1);
    uint16_t p = path.length;
    while (IsPlainFile(path)) {
        if (static_cast<uint8_t>(CharAt(path, p)) >= 'Z') --p;
        if (CharAt(path, p) == '.') --p;
        if (p < nameStart + 2) return false;
        ++path.text[p - 1];
    }
    return true;
}

bool ExtendSwapFile(FileHandle file, uint32_t bytes) {
    uint32_t last = bytes - 1, position = 0;
    uint8_t byte = 0;
    uint16_t written = 0;
    return SeekFile(file, SeekFromStart, static_cast<int32_t>(last), position) == 0 && position == last &&
           WriteFile(file, NearToFar(&byte), 1, written) == 0 && written == 1 &&
           SeekFile(file, SeekFromStart, 0, position) == 0;
}
