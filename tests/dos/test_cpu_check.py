"""The processor check at the start of every DOS program, on an 8086, a 286
and a 386.

DOSBox offers no processor below a 386, so the built executables run here
under the Unicorn CPU emulator in 16-bit real mode, loaded as DOS loads an
MZ program. The emulated processor is a 386 or later; the older ones are
modelled where they differ for this check, in the FLAGS bits 12-15 that POPF
can change and PUSHF reads back: an 8086 or 8088 always has them set, a 286
in real mode always has them clear. Interrupt 21h is DOS: function 09h
(print the "$"-terminated text at DS:DX) and 4Ch (exit with the code in AL).

On the 8086 and the 286 a program must print its one line and exit with
code 255; on a 386 it must reach Is386 (its address from the link map)
without calling DOS. Until then every instruction it runs must be one that
an 8086 has: the 386's prefixes and 0Fh opcodes would hang the older
machines, the 186's additions would do something else on an 8086.
"""

import glob
import os
import re
import struct
import sys
import unittest


def import_unicorn():
    """Debian's python3-unicorn, which scripts/install-packages.sh installs:
    without it the test fails, it is never skipped."""
    try:
        import unicorn
    except ImportError:
        # It lives in the system interpreter's path; a Python of another
        # installation does not look there.
        sys.path.append("/usr/lib/python3/dist-packages")
        import unicorn
    from unicorn import x86_const
    return unicorn, x86_const


unicorn, x86 = import_unicorn()

NEEDS_A386_TEXT = "This program needs an 80386 processor or later.\r\n"

PSP_SEGMENT = 0x1000
LOAD_SEGMENT = PSP_SEGMENT + 0x10
MEMORY_BYTES = 0x100000
DOS_FLAGS = (0x0202, 0x7602)  # interrupts on; and IOPL 3, NT and DF set as well
INSTRUCTION_LIMIT = 1000

# FLAGS bits that the check must leave as DOS gave them on a 386: trap,
# interrupt, direction, IOPL and nested task (the arithmetic flags may change).
KEPT_FLAGS = 0x7700

# Opcodes a 186, 286 or 386 added to the 8086's: 0Fh (POP CS on an 8086,
# the 286's and 386's two-byte opcodes), 60h-6Fh (PUSHA to OUTSW, the 386's
# FS, GS, operand- and address-size prefixes), C0h/C1h (shifts by an
# immediate count), C8h/C9h (ENTER, LEAVE).
NOT_ON_AN_8086 = frozenset([0x0F, *range(0x60, 0x70), 0xC0, 0xC1, 0xC8, 0xC9])
PREFIXES = frozenset([0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3])


def fixed_flags_8086(flags):
    return flags | 0xF000


def fixed_flags_286(flags):
    return flags & 0x0FFF


def fixed_flags_386(flags):
    return flags


# name, what POPF leaves in FLAGS and PUSHF reads, must the program refuse to run
MODELS = [
    ("8086", fixed_flags_8086, True),
    ("286", fixed_flags_286, True),
    ("386", fixed_flags_386, False),
]


def programs():
    folder = os.environ.get("DOS_PROGRAMS", "")
    return sorted(glob.glob(os.path.join(folder, "*.EXE")))


def load_image(path):
    """The load image of an MZ program and its initial CS:IP, SS:SP
    (segments relative to the load segment)."""
    with open(path, "rb") as executable:
        data = executable.read()
    (signature, last_page_bytes, pages, relocations, header_paragraphs,
     _, _, ss, sp, _, ip, cs) = struct.unpack_from("<2s11H", data)
    if signature != b"MZ":
        raise ValueError(f"{path} is not an MZ executable")
    if relocations:
        raise ValueError(f"{path} has relocations, which this loader does not apply")
    file_bytes = pages * 512 - (512 - last_page_bytes if last_page_bytes else 0)
    return data[header_paragraphs * 16:file_bytes], cs, ip, ss, sp


def is386_offset(path):
    """Is386's offset in the code segment, from the program's link map."""
    map_path = os.path.splitext(path)[0] + ".map"
    with open(map_path, encoding="utf-8", errors="replace") as link_map:
        found = re.search(r"^\s+0x([0-9a-fA-F]+)\s+Is386$", link_map.read(), re.MULTILINE)
    if not found:
        raise ValueError(f"{map_path} does not list Is386")
    return int(found.group(1), 16)


class Run:
    """One program started under one processor model, up to its DOS exit
    or to the address given as `stop`."""

    def __init__(self, path, fixed_flags, dos_flags, stop):
        image, cs, ip, ss, sp = load_image(path)
        self.fixed_flags = fixed_flags
        self.text = ""
        self.exit_code = None
        self.dos_calls = []
        self.wrong_instructions = []
        self.other_interrupts = []
        self.reached_stop = False
        self.flags_at_stop = None
        self.instructions = 0
        self.code_segment = LOAD_SEGMENT + cs
        self.stop = self.code_segment * 16 + stop
        self.after_popf = False

        emulator = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        emulator.mem_map(0, MEMORY_BYTES)
        emulator.mem_write(PSP_SEGMENT * 16, b"\xCD\x20")  # INT 20h at PSP:0, as DOS puts it
        emulator.mem_write(LOAD_SEGMENT * 16, image)
        for register, value in ((x86.UC_X86_REG_CS, self.code_segment),
                                (x86.UC_X86_REG_SS, LOAD_SEGMENT + ss),
                                (x86.UC_X86_REG_SP, sp),
                                (x86.UC_X86_REG_DS, PSP_SEGMENT),
                                (x86.UC_X86_REG_ES, PSP_SEGMENT),
                                (x86.UC_X86_REG_EFLAGS, fixed_flags(dos_flags))):
            emulator.reg_write(register, value)
        emulator.hook_add(unicorn.UC_HOOK_CODE, self.on_instruction)
        emulator.hook_add(unicorn.UC_HOOK_INTR, self.on_interrupt)
        self.emulator = emulator
        emulator.emu_start(self.code_segment * 16 + ip, MEMORY_BYTES, count=INSTRUCTION_LIMIT)

    def on_instruction(self, emulator, address, size, _):
        if self.after_popf:
            self.fix_flags(emulator)
        if address == self.stop:
            self.reached_stop = True
            self.flags_at_stop = emulator.reg_read(x86.UC_X86_REG_EFLAGS) & 0xFFFF
            emulator.emu_stop()
            return
        self.instructions += 1
        code = bytes(emulator.mem_read(address, min(size, 15)))
        opcodes = list(code)
        while len(opcodes) > 1 and opcodes[0] in PREFIXES and opcodes[0] not in NOT_ON_AN_8086:
            opcodes.pop(0)
        if opcodes[0] in NOT_ON_AN_8086:
            self.wrong_instructions.append(f"{address - self.code_segment * 16:04X}h: {code.hex(' ')}")
        self.after_popf = opcodes[0] == 0x9D
        if opcodes[0] == 0x9C:  # PUSHF
            self.fix_flags(emulator)

    def fix_flags(self, emulator):
        flags = emulator.reg_read(x86.UC_X86_REG_EFLAGS)
        emulator.reg_write(x86.UC_X86_REG_EFLAGS, (flags & ~0xFFFF) | self.fixed_flags(flags & 0xFFFF))
        self.after_popf = False

    def on_interrupt(self, emulator, number, _):
        if number != 0x21:
            self.other_interrupts.append(number)
            emulator.emu_stop()
            return
        ax = emulator.reg_read(x86.UC_X86_REG_AX)
        function = ax >> 8
        self.dos_calls.append(function)
        if function == 0x09:
            ds = emulator.reg_read(x86.UC_X86_REG_DS)
            dx = emulator.reg_read(x86.UC_X86_REG_DX)
            text = bytes(emulator.mem_read(ds * 16 + dx, 256))
            end = text.find(b"$")
            self.text += text[:end if end >= 0 else len(text)].decode("latin-1")
        elif function == 0x4C:
            self.exit_code = ax & 0xFF
            emulator.emu_stop()
        else:
            emulator.emu_stop()


class ProcessorCheckTest(unittest.TestCase):
    def test_programs_are_there(self):
        names = [os.path.basename(path) for path in programs()]
        self.assertIn("GORAX.EXE", names, "DOS_PROGRAMS holds no GORAX.EXE")

    def test_every_program_on_every_processor(self):
        for path in programs():
            stop = is386_offset(path)
            for model, fixed_flags, refuses in MODELS:
                for dos_flags in DOS_FLAGS:
                    with self.subTest(program=os.path.basename(path), processor=model,
                                      flags=f"{dos_flags:04X}h"):
                        run = Run(path, fixed_flags, dos_flags, stop)
                        self.assertEqual(run.wrong_instructions, [],
                                         "instructions an 8086 does not have ran before the verdict")
                        self.assertEqual(run.other_interrupts, [])
                        if refuses:
                            self.assertFalse(run.reached_stop, "went on to Is386")
                            self.assertEqual(run.dos_calls, [0x09, 0x4C])
                            self.assertEqual(run.text, NEEDS_A386_TEXT)
                            self.assertEqual(run.exit_code, 255)
                        else:
                            self.assertEqual(run.dos_calls, [], "called DOS before Is386")
                            self.assertTrue(run.reached_stop,
                                            f"did not reach Is386 in {run.instructions} instructions")
                            self.assertEqual(run.flags_at_stop & KEPT_FLAGS, dos_flags & KEPT_FLAGS,
                                             "FLAGS not as DOS gave them")


if __name__ == "__main__":
    unittest.main()
