// Load-and-execute (function 4B00h) and the child's return code (4Dh).
#include "platform/program_exec.h"

#include "platform/dos/dos_records.h"
#include "platform/dos/interrupt.h"

namespace {

enum : uint16_t { MaxTailText = 126 };

// Count byte, text, carriage return.
struct CommandTail {
    uint8_t length;
    char text[MaxTailText + 1];
} __attribute__((packed));

// DOS copies (up to 20 bytes of) these into the child's PSP; a blank file
// control block (drive 0, blank name) is what a child finds when its
// arguments name no file.
const uint8_t blankFcb[20] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

CommandTail tail;
ExecParameterBlock parameters;

}  // namespace

uint16_t ExecuteProgram(const char* path, const char* arguments, uint16_t& returnCode) {
    uint8_t length = 0;
    while (arguments[length] && length < MaxTailText) {
        tail.text[length] = arguments[length];
        ++length;
    }
    tail.text[length] = '\r';
    tail.length = length;

    parameters.environment = 0;
    parameters.commandTail = NearToFar(&tail);
    parameters.fcb1 = NearToFar(blankFcb);
    parameters.fcb2 = NearToFar(blankFcb);

    // DOS 3 and later keep SS:SP (and so this stack frame) across the call.
    Registers r = RegistersFor(0x4B00);
    r.dx = NearOffset(path);
    r.bx = NearOffset(&parameters);
    uint16_t error = CallDos(r);
    if (error) return error;

    InitRegisters(r);

    r.ax = 0x4D00;
    CallDos(r);
    returnCode = r.ax;
    return 0;
}
