// The one way into BIOS and DOS services: load a register record, execute
// INT n, and store the registers as the service left them. Every typed
// service of the DOS platform is a thin wrapper over CallInterrupt.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/far_memory_dos.h"
#include "platform/dos/registers_layout.h"

// The general registers as the services name them: r.ah = 0x4C, r.bx, the
// result in r.al. The routine loads and stores all 32 bits, because the
// compiled code is 32-bit-operand code; the 32-bit members are for the few
// services that use the upper halves (VESA, XMS).
struct Registers {
    union {
        struct {
            uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
        };
        struct {
            uint16_t ax, : 16, bx, : 16, cx, : 16, dx, : 16, si, : 16, di, : 16, bp, : 16;
        };
        struct {
            uint8_t al, ah, : 8, : 8, bl, bh, : 8, : 8, cl, ch, : 8, : 8, dl, dh, : 8, : 8;
        };
    };
    uint16_t ds, es;
    uint16_t flags;  // as the service returned them; ignored on the way in
};

static_assert(offsetof(Registers, eax) == REG_EAX && offsetof(Registers, ax) == REG_EAX &&
                  offsetof(Registers, al) == REG_EAX && offsetof(Registers, ah) == REG_EAX + 1, "Registers: EAX");
static_assert(offsetof(Registers, ebx) == REG_EBX && offsetof(Registers, bx) == REG_EBX &&
                  offsetof(Registers, bl) == REG_EBX && offsetof(Registers, bh) == REG_EBX + 1, "Registers: EBX");
static_assert(offsetof(Registers, ecx) == REG_ECX && offsetof(Registers, cx) == REG_ECX &&
                  offsetof(Registers, cl) == REG_ECX && offsetof(Registers, ch) == REG_ECX + 1, "Registers: ECX");
static_assert(offsetof(Registers, edx) == REG_EDX && offsetof(Registers, dx) == REG_EDX &&
                  offsetof(Registers, dl) == REG_EDX && offsetof(Registers, dh) == REG_EDX + 1, "Registers: EDX");
static_assert(offsetof(Registers, esi) == REG_ESI && offsetof(Registers, si) == REG_ESI, "Registers: ESI");
static_assert(offsetof(Registers, edi) == REG_EDI && offsetof(Registers, di) == REG_EDI, "Registers: EDI");
static_assert(offsetof(Registers, ebp) == REG_EBP && offsetof(Registers, bp) == REG_EBP, "Registers: EBP");
static_assert(offsetof(Registers, ds) == REG_DS, "Registers: DS");
static_assert(offsetof(Registers, es) == REG_ES, "Registers: ES");
static_assert(offsetof(Registers, flags) == REG_FLAGS, "Registers: flags");
// The routine copies REGISTERS_BYTES; the padding after flags is its own.
static_assert(offsetof(Registers, flags) + sizeof(uint16_t) == REGISTERS_BYTES, "Registers: the bytes copied");

enum : uint16_t { FlagCarry = 0x0001, FlagZero = 0x0040 };

// `in` and `out` may be the same record. The carry flag is cleared before the
// INT, so a service that leaves it alone on success reads as success. DS, ES,
// BP and the upper half of ESP are as before when it returns. The routine
// writes the interrupt number into its own code: it must not be called from
// an interrupt handler that may have interrupted it.
void CallInterrupt(uint8_t number, const Registers& in, Registers& out);
// The same for a far call to a procedure that ends with a 16-bit RETF (the
// XMS driver's entry point, the VESA window function). Not reentrant either.
void CallFarProcedure(FarPointer entry, const Registers& in, Registers& out);

// Every general register zero, DS = ES = the program's data segment: the
// state most services start from, since their near pointers are offsets there.
inline void InitRegisters(Registers& registers) {
    registers.eax = registers.ebx = registers.ecx = registers.edx = 0;
    registers.esi = registers.edi = registers.ebp = 0;
    registers.ds = registers.es = DataSegment();
    registers.flags = 0;
}

// The same, with the function number in AX.
inline Registers RegistersFor(uint16_t ax) {
    Registers registers;
    InitRegisters(registers);
    registers.ax = ax;
    return registers;
}

// INT 21h; 0, or the DOS error code when the service sets the carry flag.
inline uint16_t CallDos(Registers& registers) {
    CallInterrupt(0x21, registers, registers);
    return (registers.flags & FlagCarry) ? registers.ax : 0;
}

// A near pointer as the 16-bit offset the services take.
inline uint16_t NearOffset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
