"""Runs DOS command lines in headless DOSBox and reads back what they left.

Every command runs through DOSRUN.EXE (tests/dos/tools/dosrun.cpp), which
clears the screen, runs the program, and writes a result file R<n>.TXT:

    exit <code> [ended <how>]   or   exec-error <dos error>
    cursor <column> <row>
    25 screen rows (trailing blanks trimmed, code page 437)

Many commands share one DOSBox start (each start costs about a second). The
work folder is mounted as a DOS drive; DOS sees upper-case 8.3 names, so the
folder should hold nothing else.
"""

import dataclasses
import os
import shutil
import subprocess
import tempfile

SCREEN_ROWS = 25
DEFAULT_TIMEOUT = 120


class DosboxError(Exception):
    """DOSBox could not be run, did not finish, or left no result."""


class DosboxMissing(DosboxError):
    pass


class DosboxTimeout(DosboxError):
    pass


@dataclasses.dataclass
class Command:
    """One program run: `line` is PROGRAM.EXE and its arguments, with the
    extension, as DOS is to load it (relative to `directory`, a DOS path on
    the mounted drive such as "\\SUB", default the root). With
    `capture_stdout` its standard output goes to a file and comes back in
    Result.stdout instead of onto the screen. A `directory` with a drive
    ("A:\\") runs the command with that drive current."""

    line: str
    directory: str = "\\"
    capture_stdout: bool = False


@dataclasses.dataclass
class Result:
    command: Command
    exit_code: int | None  # None when DOS could not load the program
    ended: int  # 0 normal end, 1 Ctrl-C, 2 critical error, 3 stayed resident
    exec_error: int | None
    cursor: tuple[int, int]  # column, row; 0-based
    screen: list[str]  # 25 rows, trailing blanks removed
    stdout: bytes | None

    def screen_text(self) -> str:
        """The screen rows down to the last non-empty one, joined by "\\n"."""
        rows = list(self.screen)
        while rows and not rows[-1]:
            rows.pop()
        return "\n".join(rows)

    def lines(self) -> list[str]:
        """The non-empty screen rows, in order."""
        return [row for row in self.screen if row]


def parse_result(data: bytes, command: Command, stdout: bytes | None = None) -> Result:
    """Reads one DOSRUN result file."""
    # Screen rows are bytes as they are; only CR LF ends a line.
    lines = data.split(b"\r\n")
    if len(lines) < 2 + SCREEN_ROWS:
        raise DosboxError(f"result of {command.line!r} is cut short: {data[:200]!r}")
    status = lines[0].decode("ascii").split()
    exit_code = exec_error = None
    ended = 0
    if status[0] == "exit":
        exit_code = int(status[1])
        if len(status) == 4 and status[2] == "ended":
            ended = int(status[3])
    elif status[0] == "exec-error":
        exec_error = int(status[1])
    else:
        raise DosboxError(f"result of {command.line!r} has no status line: {lines[0]!r}")
    cursor_words = lines[1].decode("ascii").split()
    if cursor_words[0] != "cursor":
        raise DosboxError(f"result of {command.line!r} has no cursor line: {lines[1]!r}")
    cursor = (int(cursor_words[1]), int(cursor_words[2]))
    screen = [row.decode("cp437") for row in lines[2 : 2 + SCREEN_ROWS]]
    return Result(command, exit_code, ended, exec_error, cursor, screen, stdout)


def dosbox_path() -> str:
    path = shutil.which("dosbox")
    if path is None:
        raise DosboxMissing("dosbox is not installed (Debian package 'dosbox': apt-get install dosbox)")
    return path


def is_dos_name(name: str) -> bool:
    """An upper-case 8.3 name, as DOS shows host files."""
    base, dot, extension = name.partition(".")
    return (
        name == name.upper()
        and 1 <= len(base) <= 8
        and len(extension) <= 3
        and "." not in extension
        and (not dot or extension != "")
        and " " not in name
    )


def check_dos_names(folder: str) -> None:
    for root, directories, files in os.walk(folder):
        for name in directories + files:
            if not is_dos_name(name):
                raise DosboxError(f"{os.path.join(root, name)} is not an upper-case 8.3 name")


# The machine every run starts from; a run can override any key of any
# section (for example {"dos": {"ems": "false"}} or {"dosbox": {"machine":
# "vgaonly"}}).
BASE_CONFIG = {
    "sdl": {"output": "surface"},
    "dosbox": {"machine": "svga_s3", "memsize": "16"},
    "cpu": {"core": "dynamic", "cycles": "max"},
    "mixer": {"nosound": "true"},
    "speaker": {"pcspeaker": "false"},
    "sblaster": {"sbtype": "none"},
    "gus": {"gus": "false"},
    "midi": {"mpu401": "none"},
    "dos": {"keyboardlayout": "none"},
}


def write_config(
    path: str,
    folder: str,
    drive: str,
    autoexec: list[str],
    config: dict[str, dict[str, str]] | None = None,
    setup: list[str] | None = None,
) -> None:
    """A DOSBox configuration: BASE_CONFIG with `config` laid over it, then
    an autoexec that mounts `folder` as `drive`, runs the `setup` lines (more
    mounts, SET commands), changes to `drive` and runs `autoexec`."""
    sections = {name: dict(keys) for name, keys in BASE_CONFIG.items()}
    for name, keys in (config or {}).items():
        sections.setdefault(name, {}).update(keys)
    lines = []
    for name, keys in sections.items():
        lines.append(f"[{name}]")
        lines += [f"{key}={value}" for key, value in keys.items()]
    lines += ["[autoexec]", f'mount {drive} "{folder}"']
    lines += setup or []
    lines.append(f"{drive}:")
    lines += autoexec
    lines.append("exit")
    with open(path, "w", encoding="cp437") as conf:
        conf.write("\n".join(lines) + "\n")


def run_dos(
    folder: str,
    commands: list[Command | str],
    dosrun: str,
    timeout: float = DEFAULT_TIMEOUT,
    drive: str = "C",
    config: dict[str, dict[str, str]] | None = None,
    setup: list[str] | None = None,
) -> list[Result]:
    """Runs the commands, in order, in one DOSBox session with `folder`
    mounted as `drive`, and returns one Result per command. `dosrun` is the
    path of the built DOSRUN.EXE; it is copied into the folder. `config` and
    `setup` are as write_config takes them."""
    commands = [Command(c) if isinstance(c, str) else c for c in commands]
    dosbox = dosbox_path()
    folder = os.path.abspath(folder)
    shutil.copyfile(dosrun, os.path.join(folder, "DOSRUN.EXE"))
    for n in range(1, len(commands) + 1):
        for name in (f"R{n}.TXT", f"O{n}.TXT"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
    check_dos_names(folder)

    autoexec = []
    for n, command in enumerate(commands, start=1):
        # A directory on another drive ("A:\\", an image mounted in `setup`)
        # makes that drive the current one for the command.
        directory, other_drive = command.directory, None
        if len(directory) >= 2 and directory[1] == ":":
            other_drive, directory = directory[:2], directory[2:] or "\\"
            autoexec.append(other_drive)
        autoexec.append(f"cd {directory}")
        line = f"{drive}:\\DOSRUN.EXE {drive}:\\R{n}.TXT {command.line}"
        if command.capture_stdout:
            line += f" > {drive}:\\O{n}.TXT"
        if len(line) > 126:
            raise DosboxError(f"command line longer than DOS takes: {line!r}")
        autoexec.append(line)
        if other_drive:
            autoexec.append(f"{drive}:")

    with tempfile.TemporaryDirectory(prefix="dosbox-") as private:
        conf = os.path.join(private, "dosbox.conf")
        write_config(conf, folder, drive, autoexec, config, setup)
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=private)
        try:
            run = subprocess.run(
                ["timeout", "-k", "5", str(timeout), dosbox, "-conf", conf, "-noconsole", "-exit"],
                cwd=private,
                env=environment,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
            )
        except FileNotFoundError as error:
            raise DosboxMissing(str(error)) from error
        if run.returncode in (124, 137):
            done = sum(os.path.exists(os.path.join(folder, f"R{n}.TXT")) for n in range(1, len(commands) + 1))
            raise DosboxTimeout(
                f"DOSBox did not finish within {timeout} s ({done} of {len(commands)} commands done; "
                f"a program waiting for a key waits forever)"
            )
        if run.returncode != 0:
            raise DosboxError(f"dosbox ended with {run.returncode}: {run.stdout.decode(errors='replace')[-2000:]}")

    results = []
    for n, command in enumerate(commands, start=1):
        path = os.path.join(folder, f"R{n}.TXT")
        if not os.path.exists(path):
            raise DosboxError(f"no result for command {n} ({command.line!r}): DOSRUN did not finish")
        stdout = None
        if command.capture_stdout:
            with open(os.path.join(folder, f"O{n}.TXT"), "rb") as captured:
                stdout = captured.read()
        with open(path, "rb") as result:
            results.append(parse_result(result.read(), command, stdout))
    return results


def programs_dir() -> str:
    """Where the build put the DOS programs (set by CTest)."""
    path = os.environ.get("DOS_PROGRAMS")
    if not path:
        raise DosboxError("DOS_PROGRAMS is not set: run the DOS tests through ctest")
    return path


def program(name: str) -> str:
    path = os.path.join(programs_dir(), name)
    if not os.path.exists(path):
        raise DosboxError(f"{path} has not been built")
    return path


def link_map_symbol(program_name: str, symbol: str) -> int:
    """The value of a symbol that the linker script computes (such as
    ProgramParagraphs, the paragraphs a program keeps after start-up), read
    from the link map the build writes beside the program."""
    map_path = os.path.splitext(program(program_name))[0] + ".map"
    with open(map_path, encoding="latin-1") as link_map:
        for line in link_map:
            words = line.split()
            if len(words) >= 3 and words[1] == symbol and words[2] == "=" and words[0].startswith("0x"):
                return int(words[0], 16)
    raise DosboxError(f"{symbol} is not in {map_path}")


def fixtures_dir() -> str:
    path = os.environ.get("DOS_FIXTURES")
    if not path:
        raise DosboxError("DOS_FIXTURES is not set: run the DOS tests through ctest")
    return path


# ---- KEYFEED.COM: scripted keys and recorded screens ------------------------
#
# A key script is text: words separated by blanks. A quoted word ("abc" or
# 'abc', blanks allowed inside) types its characters; a named key (Enter,
# Esc, F1 ... F12, Left, Ins, ...; see KEY_NAMES, any letter case) presses
# that key; Ctrl+A ... Ctrl+Z press those; #HHHH gives a raw BIOS key word
# (scan code high, character low), for example #3B00 for F1 or #4BE0 for
# the grey Left. compile_keys turns a script into the key file KEYFEED.COM
# reads.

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
    import re
    import struct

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
    import struct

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
    import struct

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
    `share` makes KEYFEED answer the file-sharing check as installed."""

    name: str
    line: str
    keys: str
    share: bool = False
    directory: str = "\\"
    capture_stdout: bool = False  # the program's standard output into result.stdout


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
    for scenario, result in zip(scenarios, results):
        records, end = read_keyfeed(folder, scenario.name.upper())
        outcomes.append(ScenarioResult(scenario, result, records, end))
    return outcomes


def print_records(records: list[ScreenRecord], file=None) -> None:
    """Every record in ANSI colour, with a line saying what it is."""
    import sys

    out = file or sys.stdout
    for record in records:
        state = "keys used up" if record.final else f"{record.keys_given} keys given"
        print(f"-- wait {record.number} (function {record.function:02X}h, {state}, mode {record.mode:02X}h, "
              f"cursor {record.cursor}, border {record.border}, DAC 4 {record.dac4})", file=out)
        print(record.ansi(), file=out)


def write_png(path: str, frame: bytes, palette: bytes, width: int = 640, height: int = 480) -> None:
    """A recorded picture as an 8-bit palette PNG: the DAC's 6-bit colours
    widened to 8 bits."""
    import struct
    import zlib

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
