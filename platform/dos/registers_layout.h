/* The register record that CallInterrupt and CallFarProcedure load before
 * the call and store after it (Registers in interrupt.h), as offsets in
 * bytes: plain #defines, since call_interrupt.S reads them too. */
#define REG_EAX 0
#define REG_EBX 4
#define REG_ECX 8
#define REG_EDX 12
#define REG_ESI 16
#define REG_EDI 20
#define REG_EBP 24
#define REG_DS 28
#define REG_ES 30
#define REG_FLAGS 32
#define REGISTERS_BYTES 34
