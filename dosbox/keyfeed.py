"""KEYFEED.COM's side of the harness: key scripts, the screen records it
writes at every key wait, and scenarios, programs run under it.

A key script is text: words separated by blanks. A quoted word ("abc" or
'abc', blanks allowed inside) types its characters; a named key (Enter,
Esc, F1 ... F12, Left, Ins, ...; see KEY_NAMES, any letter case) presses
that key; Ctrl+A ... Ctrl+Z press those; #HHHH gives a raw BIOS key word
(scan code high, character low), for example #3B00 for F1 or #4BE0 for
the grey Left. compile_keys turns a script into the key file KEYFEED.COM
reads. The layouts of the key file, the records and the end file are in
tests/dos/README.md.
"""

import dataclasses
import os
import re
import shutil
import struct
import sys
import zlib

from .runner import DEFAULT_TIMEOUT, SCREEN_ROWS, Command, DosboxError, Result, program, run_dos

KEY_NAMES = {
    "enter": 0x1C0D, "esc": 0x011B, "escape": 0x011B, "tab": 0x0F09, "backspace": 0x0E08,
    "space": 0x3920, "up": 0x4800, "down": 0x5000, "left": 0x4B00, "right": 0x4D00,
    "home": 0x4700, "end": 0x4F00, "pgup": 0x4900, "pgdn": 0x5100, "ins": 0x5200,
    "insert": 0x5200, "del": 0x5300, "delete": 0x5300,
    "greyup": 0x48E0, "greydown": 0x50E0, "greyleft": 0x4BE0, "greyright": 0x4DE0,
    "greyhome": 0x47E0, "greyend": 0x4FE0, "greyins": 0x52E0, "greydel": 0x53E0,
    "ctrlbreak": 0x0000,
    "break": 0xFFFF,  # KEYFEED calls interrupt 1Bh, as the BIOS does, then hands over 0000h
    **{f"f{n}": (0x3A + n) << 8 for n in range(1, 11)},
    "f11": 0x8500, "f12": 0x8600,
}

# Scan codes of the US keyboard, so typed characters arrive as a person's do.
_SCAN_ROWS = [
    (0x02, "1234567890-="), (0x10, "qwertyuiop[]"), (0x1E, "asdfghjkl;'`"), (0x2B, "\\zxcvbnm,./"),
]
_SHIFTED = dict(zip("!@#$%^&*()_+{}:\"~|<>?", "1234567890-=[];'`\\,./"))


def _scan_code(character: str) -> int:
    if character == " ":
        return 0x39
    base = _SHIFTED.get(character, character.lower())
    for first, row in _SCAN_ROWS:
        if base in row:
            return first + row.index(base)
    return 0


def compile_keys(script: str) -> bytes:
    """The key file for KEYFEED.COM: one little-endian BIOS key word per key."""
    words = []
    for token in re.findall(r'"[^"]*"|\'[^\']*\'|\S+', script):
        if token[0] in "\"'":
            for character in token[1:-1]:
                code = character.encode("cp437")[0]
                words.append(_scan_code(character) << 8 | code)
        elif token.startswith("#") and len(token) == 5:
            words.append(int(token[1:], 16))
        elif token.lower().startswith("ctrl+") and len(token) == 6 and token[5].isalpha():
            letter = token[5].lower()
            words.append(_scan_code(letter) << 8 | (ord(letter) - ord("a") + 1))
        elif token.lower() in KEY_NAMES:
            words.append(KEY_NAMES[token.lower()])
        else:
            raise ValueError(f"unknown key {token!r} in key script")
    return struct.pack(f"<{len(words)}H", *words)


SCREEN_BYTES = 4000
RECORD_HEADER = 32
FRAME_BYTES = 640 * 480  # a record in VESA mode 101h carries the picture

# The colours of the 16 attribute values as the VGA shows them by default
# (6-bit DAC values); a record replaces colour 4 by what DAC register 4 held.
_DEFAULT_DAC = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
]


@dataclasses.dataclass
class ScreenRecord:
    """One key wait as KEYFEED.COM recorded it."""

    number: int
    function: int  # the interrupt 16h function that asked (00h or 10h)
    keys_given: int  # keys handed over before this wait
    mode: int
    columns: int
    page: int
    cursor: tuple[int, int]  # column, row; 0-based, page 0
    cursor_shape: tuple[int, int]  # first and last scan line
    border: int
    dac4: tuple[int, int, int]  # red, green, blue, 0 to 63
    final: bool  # the keys were used up: the program gets Escape now
    skipped: int  # waits not recorded so far because DOS was busy
    cells: bytes  # 4000 bytes: character, attribute, row by row
    # In VESA mode 101h: the 640 x 480 picture (one colour index a pixel,
    # row by row) and the DAC (768 bytes, 0 to 63); None in other modes.
    frame: bytes | None = None
    palette: bytes | None = None

    def char(self, column: int, row: int) -> str:
        return bytes([self.cells[(row * 80 + column) * 2]]).decode("cp437")

    def attribute(self, column: int, row: int) -> int:
        return self.cells[(row * 80 + column) * 2 + 1]

    def row_text(self, row: int) -> str:
        """One row's characters, code page 437 decoded, trailing blanks kept."""
        return bytes(self.cells[row * 160 : row * 160 + 160 : 2]).decode("cp437")

    def row_attributes(self, row: int) -> bytes:
        return bytes(self.cells[row * 160 + 1 : row * 160 + 160 : 2])

    def rows(self) -> list[str]:
        """The 25 rows, trailing blanks removed."""
        return [self.row_text(row).rstrip(" ") for row in range(SCREEN_ROWS)]

    def ansi(self, show_cursor: bool = True) -> str:
        """The screen in ANSI colours (24-bit), as it looked, for a terminal;
        the cursor's cell in reverse colours."""
        palette = list(_DEFAULT_DAC)
        palette[4] = self.dac4
        lines = []
        for row in range(SCREEN_ROWS):
            out, current = [], None
            for column in range(80):
                attribute = self.attribute(column, row)
                colours = palette[attribute & 15], palette[(attribute >> 4) & 7]
                if show_cursor and (column, row) == self.cursor:
                    colours = colours[::-1]
                if colours != current:
                    rgb = [v * 255 // 63 for v in colours[0] + colours[1]]
                    out.append("\x1b[38;2;{};{};{};48;2;{};{};{}m".format(*rgb))
                    current = colours
                out.append(self.char(column, row))
            lines.append("".join(out) + "\x1b[0m")
        return "\n".join(lines)


def parse_record(data: bytes, number: int) -> ScreenRecord:
    sizes = (RECORD_HEADER + SCREEN_BYTES, RECORD_HEADER + SCREEN_BYTES + FRAME_BYTES + 768)
    if len(data) not in sizes or data[:3] != b"KF\x01":
        raise DosboxError(f"screen record {number} is not a KEYFEED record ({len(data)} bytes)")
    (function, keys_given, mode, columns, page, column, row, start, end, border, red, green, blue, flags, skipped,
     recorded_number) = struct.unpack_from("<BHBBBBBBBBBBBBHH", data, 3)
    if recorded_number != number:
        raise DosboxError(f"screen record {number} says it is number {recorded_number}")
    screen_end = RECORD_HEADER + SCREEN_BYTES
    frame = palette = None
    if len(data) > screen_end:
        frame = data[screen_end : screen_end + FRAME_BYTES]
        palette = data[screen_end + FRAME_BYTES :]
    return ScreenRecord(number, function, keys_given, mode, columns, page, (column, row), (start, end), border,
                        (red, green, blue), bool(flags & 1), skipped, data[RECORD_HEADER:screen_end], frame, palette)


@dataclasses.dataclass
class KeyfeedEnd:
    """What KEYFEED.COM wrote at the end of its child (BASE.END)."""

    exit_code: int
    ended: int  # 0 normal end, 1 Ctrl-C, 2 critical error, 3 stayed resident
    keys_given: int  # keys of the script handed over
    keys: int  # keys in the script
    records: int
    skipped: int
    escapes: int  # reads answered with Escape after the script was used up


def read_keyfeed(folder: str, base: str) -> tuple[list[ScreenRecord], KeyfeedEnd]:
    """The records BASE.001, BASE.002, ... and BASE.END that a KEYFEED run
    with the key file BASE.KEY left in `folder`."""
    end_path = os.path.join(folder, f"{base}.END")
    if not os.path.exists(end_path):
        raise DosboxError(f"KEYFEED left no {base}.END: it did not run its program to the end")
    with open(end_path, "rb") as end_file:
        data = end_file.read()
    if len(data) != 16 or data[:2] != b"KE":
        raise DosboxError(f"{base}.END is not KEYFEED's end record")
    end = KeyfeedEnd(*struct.unpack_from("<BBHHHHH", data, 2))
    records = []
    for number in range(1, end.records + 1):
        with open(os.path.join(folder, f"{base}.{number:03d}"), "rb") as record:
            records.append(parse_record(record.read(), number))
    return records, end


@dataclasses.dataclass
class Scenario:
    """One program run under KEYFEED.COM: `name` (at most 8 letters and
    digits) names the key file NAME.KEY and the records; `line` is the
    program and its arguments as Command takes them; `keys` a key script;
    `share` makes KEYFEED answer the file-sharing check as installed.

    A scenario whose program asks for more keys than its script holds
    fails (run_scenarios raises KeysRanOut): KEYFEED answers such reads
    with Escape so that the program ends, and an Escape nobody wrote would
    hide a key wait too many. `runs_out` is for the scenarios that mean
    their script to run out (KEYFEED's own)."""

    name: str
    line: str
    keys: str
    share: bool = False
    directory: str = "\\"
    capture_stdout: bool = False  # the program's standard output into result.stdout
    runs_out: bool = False


class KeysRanOut(DosboxError):
    """A scenario's program waited for more keys than its script holds."""


@dataclasses.dataclass
class ScenarioResult:
    scenario: Scenario
    result: Result  # DOSRUN's view: KEYFEED's exit code (the program's) and the last screen
    records: list[ScreenRecord]
    end: KeyfeedEnd


def run_scenarios(folder: str, scenarios: list[Scenario], timeout: float = DEFAULT_TIMEOUT,
                  drive: str = "C", **run_dos_options) -> list[ScenarioResult]:
    """Runs each scenario's program under KEYFEED.COM (copied into `folder`
    from the build), all in one DOSBox session, and reads back the records."""
    shutil.copyfile(program("KEYFEED.COM"), os.path.join(folder, "KEYFEED.COM"))
    commands = []
    for scenario in scenarios:
        stale = [name for name in os.listdir(folder) if name.startswith(scenario.name.upper() + ".")]
        for name in stale:
            os.remove(os.path.join(folder, name))
        with open(os.path.join(folder, f"{scenario.name.upper()}.KEY"), "wb") as key_file:
            key_file.write(compile_keys(scenario.keys))
        option = "/S " if scenario.share else ""
        commands.append(Command(f"{drive}:\\KEYFEED.COM {option}{drive}:\\{scenario.name.upper()}.KEY {scenario.line}",
                                directory=scenario.directory, capture_stdout=scenario.capture_stdout))
    results = run_dos(folder, commands, program("DOSRUN.EXE"), timeout=timeout, drive=drive, **run_dos_options)
    outcomes = []
    ran_out = []
    for scenario, result in zip(scenarios, results):
        records, end = read_keyfeed(folder, scenario.name.upper())
        outcomes.append(ScenarioResult(scenario, result, records, end))
        if not scenario.runs_out and (end.escapes > 0 or any(record.final for record in records)):
            waits = [record for record in records if record.final]
            screen = "\n".join(waits[0].rows()).rstrip() if waits else "(not recorded)"
            ran_out.append(f"{scenario.name}: {end.keys} keys given, then {end.escapes} more read; "
                           f"the screen at the first wait past them:\n{screen}")
    if ran_out:
        raise KeysRanOut("key scripts ran out of keys:\n" + "\n".join(ran_out))
    return outcomes


def print_records(records: list[ScreenRecord], file=None) -> None:
    """Every record in ANSI colour, with a line saying what it is."""
    out = file or sys.stdout
    for record in records:
        state = "keys used up" if record.final else f"{record.keys_given} keys given"
        print(f"-- wait {record.number} (function {record.function:02X}h, {state}, mode {record.mode:02X}h, "
              f"cursor {record.cursor}, border {record.border}, DAC 4 {record.dac4})", file=out)
        print(record.ansi(), file=out)


def write_png(path: str, frame: bytes, palette: bytes, width: int = 640, height: int = 480) -> None:
    """A recorded picture as an 8-bit palette PNG: the DAC's 6-bit colours
    widened to 8 bits."""
    def chunk(kind: bytes, payload: bytes) -> bytes:
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    colours = bytes(v * 255 // 63 for v in palette[:768])
    rows = b"".join(b"\0" + frame[y * width : (y + 1) * width] for y in range(height))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", colours)
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)
