"""SHOWGIF.EXE's instructions per pixel, counted exactly, in all and per
routine: the DOS instruction profiler (bench/dos_profile.py) with the video
hardware a picture is drawn on.

    python3 -m bench.dos_profile_video [--build build] [--top 12] [--blocks 0] [PICTURE.GIF]

Without a picture it makes the 640 x 480 picture of bench/gif_speed.py.
SHOWGIF /DUMP runs once on the picture and once on a picture of 1 x 1; the
difference of the two runs' instructions, divided by the picture's pixels,
is what decoding and drawing a pixel costs (both runs set the mode, load a
palette and write the same dump of the whole frame). The frame the dump
holds is checked against the picture's colour indices as Pillow reads them.

The machine added here answers as DOSBox's S3 card does, from outside the
emulated processor: the VESA BIOS (4F02h set mode, 4F01h mode information
with a granularity of 64 KiB and a window function, 4F05h window position),
the window function itself (a far routine of two instructions, the service
call and the return, as DOSBox's own), the 64 KiB window at A000h over
1 MiB of video memory moved bank by bank, the DAC's ports 3C7h-3C9h, the
speaker's ports and the video BIOS functions SHOWGIF calls.
"""
import argparse
import os
import struct
import sys
import tempfile

from bench import dos_profile
from bench.dos_profile import DosMachine, Profile, Stop, print_profile, read_symbols, unicorn, x86

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

WINDOW = 0xA0000
WINDOW_BYTES = 0x10000
VIDEO_MEMORY_BYTES = 0x100000
# The window function: INT 10h, RETF, in the BIOS segment next to the IRET
# every vector points at.
WINDOW_FUNCTION_OFFSET = 0x0010
MODE_101 = 0x101


class VideoMachine(DosMachine):
    """A DOS machine with an SVGA card in front of video memory."""

    def __init__(self, program, folder, arguments, **options):
        super().__init__(program, folder, arguments, **options)
        self.video_memory = bytearray(VIDEO_MEMORY_BYTES)
        self.bank = 0
        self.dac = bytearray(768)
        self.dac_write = self.dac_read = 0
        self.mode = 3
        self.port_values = {}
        self.uc.mem_write(dos_profile.BIOS_SEGMENT * 16 + WINDOW_FUNCTION_OFFSET, b"\xCD\x10\xCB")
        self.uc.hook_add(unicorn.UC_HOOK_INSN, self.on_in, None, 1, 0, x86.UC_X86_INS_IN)
        self.uc.hook_add(unicorn.UC_HOOK_INSN, self.on_out, None, 1, 0, x86.UC_X86_INS_OUT)

    # Video memory behind the window.
    def move_window(self, bank):
        if bank == self.bank:
            return
        start = self.bank * WINDOW_BYTES
        self.video_memory[start:start + WINDOW_BYTES] = self.uc.mem_read(WINDOW, WINDOW_BYTES)
        self.bank = bank % (VIDEO_MEMORY_BYTES // WINDOW_BYTES)
        start = self.bank * WINDOW_BYTES
        self.uc.mem_write(WINDOW, bytes(self.video_memory[start:start + WINDOW_BYTES]))

    def frame(self, width=640, height=480):
        self.move_window(self.bank ^ 1)  # writes the window back
        return bytes(self.video_memory[:width * height])

    # Ports: the DAC; the speaker's timer and gate keep what is written.
    def on_in(self, _uc, port, _size, _data):
        if port == 0x3C9:
            value = self.dac[self.dac_read % 768]
            self.dac_read += 1
            return value
        return self.port_values.get(port, 0)

    def on_out(self, _uc, port, _size, value, _data):
        if port == 0x3C8:
            self.dac_write = (value & 0xFF) * 3
        elif port == 0x3C7:
            self.dac_read = (value & 0xFF) * 3
        elif port == 0x3C9:
            self.dac[self.dac_write % 768] = value & 0x3F
            self.dac_write += 1
        else:
            self.port_values[port] = value

    # Interrupt 10h: the VESA BIOS, then the text functions of the base.
    def video(self):
        ax = self.reg("AX")
        if ax == 0x4F02:
            self.mode = self.reg("BX") & 0x3FFF
            if not self.reg("BX") & 0x8000:
                self.video_memory[:] = bytes(VIDEO_MEMORY_BYTES)
                self.uc.mem_write(WINDOW, bytes(WINDOW_BYTES))
            self.bank = 0
            self.set_reg("AX", 0x004F)
        elif ax == 0x4F01:
            info = bytearray(256)
            if self.reg("CX") == MODE_101:
                struct.pack_into("<H", info, 0x00, 0x009B)
                info[0x02] = 0x07
                struct.pack_into("<HHH", info, 0x04, 64, 64, WINDOW >> 4)
                struct.pack_into("<HH", info, 0x0C, WINDOW_FUNCTION_OFFSET, dos_profile.BIOS_SEGMENT)
                struct.pack_into("<HHH", info, 0x10, 640, 640, 480)
                info[0x19] = 8
            self.write(self.reg("ES"), self.reg("DI"), info)
            self.set_reg("AX", 0x004F)
        elif ax == 0x4F05:
            if self.reg("BH") == 0:
                self.move_window(self.reg("DX"))
            else:
                self.set_reg("DX", self.bank)
            self.set_reg("AX", 0x004F)
        elif self.reg("AH") == 0x00:
            self.mode = self.reg("AL")
        elif self.reg("AH") == 0x0F:
            self.set_reg("AX", 0x5000 | (self.mode & 0xFF))
            self.set_reg("BH", 0)
        elif self.reg("AH") == 0x12 and self.reg("BL") == 0x36:
            self.set_reg("AL", 0x12)
        else:
            super().video()

    # Interrupt 15h, function 86h (the click's wait): no wait is modelled.
    def bios_wait(self):
        if self.reg("AH") != 0x86:
            raise Stop(f"interrupt 15h, AH {self.reg('AH'):02X}h")
        self.set_carry()

    def on_interrupt(self, uc, number, data):
        if number == 0x15:
            try:
                self.bios_wait()
            except Stop as stop:
                self.pending_error = f"a service the profiler does not model: {stop.args[0]}"
                uc.emu_stop()
            return
        super().on_interrupt(uc, number, data)


def run_showgif(build, folder, arguments, symbols):
    program = os.path.join(build, "dos", "SHOWGIF.EXE")
    machine = VideoMachine(program, folder, arguments).run()
    if machine.exit_code != 0:
        raise SystemExit(f"SHOWGIF {arguments}: exit code {machine.exit_code}, {machine.output!r}")
    return Profile(machine, symbols)


def write_one_pixel_picture(path):
    from tools.distribution import gif_writer
    gif_writer.write_gif(path, 1, 1, [(0, 0, 0), (255, 255, 255)], b"\x01")


def expected_frame(picture, width=640, height=480):
    """The frame SHOWGIF must leave: the picture's indices from row 0 and
    column 0, cut at the frame, the rest colour 0. None without Pillow."""
    try:
        from PIL import Image
    except ImportError:
        return None
    with Image.open(picture) as image:
        w, h = image.size
        pixels = image.tobytes()
    frame = bytearray(width * height)
    for y in range(min(h, height)):
        row = pixels[y * w:y * w + min(w, width)]
        frame[y * width:y * width + len(row)] = row
    return bytes(frame)


def showgif_per_pixel(build, picture, top=0, blocks=0):
    """SHOWGIF's instructions per pixel of `picture` (and the two profiles:
    the picture's run and the 1 x 1 run), the frame checked."""
    build = os.path.abspath(build)
    symbols = read_symbols(os.path.join(build, "dos", "SHOWGIF.map"), build)
    with tempfile.TemporaryDirectory(prefix="showgif-profile-") as folder:
        write_one_pixel_picture(os.path.join(folder, "ONE.GIF"))
        with open(picture, "rb") as source, open(os.path.join(folder, "P.GIF"), "wb") as out:
            data = source.read()
            out.write(data)
        width, height = struct.unpack_from("<HH", data, 6)
        base = run_showgif(build, folder, "/DUMP:D ONE.GIF", symbols)
        profile = run_showgif(build, folder, "/DUMP:D P.GIF", symbols)
        with open(os.path.join(folder, "D1.BIN"), "rb") as dump:
            dumped = dump.read()[:640 * 480]
    expected = expected_frame(picture)
    if expected is not None and dumped != expected:
        raise SystemExit(f"SHOWGIF's frame of {picture} is not the picture")
    pixels = width * height
    per_pixel = (profile.total - base.total) / pixels
    if top or blocks:
        routines = profile.per_routine.copy()
        routines.subtract(base.per_routine)
        profile.per_routine = routines
        print_profile(profile, pixels, top, blocks, symbols,
                      f"SHOWGIF.EXE on {os.path.basename(picture)} ({width} x {height}): {per_pixel:.2f} "
                      f"instructions a pixel beyond a 1 x 1 picture's run; per routine, a pixel:")
    return per_pixel, profile, base


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--top", type=int, default=12, help="routines listed (0: none)")
    parser.add_argument("--blocks", type=int, default=0, help="hottest blocks listed, disassembled")
    parser.add_argument("picture", nargs="?")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="showgif-picture-") as work:
        picture = args.picture
        if picture is None:
            from bench.gif_speed import make_picture
            picture = os.path.join(work, "generated-640x480.gif")
            make_picture(picture, True)
        per_pixel, _, _ = showgif_per_pixel(args.build, picture, args.top, args.blocks)
    print(f"SHOWGIF.EXE, decode and draw: {per_pixel:.2f} instructions a pixel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
