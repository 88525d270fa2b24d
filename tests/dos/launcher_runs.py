"""Driving LAUNCH.EXE in DOSBox: a work folder with LAUNCH.EXE and CHILD.EXE,
command lines that go through a command file when they hold "<" or ">" (the
shell would take those itself), and readers for RESULT lines and CHILD's
report (\\CHILD.TXT, tests/dos/tools/child.cpp)."""

import os
import shutil
import subprocess

import dosbox


class Work:
    """A work folder for one DOSBox session."""

    def __init__(self, folder: str):
        self.folder = folder
        self.commands: list[dosbox.Command] = []
        for name in ("LAUNCH.EXE", "CHILD.EXE"):
            shutil.copy(dosbox.program(name), folder)
        self._files = 0

    def path(self, *parts: str) -> str:
        return os.path.join(self.folder, *parts)

    def write(self, name: str, data: bytes) -> None:
        os.makedirs(os.path.dirname(self.path(name)) or self.folder, exist_ok=True)
        with open(self.path(name), "wb") as out:
            out.write(data)

    def launch(self, line: str, switches: str = "", directory: str = "\\") -> int:
        """Adds `LAUNCH switches line`; returns the index of its result."""
        if "<" in line or ">" in line or len(line) > 60:
            self._files += 1
            name = f"L{self._files}.CMD"
            self.write(name, line.encode("cp437") + b"\r\n")
            line = f"@C:\\{name}"
        self.commands.append(dosbox.Command(f"C:\\LAUNCH.EXE {switches} {line}".replace("  ", " "),
                                            directory=directory, capture_stdout=True))
        return len(self.commands) - 1

    def direct(self, line: str, directory: str = "\\", capture_stdout: bool = False) -> int:
        self.commands.append(dosbox.Command(line, directory=directory, capture_stdout=capture_stdout))
        return len(self.commands) - 1

    def run(self, config=None, setup=None, timeout=240, prefix=None):
        self.results = dosbox.run_dos(self.folder, self.commands, dosbox.program("DOSRUN.EXE"),
                                      timeout=timeout, config=config, setup=setup, prefix=prefix)
        report = self.path("CHILD.TXT")
        self.report = []
        if os.path.exists(report):
            with open(report, "rb") as lines:
                self.report = lines.read().decode("cp437").splitlines()
        return self.results


def result_code(result: dosbox.Result) -> int | None:
    """The number of LAUNCH's "RESULT hhhh" line, None when there is none."""
    for line in (result.stdout or b"").decode("cp437").splitlines():
        if line.startswith("RESULT "):
            return int(line.split()[1], 16)
    return None


def stdout_lines(result: dosbox.Result) -> list[str]:
    return (result.stdout or b"").decode("cp437").splitlines()


def reports(lines: list[str]) -> list[dict]:
    """CHILD's REPORT sections, in order: tail, handles, vectors, largest
    free block, PSP and the memory chain [(mcb, owner, size, type)]."""
    sections = []
    for line in lines:
        word, _, rest = line.partition(" ")
        if word == "TAIL":
            sections.append({"tail": rest[1:-1], "blocks": []})
        elif word == "HANDLES":
            sections[-1]["handles"] = rest.split()
        elif word == "VECTORS":
            sections[-1]["vectors"] = rest.split()
        elif word == "LARGEST":
            sections[-1]["largest"] = int(rest, 16)
        elif word == "PSP":
            sections[-1]["psp"] = int(rest, 16)
        elif word == "BLOCK":
            mcb, owner, size, kind = rest.split()
            sections[-1]["blocks"].append((int(mcb, 16), int(owner, 16), int(size, 16), kind))
    return sections


def states(lines: list[str]) -> list[tuple[int, ...]]:
    """CHILD's STATE lines: EMS handles, EMS free pages, XMS free KB, files
    that can be opened, files in the directory."""
    return [tuple(int(n) for n in line.split()[1:]) for line in lines if line.startswith("STATE ")]


def fat_image(path: str, kilobytes: int, files: dict[str, bytes] = {}, read_only_dirs: list[str] = [],
              dirs: list[str] = []) -> None:
    """A FAT floppy image made with mkfs.fat and filled with mtools."""
    subprocess.run(["mkfs.fat", "-C", path, str(kilobytes)], check=True, capture_output=True)
    for directory in dirs:
        subprocess.run(["mmd", "-i", path, f"::{directory}"], check=True, capture_output=True)
    for directory in read_only_dirs:
        subprocess.run(["mmd", "-i", path, f"::{directory}"], check=True, capture_output=True)
        subprocess.run(["mattrib", "-i", path, "+r", f"::{directory}"], check=True, capture_output=True)
    for name, data in files.items():
        source = path + ".member"
        with open(source, "wb") as out:
            out.write(data)
        subprocess.run(["mcopy", "-i", path, source, f"::{name}"], check=True, capture_output=True)
        os.remove(source)


def fat_listing(path: str) -> list[str]:
    """The names in the image's root (mdir -b)."""
    run = subprocess.run(["mdir", "-i", path, "-b", "::"], capture_output=True, text=True)
    return [line.strip() for line in run.stdout.splitlines() if line.strip()]
