#include "common/device_name.h"

namespace {

const char* const Devices[] = {"CON", "AUX", "PRN", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsDeviceName(const char* name, uint16_t length) {
    for (const char* device : Devices) {
        uint16_t matched = 0;  // characters of the device name seen so far
        bool same = true;
        for (uint16_t i = 0; i < length && name[i] != '.' && same; ++i) {
            if (name[i] == ' ') continue;
            same = device[matched] != 0 && Upper(name[i]) == device[matched];
            ++matched;
        }
        if (same && device[matched] == 0) return true;
    }
    return false;
}
