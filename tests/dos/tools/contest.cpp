// CONTEST scene [argument]: the installer's console on the real machine, for
// the DOSBox scenarios that KEYFEED.COM drives and records. Scenes:
//
//   frame         the framed screen, then a key wait
//   codes         the framed screen and a table of coded texts, a key wait
//   vesa          VESA mode 101h and a key wait, then the framed screen from
//                 there and a key wait
//   edit DEFAULT  the framed screen, a prompt and the line editor on DEFAULT
//                 ("-" for the empty text); then a result line at row 18 of
//                 the window ("result=TEXT| key=K at=X,Y gate=G": the ending
//                 key, the cursor after editing, the speaker gate bits of
//                 port 61h) and a key wait
//   keys          every code WaitForKey returns, in decimal, until an Escape
//   child         a line, then EXITCODE.EXE as a child program writing at the
//                 cursor, then "after" from wherever the child left it
//   share [FLAG]  ends with the AL the file-sharing check returns; with FLAG
//                 "indos" or "critical" the check is asked with DOS's InDOS
//                 flag or its critical-error flag raised, as the DOS kernel
//                 finds them when it asks from inside one of its services
//   dosread       one key read through DOS (function 08h): ends with its code
//   flush         empties the keyboard buffer with key checks and reads:
//                 ends with the number of keys it took (at most 255)
//   busy          one key wait with the InDOS flag set, as if DOS were busy
//   state         a key wait with a DTA of its own set: ends with 0 when the
//                 PSP and the DTA are the same after it, else 1
#include "install/console_text.h"
#include "install/framed_screen.h"
#include "install/key_input.h"
#include "install/line_editor.h"
#include "install/text_helpers.h"
#include "platform/console.h"
#include "platform/file_sharing.h"
#include "platform/dos/interrupt.h"
#include "platform/dos/ports.h"
#include "platform/process.h"
#include "platform/program_exec.h"
#include "platform/screen.h"

namespace {

// The words of the command tail: the scene and its argument.
void ReadArguments(CountedString& scene, CountedString& argument) {
    char tail[256];
    GetCommandTail(tail);
    const char* p = tail;
    Clear(scene);
    Clear(argument);
    while (IsBlank(*p)) ++p;
    while (*p && !IsBlank(*p)) AppendChar(scene, *p++);
    while (IsBlank(*p)) ++p;
    while (*p && !IsBlank(*p)) AppendChar(argument, *p++);
    if (EqualText(argument, "-")) Clear(argument);
}

void AppendNumber(CountedString& s, int16_t value) { Append(s, NumberToText(value, 0)); }

// The window cleared in the attribute in force, then a table of coded texts.
void Codes() {
    static const char* const lines[] = {
        "@X1E@CLS@@X4DLight magenta @X4Fwhite @X45magenta",
        "@XCDfolded@X4F, @X4dlower-case d@X4F, @XZZtwo Z",
        "@X4Ftab[\t]",
        "@X4Flone @ and an incomplete code @X4",
        "@X70 black on light grey @X75 field colours ",
        "\xFE error mark and \xFA dot",
    };
    for (const char* line : lines) WriteCodedLine(MakeText(line));
}

void Edit(const CountedString& defaultText) {
    WriteCodedLine(MakeText("@X45Enter the directory:"));
    EditResult result = EditLine(defaultText, 75, false);
    uint8_t column = ConsoleWhereX(), row = ConsoleWhereY();
    ConsoleGotoXY(1, 18);
    WriteCoded(MakeText("@X4F"));
    CountedString line = MakeText("result=");
    Append(line, result.text);
    AppendText(line, "| key=");
    AppendNumber(line, result.key);
    AppendText(line, " at=");
    AppendNumber(line, column);
    AppendChar(line, ',');
    AppendNumber(line, row);
    AppendText(line, " gate=");
    AppendNumber(line, PortRead8(0x61) & 0x03);
    WritePlain(line);
}

void Keys() {
    ConsoleOpen();
    for (;;) {
        uint8_t code = WaitForKey();
        CountedString number = NumberToText(code, 0);
        AppendChar(number, ' ');
        WritePlain(number);
        if (code == 27) break;
    }
}

void SetVesaMode() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x4F02;
    r.ebx = 0x101;
    CallInterrupt(0x10, r, r);
}

void Child() {
    WriteCodedLine(MakeText("@X4Fbefore the child"));
    uint16_t returnCode = 0;
    ExecuteProgram("EXITCODE.EXE", " 0 child", returnCode);
    WriteCoded(MakeText("@X4Fafter"));
}

// Where DOS keeps its InDOS flag; its critical-error flag is the byte just
// below (DOS 3.1 and later).
FarPointer InDosFlag() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x3400;
    CallInterrupt(0x21, r, r);
    return MakeFarPointer(r.es, r.bx);
}

// The key wait of a program interrupted inside DOS: KEYFEED must not write
// its record then.
void KeyWaitWhileDosIsBusy() {
    FarPointer inDos = InDosFlag();
    uint8_t saved = FarReadByte(inDos, 0);
    FarWriteByte(inDos, 0, static_cast<uint8_t>(saved + 1));
    WaitForKey();
    FarWriteByte(inDos, 0, saved);
}

// The file-sharing check, asked plainly or with one of DOS's two busy flags
// raised for the length of the call.
uint8_t FileSharingStateWith(const CountedString& flag) {
    FarPointer inDos = InDosFlag();
    uint16_t at = 0;
    if (EqualText(flag, "critical")) {
        at = 0xFFFF;  // one byte below the InDOS flag
    } else if (!EqualText(flag, "indos")) {
        return FileSharingState();
    }
    uint8_t saved = FarReadByte(inDos, at);
    FarWriteByte(inDos, at, static_cast<uint8_t>(saved + 1));
    uint8_t state = FileSharingState();
    FarWriteByte(inDos, at, saved);
    return state;
}

uint32_t CurrentDtaAndPsp(uint16_t& psp) {
    Registers r;
    InitRegisters(r);
    r.eax = 0x6200;
    CallInterrupt(0x21, r, r);
    psp = r.bx;
    InitRegisters(r);
    r.eax = 0x2F00;
    CallInterrupt(0x21, r, r);
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

uint8_t StateAcrossAKeyWait() {
    static char transferArea[128];
    Registers r;
    InitRegisters(r);
    r.eax = 0x1A00;
    r.edx = NearOffset(transferArea);
    CallInterrupt(0x21, r, r);
    uint16_t pspBefore, pspAfter;
    uint32_t dtaBefore = CurrentDtaAndPsp(pspBefore);
    WaitForKey();
    uint32_t dtaAfter = CurrentDtaAndPsp(pspAfter);
    return dtaBefore == dtaAfter && pspBefore == pspAfter ? 0 : 1;
}

uint8_t ReadKeyThroughDos() {
    Registers r;
    InitRegisters(r);
    r.eax = 0x0800;
    CallInterrupt(0x21, r, r);
    return r.al;
}

uint8_t EmptyKeyboardBuffer() {
    uint16_t taken = 0;
    while (KeyboardHasKey()) {
        ReadKeyboard();
        ++taken;
    }
    return static_cast<uint8_t>(taken > 255 ? 255 : taken);
}

}  // namespace

void ProgramMain() {
    CountedString scene, argument;
    ReadArguments(scene, argument);
    ConsoleOpen();
    if (EqualText(scene, "keys")) {
        Keys();
    } else if (EqualText(scene, "share")) {
        ExitProgram(FileSharingStateWith(argument));
    } else if (EqualText(scene, "dosread")) {
        ExitProgram(ReadKeyThroughDos());
    } else if (EqualText(scene, "flush")) {
        ExitProgram(EmptyKeyboardBuffer());
    } else if (EqualText(scene, "busy")) {
        KeyWaitWhileDosIsBusy();
    } else if (EqualText(scene, "state")) {
        ExitProgram(StateAcrossAKeyWait());
    } else if (EqualText(scene, "vesa")) {
        SetVesaMode();
        WaitForKey();
        DrawFramedScreen();
        WaitForKey();
    } else {
        DrawFramedScreen();
        if (EqualText(scene, "codes")) {
            Codes();
        } else if (EqualText(scene, "edit")) {
            Edit(argument);
        } else if (EqualText(scene, "child")) {
            Child();
        } else if (!EqualText(scene, "frame")) {
            WritePlainLine(MakeText("CONTEST: unknown scene"));
            ExitProgram(2);
        }
        WaitForKey();
    }
    ExitProgram(0);
}
