#include "install/key_input.h"

#include "platform/console.h"

namespace {

KeyWaitCheck keyWaitCheck = nullptr;

}  // namespace

void SetKeyWaitCheck(KeyWaitCheck check) { keyWaitCheck = check; }

uint8_t WaitForKey() {
    if (keyWaitCheck) keyWaitCheck();
    uint8_t key = ConsoleReadKey();
    if (keyWaitCheck) keyWaitCheck();
    return key;
}
