// The one way into BIOS and DOS services: load a register record, execute
// INT n, and store the registers as the service left them. Every typed
// service of the DOS platform is a thin wrapper over CallInterrupt.
#pragma once
#include <stdint.h>

#include "platform/dos/far_memory_dos.h"

// 32-bit general registers, because the compiled code is 32-bit-operand code
// and a few services (VESA, XMS) use the upper halves.
struct Registers {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t ds, es;
    uint16_t flags;  // as the service returned them; ignored on the way in
};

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

// INT 21h; 0, or the DOS error code when the service sets the carry flag.
inline uint16_t CallDos(Registers& registers) {
    CallInterrupt(0x21, registers, registers);
    return (registers.flags & FlagCarry) ? static_cast<uint16_t>(registers.eax) : 0;
}

// A near pointer as the 16-bit offset the services take.
inline uint32_t NearOffset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
