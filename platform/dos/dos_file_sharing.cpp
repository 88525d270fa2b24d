#include "platform/file_sharing.h"

#include "platform/dos/interrupt.h"

uint8_t FileSharingState() {
    Registers r = RegistersFor(0x1000);
    CallInterrupt(0x2F, r, r);
    return r.al;
}
