"""Instructions a DOS program of ours runs, counted exactly, in all and per
routine: GORAX.EXE's instructions per output byte for every method, on text
and on binary input, and where they go.

    python3 -m bench.dos_profile [--build build] [--kilobytes 128] [--methods shrink,reduce4]
                                 [--inputs text,binary] [--text FILE] [--top 12] [--blocks 0]
    python3 -m bench.dos_profile --folder DIR [--program GORAX.EXE] 'ARGUMENTS'   (one run, its profile)

The program runs under the Unicorn processor emulator (python3-unicorn) in
16-bit real mode, loaded as DOS loads an MZ program, and the DOS and BIOS
services it calls are answered here, from outside the emulated machine, as
DOSBox answers them: they cost no instructions of the program's own. Drive
C: is a host folder (the current directory at its root); memory blocks,
interrupt vectors, file handles, searches, the console and the keyboard (a
key is always Return) are modelled as far as our programs use them, and a
service they do not use stops the run with its number.

Instructions are counted as DOSBox's normal core counts cycles at one
instruction a cycle: one for each instruction, and a repeated string
instruction one for its start and one for each repetition. The emulator
reports every block of code it runs; each distinct block's instructions are
counted once by disassembly (objdump) and multiplied by its runs. Blocks are
assigned to routines by the link map (build/dos/NAME.map) together with the
local symbols of the objects it names, so routines of an anonymous namespace
are listed too; what the compiler inlined counts for its caller.

Per output byte: the instructions of a run on an archive of one member, less
those of a run on an archive with no member (start-up, the command line,
the end), divided by the member's size. The inputs are extract_speed.py's
text and binary generators (the same bytes on every run) or, with --text, a
file of real text. The figures are exact and repeatable: a change shows up
to the instruction.
"""
import argparse
import bisect
import collections
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from bench.extract_speed import make_binary, make_text

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

METHODS = ["store", "shrink", "reduce1", "reduce2", "reduce3", "reduce4"]


def import_unicorn():
    try:
        import unicorn
    except ImportError:
        # Debian's python3-unicorn lives in the system interpreter's path.
        system_packages = "/usr/lib/python3/dist-packages"
        if not os.path.isdir(os.path.join(system_packages, "unicorn")):
            raise SystemExit("python3-unicorn is missing (scripts/install-packages.sh installs it)")
        sys.path.append(system_packages)
        import unicorn
    from unicorn import x86_const
    return unicorn, x86_const


unicorn, x86 = import_unicorn()

# Conventional memory as a DOS of ours lays it out: the vector table, the
# BIOS data area, the environment, then the program's PSP and its block,
# which holds all free memory up to the video memory when it starts.
MEMORY_BYTES = 0x110000
ENVIRONMENT_SEGMENT = 0x0F00
PSP_SEGMENT = 0x1000
LOAD_SEGMENT = PSP_SEGMENT + 0x10
ARENA_END = 0xA000          # first paragraph past conventional memory
BIOS_SEGMENT = 0xF000       # where the vectors point until the program sets them
DTA_DEFAULT = 0x80

ERROR_INVALID_FUNCTION = 1
ERROR_FILE_NOT_FOUND = 2
ERROR_PATH_NOT_FOUND = 3
ERROR_TOO_MANY_FILES = 4
ERROR_ACCESS_DENIED = 5
ERROR_INVALID_HANDLE = 6
ERROR_NOT_ENOUGH_MEMORY = 8
ERROR_INVALID_BLOCK = 9
ERROR_INVALID_DRIVE = 15
ERROR_NO_MORE_FILES = 18

ATTRIBUTE_DIRECTORY = 0x10
RETURN_KEY = 0x1C0D


class Stop(Exception):
    pass


def dos_time(seconds):
    t = time.localtime(seconds)
    date = ((max(t.tm_year, 1980) - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday
    clock = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
    return date, clock


def fcb_name(name):
    """An 8.3 name as DOS compares it: the name padded to 8, the extension to 3."""
    if name in (".", ".."):
        return name.ljust(8) + "   "
    base, _, extension = name.partition(".")
    return base[:8].ljust(8) + extension[:3].ljust(3)


def fcb_pattern(pattern):
    base, _, extension = pattern.partition(".")

    def part(text, width):
        out = ""
        for ch in text:
            if ch == "*":
                return (out + "?" * width)[:width]
            out += ch
        return out[:width].ljust(width)
    return part(base, 8) + part(extension, 3)


def fcb_match(pattern, name):
    return all(p == "?" or p == n for p, n in zip(fcb_pattern(pattern), fcb_name(name)))


class DosMachine:
    """One program run: the emulated processor and memory, and the DOS and
    BIOS it calls."""

    def __init__(self, program, folder, arguments, instruction_limit=4_000_000_000, count=True):
        self.folder = os.path.abspath(folder)
        self.cwd = []                     # components below C:\, upper case
        self.handles = {0: None, 1: None, 2: None, 3: None, 4: None}
        self.searches = {}
        self.output = bytearray()         # what went to handles 1 and 2
        self.exit_code = None
        self.blocks = collections.Counter()
        self.dos_calls = collections.Counter()
        self.instruction_limit = instruction_limit
        self.dta = (PSP_SEGMENT, DTA_DEFAULT)
        self.memory_blocks = {}           # segment -> paragraphs (MCBs are kept here, not in memory)

        with open(program, "rb") as executable:
            data = executable.read()
        (signature, last_page_bytes, pages, relocations, header_paragraphs, minimum, _, ss, sp, _, ip,
         cs) = struct.unpack_from("<2s11H", data)
        if signature != b"MZ" or relocations:
            raise SystemExit(f"{program}: not an MZ program without relocations")
        file_bytes = pages * 512 - (512 - last_page_bytes if last_page_bytes else 0)
        image = data[header_paragraphs * 16:file_bytes]
        self.code_base = LOAD_SEGMENT * 16
        self.image_bytes = len(image)

        uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        uc.mem_map(0, MEMORY_BYTES)
        self.uc = uc
        # Every vector points at an IRET, as a BIOS leaves them.
        uc.mem_write(BIOS_SEGMENT * 16, b"\xCF")
        uc.mem_write(0, struct.pack("<HH", 0, BIOS_SEGMENT) * 256)
        # The BIOS data area: 80 x 25 colour text, the cursor at 0, 0.
        uc.mem_write(0x449, bytes([3]))
        uc.mem_write(0x44A, struct.pack("<H", 80))
        uc.mem_write(0x484, bytes([24]))
        uc.mem_write(0xB8000, b"\x20\x07" * 2000)
        environment = b"COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\x01\0C:\\" + os.path.basename(program).upper().encode() + b"\0"
        uc.mem_write(ENVIRONMENT_SEGMENT * 16, environment)
        self.memory_blocks[ENVIRONMENT_SEGMENT] = (len(environment) + 15) // 16
        # The PSP: INT 20h at 0, the end of memory at 2, the environment at
        # 2Ch, the command tail at 80h.
        psp = bytearray(256)
        psp[0:2] = b"\xCD\x20"
        psp[2:4] = struct.pack("<H", ARENA_END)
        psp[0x2C:0x2E] = struct.pack("<H", ENVIRONMENT_SEGMENT)
        tail = (" " + arguments if arguments else "").encode("latin-1")[:126]
        psp[0x80] = len(tail)
        psp[0x81:0x81 + len(tail) + 1] = tail + b"\r"
        uc.mem_write(PSP_SEGMENT * 16, bytes(psp))
        uc.mem_write(self.code_base, image)
        self.memory_blocks[PSP_SEGMENT] = ARENA_END - PSP_SEGMENT
        if (len(image) + 15) // 16 + 0x10 + minimum > ARENA_END - PSP_SEGMENT:
            raise SystemExit(f"{program} does not fit in memory")
        for register, value in ((x86.UC_X86_REG_CS, LOAD_SEGMENT + cs), (x86.UC_X86_REG_SS, LOAD_SEGMENT + ss),
                                (x86.UC_X86_REG_SP, sp), (x86.UC_X86_REG_DS, PSP_SEGMENT),
                                (x86.UC_X86_REG_ES, PSP_SEGMENT), (x86.UC_X86_REG_EFLAGS, 0x0202)):
            uc.reg_write(register, value)
        self.start = (LOAD_SEGMENT + cs) * 16 + ip
        blocks = self.blocks

        def on_block(_uc, address, size, _data):
            blocks[address << 12 | size] += 1
        if count:  # without the count the program runs many times faster
            uc.hook_add(unicorn.UC_HOOK_BLOCK, on_block)
        uc.hook_add(unicorn.UC_HOOK_INTR, self.on_interrupt)

    def run(self, timeout_seconds=0):
        try:
            self.uc.emu_start(self.start, MEMORY_BYTES, timeout=int(timeout_seconds * 1e6),
                              count=self.instruction_limit)
        except unicorn.UcError as error:
            raise SystemExit(f"the emulated program faulted at {self.linear_ip():05X}h: {error}")
        if self.pending_error:
            raise SystemExit(self.pending_error)
        if self.exit_code is None:
            raise SystemExit(f"the program neither exited nor faulted (at {self.linear_ip():05X}h)")
        return self

    pending_error = None

    def screen_lines(self):
        """The text screen's rows down to the last one that is not blank."""
        cells = self.read(0xB800, 0, 4000)
        rows = [cells[r * 160:(r + 1) * 160:2].decode("cp437").rstrip() for r in range(25)]
        while rows and not rows[-1]:
            rows.pop()
        return rows

    def linear_ip(self):
        return self.uc.reg_read(x86.UC_X86_REG_CS) * 16 + self.uc.reg_read(x86.UC_X86_REG_IP)

    # Registers and memory.
    def reg(self, name):
        return self.uc.reg_read(getattr(x86, "UC_X86_REG_" + name))

    def set_reg(self, name, value):
        self.uc.reg_write(getattr(x86, "UC_X86_REG_" + name), value)

    def set_carry(self, error=None):
        flags = self.reg("EFLAGS")
        if error is None:
            self.set_reg("EFLAGS", flags & ~1)
        else:
            self.set_reg("EFLAGS", flags | 1)
            self.set_reg("AX", error)

    def set_zero(self, on):
        flags = self.reg("EFLAGS")
        self.set_reg("EFLAGS", (flags | 0x40) if on else (flags & ~0x40))

    def read(self, segment, offset, count):
        return bytes(self.uc.mem_read(segment * 16 + offset, count))

    def write(self, segment, offset, data):
        self.uc.mem_write(segment * 16 + offset, bytes(data))

    def string_at(self, segment, offset):
        data = self.read(segment, offset, 128)
        return data[:data.index(0) if 0 in data else len(data)].decode("latin-1")

    # Paths: drive C: only, names upper-cased and cut to 8.3 as DOS keeps them.
    def components(self, path):
        path = path.replace("/", "\\").upper()
        if len(path) >= 2 and path[1] == ":":
            if path[0] != "C":
                return None
            path = path[2:]
        parts = [] if path.startswith("\\") else list(self.cwd)
        for part in path.split("\\"):
            if part in ("", "."):
                continue
            if part == "..":
                if parts:
                    parts.pop()
                continue
            base, dot, extension = part.partition(".")
            parts.append(base.strip()[:8] + (dot + extension.strip()[:3] if extension.strip() else ""))
        return parts

    def host_path(self, parts, missing_last_ok=True):
        """The host path of DOS components, matched without regard to case;
        None when a directory on the way is missing (or the last component,
        unless missing_last_ok: then it is named as DOS would create it)."""
        here = self.folder
        for i, part in enumerate(parts):
            try:
                names = {name.upper(): name for name in os.listdir(here)}
            except (FileNotFoundError, NotADirectoryError):
                return None
            last = i == len(parts) - 1
            if part in names:
                here = os.path.join(here, names[part])
            elif last and missing_last_ok:
                here = os.path.join(here, part)
            else:
                return None
            if not last and not os.path.isdir(here):
                return None
        return here

    def free_handle(self):
        for number in range(5, 40):
            if number not in self.handles:
                return number
        return None

    # Memory blocks, first fit.
    def gaps(self):
        """(segment of a free block, paragraphs) between the blocks in use,
        each after the paragraph of its control block."""
        taken = sorted(self.memory_blocks.items())
        at = ENVIRONMENT_SEGMENT - 1
        for segment, paragraphs in taken:
            if segment - 1 - at > 1:
                yield at + 1, segment - 1 - at - 1
            at = segment + paragraphs
        if ARENA_END - at > 1:
            yield at + 1, ARENA_END - at - 1

    def room_after(self, segment):
        later = [s for s in self.memory_blocks if s > segment]
        return (min(later) - 1 if later else ARENA_END) - segment

    # Services.
    def on_interrupt(self, uc, number, _data):
        try:
            handler = {0x21: self.dos, 0x10: self.video, 0x16: self.keyboard, 0x2F: self.multiplex,
                       0x20: self.terminate}.get(number)
            if handler is None:
                raise Stop(f"interrupt {number:02X}h")
            handler()
        except Stop as stop:
            if stop.args:
                self.pending_error = f"a service the profiler does not model: {stop.args[0]} at {self.linear_ip():05X}h"
            uc.emu_stop()

    def terminate(self):
        self.exit_code = 0
        raise Stop()

    def multiplex(self):
        if self.reg("AX") == 0x1000:   # file sharing: not loaded, as DOSBox answers
            self.set_reg("AL", 0)
            return
        raise Stop(f"interrupt 2Fh, AX {self.reg('AX'):04X}h")

    def keyboard(self):
        function = self.reg("AH")
        if function in (0x00, 0x10):
            self.set_reg("AX", RETURN_KEY)
        elif function in (0x01, 0x11):
            self.set_reg("AX", RETURN_KEY)
            self.set_zero(False)
        elif function == 0x12:
            self.set_reg("AX", 0)
        else:
            raise Stop(f"interrupt 16h, AH {function:02X}h")

    def video(self):
        function = self.reg("AH")
        if function == 0x0F:
            self.set_reg("AX", 0x5003)
            self.set_reg("BH", 0)
        elif function == 0x03:
            column, row = self.read(0x40, 0x50, 2)
            self.set_reg("DX", row << 8 | column)
            self.set_reg("CX", 0x0607)
        elif function == 0x02:
            self.write(0x40, 0x50, [self.reg("DL"), self.reg("DH")])
        elif function == 0x06:
            top, left, bottom, right = self.reg("CH"), self.reg("CL"), self.reg("DH"), self.reg("DL")
            lines, attribute = self.reg("AL"), self.reg("BH")
            screen = bytearray(self.read(0xB800, 0, 4000))
            width = (right - left + 1) * 2
            for row in range(top, bottom + 1):
                source = row + lines
                at = (row * 80 + left) * 2
                if lines and source <= bottom:
                    screen[at:at + width] = screen[(source * 80 + left) * 2:(source * 80 + left) * 2 + width]
                else:
                    screen[at:at + width] = bytes([0x20, attribute]) * (right - left + 1)
            self.write(0xB800, 0, screen)
        elif function in (0x01, 0x05, 0x00, 0x11, 0x12, 0x1A):
            pass
        else:
            raise Stop(f"interrupt 10h, AH {function:02X}h")

    def dos(self):
        function = self.reg("AH")
        self.dos_calls[function] += 1
        handler = getattr(self, f"dos_{function:02X}", None)
        if handler is None:
            raise Stop(f"interrupt 21h, AH {function:02X}h")
        error = handler()
        if error is not None:
            self.set_carry(error)
        else:
            self.set_carry()

    def ds_dx_path(self):
        return self.string_at(self.reg("DS"), self.reg("DX"))

    def dos_02(self):
        self.output += bytes([self.reg("DL")])

    def dos_09(self):
        text = self.read(self.reg("DS"), self.reg("DX"), 1024)
        self.output += text[:text.index(b"$")]

    def dos_0E(self):
        self.set_reg("AL", 26)

    def dos_19(self):
        self.set_reg("AL", 2)

    def dos_1A(self):
        self.dta = (self.reg("DS"), self.reg("DX"))

    def dos_25(self):
        self.write(0, self.reg("AL") * 4, struct.pack("<HH", self.reg("DX"), self.reg("DS")))

    def dos_2F(self):
        self.set_reg("ES", self.dta[0])
        self.set_reg("BX", self.dta[1])

    def dos_30(self):
        self.set_reg("AX", 0x0005)
        self.set_reg("BX", 0)

    def dos_33(self):
        if self.reg("AL") == 0:
            self.set_reg("DL", 0)

    def dos_35(self):
        offset, segment = struct.unpack("<HH", self.read(0, self.reg("AL") * 4, 4))
        self.set_reg("BX", offset)
        self.set_reg("ES", segment)

    def dos_39(self):
        parts = self.components(self.ds_dx_path())
        path = self.host_path(parts) if parts else None
        if path is None:
            return ERROR_PATH_NOT_FOUND
        if os.path.exists(path):
            return ERROR_ACCESS_DENIED
        os.mkdir(path)
        return None

    def dos_3B(self):
        parts = self.components(self.ds_dx_path())
        path = self.host_path(parts, missing_last_ok=False) if parts is not None else None
        if path is None or not os.path.isdir(path):
            return ERROR_PATH_NOT_FOUND
        self.cwd = parts
        return None

    def open_file(self, create):
        parts = self.components(self.ds_dx_path())
        if not parts:
            return ERROR_PATH_NOT_FOUND
        path = self.host_path(parts, missing_last_ok=create)
        if path is None:
            return ERROR_PATH_NOT_FOUND if create or self.host_path(parts[:-1], False) is None and len(parts) > 1 \
                else ERROR_FILE_NOT_FOUND
        if os.path.isdir(path):
            return ERROR_ACCESS_DENIED
        number = self.free_handle()
        if number is None:
            return ERROR_TOO_MANY_FILES
        mode = self.reg("AL") & 3
        self.handles[number] = open(path, "w+b" if create else ("rb" if mode == 0 else "r+b"))
        self.set_reg("AX", number)
        return None

    def dos_3C(self):
        return self.open_file(create=True)

    def dos_3D(self):
        return self.open_file(create=False)

    def handle(self):
        number = self.reg("BX")
        if number not in self.handles:
            raise LookupError
        return number, self.handles[number]

    def dos_3E(self):
        try:
            number, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        if file is not None:
            file.close()
        del self.handles[number]
        return None

    def dos_3F(self):
        try:
            _, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        data = file.read(self.reg("CX")) if file is not None else b""
        self.write(self.reg("DS"), self.reg("DX"), data)
        self.set_reg("AX", len(data))
        return None

    def dos_40(self):
        try:
            number, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        count = self.reg("CX")
        data = self.read(self.reg("DS"), self.reg("DX"), count)
        if file is None:
            if number in (1, 2):
                self.output += data
        elif count == 0:
            file.truncate()
        else:
            file.write(data)
        self.set_reg("AX", count)
        return None

    def dos_41(self):
        parts = self.components(self.ds_dx_path())
        path = self.host_path(parts, missing_last_ok=False) if parts else None
        if path is None or os.path.isdir(path):
            return ERROR_FILE_NOT_FOUND
        os.remove(path)
        return None

    def dos_42(self):
        try:
            _, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        if file is None:
            self.set_reg("AX", 0)
            self.set_reg("DX", 0)
            return None
        offset = self.reg("CX") << 16 | self.reg("DX")
        method = self.reg("AL")
        if offset >= 1 << 31:
            offset -= 1 << 32
        base = {0: 0, 1: file.tell(), 2: os.fstat(file.fileno()).st_size}[method]
        position = max(0, base + offset)
        file.seek(position)
        self.set_reg("AX", position & 0xFFFF)
        self.set_reg("DX", position >> 16)
        return None

    def dos_43(self):
        parts = self.components(self.ds_dx_path())
        path = self.host_path(parts, missing_last_ok=False) if parts else None
        if parts == []:
            path = self.folder
        if path is None:
            return ERROR_FILE_NOT_FOUND
        if self.reg("AL") == 0:
            self.set_reg("CX", ATTRIBUTE_DIRECTORY if os.path.isdir(path) else 0x20)
        return None

    def dos_44(self):
        try:
            number, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        function = self.reg("AL")
        if function == 0x00:
            self.set_reg("DX", 0x80D3 if file is None else 0x0002)
        elif function == 0x0A:
            self.set_reg("DX", 0)
        else:
            raise Stop(f"interrupt 21h, AX 44{function:02X}h")
        return None

    def dos_47(self):
        self.write(self.reg("DS"), self.reg("SI"), ("\\".join(self.cwd)).encode() + b"\0")
        return None

    def dos_48(self):
        wanted = self.reg("BX")
        for segment, paragraphs in self.gaps():
            if paragraphs >= wanted:
                self.memory_blocks[segment] = wanted
                self.set_reg("AX", segment)
                return None
        self.set_reg("BX", max((p for _, p in self.gaps()), default=0))
        return ERROR_NOT_ENOUGH_MEMORY

    def dos_49(self):
        segment = self.reg("ES")
        if segment not in self.memory_blocks:
            return ERROR_INVALID_BLOCK
        del self.memory_blocks[segment]
        return None

    def dos_4A(self):
        segment, wanted = self.reg("ES"), self.reg("BX")
        if segment not in self.memory_blocks:
            return ERROR_INVALID_BLOCK
        room = self.room_after(segment)
        if wanted > room:
            self.set_reg("BX", room)
            return ERROR_NOT_ENOUGH_MEMORY
        self.memory_blocks[segment] = wanted
        return None

    def dos_4C(self):
        self.exit_code = self.reg("AL")
        raise Stop()

    def dos_4E(self):
        pattern = self.ds_dx_path()
        attributes = self.reg("CX")
        parts = self.components(pattern)
        if not parts:
            return ERROR_PATH_NOT_FOUND
        directory = self.host_path(parts[:-1], missing_last_ok=False) if parts[:-1] else self.folder
        if directory is None or not os.path.isdir(directory):
            return ERROR_PATH_NOT_FOUND
        names = sorted(os.listdir(directory))
        if parts[:-1]:
            names = [".", ".."] + names
        found = []
        for name in names:
            path = os.path.join(directory, name)
            is_directory = os.path.isdir(path)
            if is_directory and not attributes & ATTRIBUTE_DIRECTORY:
                continue
            if fcb_match(parts[-1], name.upper()):
                found.append((name.upper(), path, is_directory))
        number = len(self.searches) + 1
        self.searches[number] = found
        segment, offset = self.dta
        self.write(segment, offset, struct.pack("<BI", 3, number) + bytes(16))
        return self.next_found(number, 0)

    def next_found(self, number, index):
        found = self.searches[number]
        segment, offset = self.dta
        if index >= len(found):
            return ERROR_NO_MORE_FILES
        name, path, is_directory = found[index]
        status = os.stat(path)
        date, clock = dos_time(status.st_mtime)
        record = struct.pack("<BIH", 3, number, index + 1) + bytes(21 - 7)
        record += struct.pack("<BHHI", ATTRIBUTE_DIRECTORY if is_directory else 0x20, clock, date,
                              0 if is_directory else status.st_size & 0xFFFFFFFF)
        record += name.encode()[:12].ljust(13, b"\0")
        self.write(segment, offset, record)
        return None

    def dos_4F(self):
        segment, offset = self.dta
        _, number, index = struct.unpack("<BIH", self.read(segment, offset, 7))
        if number not in self.searches:
            return ERROR_NO_MORE_FILES
        return self.next_found(number, index)

    def dos_57(self):
        try:
            _, file = self.handle()
        except LookupError:
            return ERROR_INVALID_HANDLE
        if self.reg("AL") == 0:
            date, clock = dos_time(os.fstat(file.fileno()).st_mtime) if file is not None else (0x21, 0)
            self.set_reg("CX", clock)
            self.set_reg("DX", date)
        return None  # setting the time does nothing, as in DOSBox on a mounted folder

    def dos_60(self):
        name = self.string_at(self.reg("DS"), self.reg("SI"))
        parts = self.components(name)
        if parts is None:
            return ERROR_INVALID_DRIVE
        self.write(self.reg("ES"), self.reg("DI"), ("C:\\" + "\\".join(parts)).encode() + b"\0")
        return None

    def dos_62(self):
        self.set_reg("BX", PSP_SEGMENT)


# Instruction counts of blocks, by disassembly.

def instructions_in(memory, address, size, cache):
    """How many instructions the block of `size` bytes at `address` holds."""
    key = (address, size)
    if key not in cache:
        with tempfile.NamedTemporaryFile(suffix=".bin") as code:
            code.write(memory[address:address + size])
            code.flush()
            listing = subprocess.run(["objdump", "-D", "-w", "-b", "binary", "-m", "i8086", code.name],
                                     capture_output=True, text=True, check=True).stdout
        cache[key] = sum(1 for line in listing.splitlines() if re.match(r"^\s+[0-9a-f]+:\t", line))
    return cache[key]


def instruction_starts(memory, base, size):
    """Where instructions begin in a linear sweep over the code."""
    with tempfile.NamedTemporaryFile(suffix=".bin") as code:
        code.write(memory[base:base + size])
        code.flush()
        listing = subprocess.run(["objdump", "-D", "-w", "-b", "binary", "-m", "i8086", f"--adjust-vma={base:#x}",
                                  code.name], capture_output=True, text=True, check=True).stdout
    starts = [int(m.group(1), 16) for m in re.finditer(r"^\s+([0-9a-f]+):\t", listing, re.MULTILINE)]
    return starts


def count_blocks(machine):
    """(address, size, runs, instructions in the block) for every block run."""
    memory = bytes(machine.uc.mem_read(0, MEMORY_BYTES))
    starts = instruction_starts(memory, machine.code_base, machine.image_bytes)
    start_set = set(starts)
    cache = {}
    out = []
    for key, runs in machine.blocks.items():
        address, size = key >> 12, key & 0xFFF
        end = address + size
        if address in start_set and (end in start_set or end == machine.code_base + machine.image_bytes):
            n = bisect.bisect_left(starts, end) - bisect.bisect_left(starts, address)
        else:
            n = instructions_in(memory, address, size, cache)
        out.append((address, size, runs, n))
    return out


# Routines, from the link map and the objects' own symbol tables.

def read_symbols(map_path, build):
    """Sorted (code offset, routine name) for every routine of the program."""
    text = open(map_path, encoding="utf-8", errors="replace").read()
    body = text[text.index("Linker script and memory map"):]
    body = body[:body.index("\n.data") if "\n.data" in body else len(body)]
    symbols = {}
    sections = []   # (address, size, object, section name)
    lines = body.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r"^ (\.text\S*)\s*$", line)
        if m and i + 1 < len(lines):
            line = line + lines[i + 1]
            i += 1
        m = re.match(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m:
            sections.append((int(m.group(2), 16), int(m.group(3), 16), m.group(4).strip(), m.group(1)))
        else:
            m = re.match(r"^\s+0x([0-9a-f]+)\s+([A-Za-z_].*)$", line)
            if m and "=" not in line and not m.group(2).startswith("."):
                symbols[int(m.group(1), 16)] = m.group(2).strip()
        i += 1
    object_symbols = local_symbols(sections, build)
    for address, name in object_symbols.items():
        symbols.setdefault(address, name)
    for address, _, obj, section in sections:
        symbols.setdefault(address, f"{os.path.basename(obj)}:{section}")
    return sorted(symbols.items())


def object_dirs(build):
    for root, dirs, _ in os.walk(build):
        if "CMakeFiles" in dirs:
            yield root
        if root.count(os.sep) - build.count(os.sep) >= 2:
            dirs[:] = []


def local_symbols(sections, build):
    """Function symbols of the objects the map names, at their linked
    addresses (the anonymous namespace's routines are not in the map)."""
    listings = {}
    out = {}
    bases = list(object_dirs(build))
    for address, _, obj, section in sections:
        m = re.match(r"^(.*\.a)\((.*)\)$", obj)
        archive, member = (m.group(1), m.group(2)) if m else (obj, None)
        path = next((os.path.join(b, archive) for b in bases if os.path.exists(os.path.join(b, archive))), None)
        if path is None:
            continue
        if path not in listings:
            listing = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True).stdout
            per_member = {}
            current = None
            for line in listing.splitlines():
                head = re.match(r"^(\S+):\s+file format", line)
                if head:
                    current = os.path.basename(head.group(1))
                    per_member[current] = []
                    continue
                s = re.match(r"^([0-9a-f]+) (.{7}) (\S+)\t([0-9a-f]+) (.*)$", line)
                if s and current and "F" in s.group(2):
                    per_member[current].append((s.group(3), int(s.group(1), 16), s.group(5)))
            listings[path] = per_member
        symbols = listings[path].get(member or os.path.basename(archive), [])
        for symbol_section, value, name in symbols:
            if symbol_section == section:
                out[address + value] = name.replace("(anonymous namespace)::", "")
    return out


class Profile:
    def __init__(self, machine, symbols):
        self.machine = machine
        self.blocks = count_blocks(machine)
        self.total = sum(runs * n for _, _, runs, n in self.blocks)
        starts = [address for address, _ in symbols]
        self.per_routine = collections.Counter()
        base = machine.code_base
        for address, _, runs, n in self.blocks:
            offset = address - base
            i = bisect.bisect_right(starts, offset) - 1
            name = symbols[i][1] if 0 <= offset < machine.image_bytes and i >= 0 else f"outside the program {address:05X}h"
            self.per_routine[name] += runs * n


def run_program(program, folder, arguments, symbols):
    machine = DosMachine(program, folder, arguments).run()
    return Profile(machine, symbols)


def disassemble_block(memory, address, size):
    with tempfile.NamedTemporaryFile(suffix=".bin") as code:
        code.write(memory[address:address + size])
        code.flush()
        listing = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={address:#x}",
                                  code.name], capture_output=True, text=True, check=True).stdout
    return [line for line in listing.splitlines() if re.match(r"^\s+[0-9a-f]+:\t", line)]


def print_profile(profile, per, top, blocks, symbols, title):
    print(title)
    for name, count in profile.per_routine.most_common(top):
        print(f"  {count / per:9.2f}  {100 * count / profile.total:5.1f} %  {name}")
    if blocks:
        memory = bytes(profile.machine.uc.mem_read(0, MEMORY_BYTES))
        starts = [address for address, _ in symbols]
        hot = sorted(profile.blocks, key=lambda b: -b[2] * b[3])[:blocks]
        for address, size, runs, n in hot:
            offset = address - profile.machine.code_base
            i = bisect.bisect_right(starts, offset) - 1
            print(f"  block {offset:04X}h ({symbols[i][1]}+{offset - symbols[i][0]:X}h): {runs} runs x {n} "
                  f"= {runs * n / per:.2f} a unit")
            for line in disassemble_block(memory, address, size):
                print("     " + line.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--program", default="GORAX.EXE")
    parser.add_argument("--kilobytes", type=int, default=128, help="size of each input")
    parser.add_argument("--methods", default=",".join(METHODS))
    parser.add_argument("--inputs", default="text,binary")
    parser.add_argument("--text", help="a file of real text in place of the generated text")
    parser.add_argument("--top", type=int, default=12, help="routines listed per run (0: none)")
    parser.add_argument("--blocks", type=int, default=0, help="hottest blocks listed, disassembled")
    parser.add_argument("--folder", help="run the program once in this folder (drive C:) with the arguments")
    parser.add_argument("arguments", nargs="?", default="")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "dos", args.program)
    symbols = read_symbols(os.path.splitext(program)[0] + ".map", build)

    if args.folder:
        profile = run_program(program, args.folder, args.arguments, symbols)
        print(profile.machine.output.decode("latin-1"), end="")
        print("\n".join(profile.machine.screen_lines()))
        print_profile(profile, 1, args.top or 30, args.blocks, symbols,
                      f"{args.program} {args.arguments}: exit code {profile.machine.exit_code}, "
                      f"{profile.total} instructions")
        return 0

    size = args.kilobytes * 1024
    inputs = {}
    for kind in args.inputs.split(","):
        if kind == "text":
            inputs["TEXT.TXT"] = open(args.text, "rb").read()[:size] if args.text else make_text(size, 1)
        elif kind == "binary":
            inputs["BINARY.BIN"] = make_binary(size, 2)
        else:
            raise SystemExit(f"unknown input {kind}")
    pakmake = os.path.join(build, "tools", "pakmake")
    with tempfile.TemporaryDirectory(prefix="gorax-profile-") as folder:
        with open(os.path.join(folder, "EMPTY.PAK"), "wb") as out:
            out.write(b"PK\x01\x02")
        base = run_program(program, folder, "EMPTY.PAK OUT", symbols)
        if base.machine.exit_code != 0:
            raise SystemExit(f"GORAX.EXE EMPTY.PAK: exit code {base.machine.exit_code}, {base.machine.screen_lines()}")
        print(f"{args.program} under the profiler: instructions per output byte, the {base.total} of a run "
              f"on an empty archive taken off")
        table = []
        for method in args.methods.split(","):
            row = [method]
            for name, data in inputs.items():
                source = os.path.join(folder, "SRC")
                os.makedirs(source, exist_ok=True)
                with open(os.path.join(source, name), "wb") as out:
                    out.write(data)
                subprocess.run([pakmake, "-m", method, os.path.join(folder, "M.PAK"), name], cwd=source,
                               check=True, stdout=subprocess.DEVNULL)
                shutil.rmtree(source)
                shutil.rmtree(os.path.join(folder, "OUT"), ignore_errors=True)
                os.mkdir(os.path.join(folder, "OUT"))
                profile = run_program(program, folder, "M.PAK OUT", symbols)
                with open(os.path.join(folder, "OUT", name), "rb") as result:
                    if profile.machine.exit_code != 0 or result.read() != data:
                        raise SystemExit(f"{method} {name}: exit code {profile.machine.exit_code}, "
                                         f"{profile.machine.screen_lines()}, or the output differs")
                per_byte = (profile.total - base.total) / len(data)
                row.append(per_byte)
                if args.top or args.blocks:
                    print_profile(profile, len(data), args.top, args.blocks, symbols,
                                  f"{method}, {name}: {per_byte:.2f} instructions a byte; per routine, a byte:")
            table.append(row)
        print(f"{'method':10s}" + "".join(f"{name:>14s}" for name in inputs))
        for row in table:
            print(f"{row[0]:10s}" + "".join(f"{value:14.2f}" for value in row[1:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
