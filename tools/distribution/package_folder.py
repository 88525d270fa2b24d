"""A package folder: the package's own files as the people who ship it lay
them out for the distribution disk.

    DIR/files/          the package files that INSTALL.DAT carries: the ones
                        the installer copies (install/package_files.cpp),
                        no more and no fewer
    DIR/archives/NAME/  for each archive install/package_archives.def names
                        (NAME without ".pak", in any letter case), the files
                        it holds; files only: GORAX.EXE makes no directories
    DIR/pictures/       INSTALL1, INSTALL2 and INSTALL3, each as .GIF (taken
                        as it is) or .PNG (written as a GIF by our writer), in
                        any letter case
    DIR/DCREATE.BAT     the first run's batch file

check(DIR) reads it all and judges it before anything is written: every
file the installer copies is there, every name is one DOS holds as it stands
(an upper-case 8.3 name, no device), every picture is one the splash screens
show. Other entries at the top are not looked at. What is wrong comes back
as Refused, one line per fault, each naming its file.
"""

import dataclasses
import os

from tools.distribution import floppy_image, package_archives, package_files, package_pictures

# The devices every DOS has: a file of such a name (any extension) opens the
# device instead.
DEVICES = {"CON", "AUX", "PRN", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"}
PICTURES = 3


class Refused(Exception):
    def __init__(self, lines: list[str]):
        super().__init__("\n".join(lines))
        self.lines = lines


@dataclasses.dataclass
class Archive:
    disk_name: str  # as on the disk: INSTALL.DAT, COMMANDS.PAK, ...
    members: list  # (name, path), in the order they go in


@dataclasses.dataclass
class Package:
    folder: str
    archives: list  # Archive: INSTALL.DAT first, then the installer's order
    pictures: list  # (name on the disk, GIF bytes), INSTALL1.GIF first
    first_run: str  # the path of DCREATE.BAT


def dos_name_problem(name: str) -> str | None:
    if name.partition(".")[0].upper() in DEVICES:
        return "a DOS device name: DOS would open the device"
    if not floppy_image.is_dos_name(name):
        return ("not a name DOS holds as it stands (upper case, 8.3: up to 8 letters, digits or "
                "!#$%&'()-@^_`{}~, a dot and up to 3 more)")
    return None


class _Judge:
    """Collects the faults of a folder, one line each."""

    def __init__(self, folder: str):
        self.folder = folder
        self.faults: list[str] = []

    def path(self, *parts: str) -> str:
        return os.path.join(self.folder, *parts)

    def fault(self, where: str, what: str) -> None:
        self.faults.append(f"{where}: {what}")

    def entries(self, *parts: str) -> list[os.DirEntry] | None:
        """The entries of a folder that must be there, sorted by name."""
        where = self.path(*parts)
        if not os.path.isdir(where):
            self.fault(where + "/", "missing (a package folder holds files/, archives/, pictures/ and DCREATE.BAT)")
            return None
        with os.scandir(where) as found:
            return sorted(found, key=lambda entry: entry.name)

    def plain_files(self, *parts: str) -> list[tuple[str, str]] | None:
        """(name, path) of a folder that holds only files with DOS names."""
        entries = self.entries(*parts)
        if entries is None:
            return None
        result = []
        for entry in entries:
            where = self.path(*parts, entry.name)
            if entry.is_dir():
                self.fault(where + "/", "a directory; the installer's GORAX.EXE makes no directories")
            elif not entry.is_file():
                self.fault(where, "not a file")
            else:
                problem = dos_name_problem(entry.name)
                if problem:
                    self.fault(where, problem)
                else:
                    result.append((entry.name, entry.path))
        return result


def _package_files(judge: _Judge) -> Archive:
    found = judge.plain_files("files")
    copied = package_files.PACKAGE_FILES
    members = []
    if found is not None:
        present = dict(found)
        for name in copied:
            if name in present:
                members.append((name, present[name]))
            else:
                judge.fault(judge.path("files", name), "missing: the installer copies it")
        for name, _ in found:
            if name not in copied:
                judge.fault(judge.path("files", name), "not one of the files the installer copies "
                                                       "(install/package_files.cpp)")
    return Archive("INSTALL.DAT", members)


def _archives(judge: _Judge) -> list[Archive]:
    rows = package_archives.read_rows()
    named = {row.archive.rpartition(".")[0].upper(): row.archive for row in rows}
    entries = judge.entries("archives")
    folders: dict[str, list[str]] = {}
    for entry in entries or []:
        key = entry.name.upper()
        if key not in named or not entry.is_dir():
            judge.fault(judge.path("archives", entry.name), "not the folder of an archive that "
                        f"install/package_archives.def names ({', '.join(sorted(named))}, without .pak)")
        else:
            folders.setdefault(key, []).append(entry.name)
    archives = []
    for row in rows:
        key = row.archive.rpartition(".")[0].upper()
        choices = folders.get(key, [])
        if entries is not None and not choices:
            judge.fault(judge.path("archives", key.lower()) + "/", f"missing: the installer unpacks {row.archive}")
        if len(choices) > 1:
            judge.fault(judge.path("archives", choices[0]) + "/",
                        f"two folders for {row.archive}: {' and '.join(choices)}")
        if len(choices) != 1:
            continue
        members = judge.plain_files("archives", choices[0])
        if members == []:
            judge.fault(judge.path("archives", choices[0]) + "/", f"empty: {row.archive} would hold nothing")
        archives.append(Archive(row.archive.upper(), members or []))
    return archives


def _pictures(judge: _Judge) -> list[tuple[str, bytes]]:
    entries = judge.entries("pictures")
    if entries is None:
        return []
    wanted = {f"INSTALL{n}.{kind}": n for n in range(1, PICTURES + 1) for kind in ("GIF", "PNG")}
    chosen: dict[int, list[os.DirEntry]] = {}
    for entry in entries:
        number = wanted.get(entry.name.upper())
        if number is None or not entry.is_file():
            judge.fault(judge.path("pictures", entry.name), "not one of INSTALL1 to INSTALL3 as a .GIF or .PNG file")
        else:
            chosen.setdefault(number, []).append(entry)
    pictures = []
    for number in range(1, PICTURES + 1):
        choices = chosen.get(number, [])
        if not choices:
            judge.fault(judge.path("pictures", f"INSTALL{number}.GIF"), f"missing (or INSTALL{number}.PNG)")
            continue
        if len(choices) > 1:
            judge.fault(judge.path("pictures", choices[0].name),
                        f"picture {number} twice: {' and '.join(entry.name for entry in choices)}")
            continue
        entry = choices[0]
        where = judge.path("pictures", entry.name)
        if entry.name.upper().endswith(".PNG"):
            data, problem = package_pictures.png_as_gif(entry.path)
        else:
            with open(entry.path, "rb") as picture:
                data = picture.read()
            problem = None
        problem = problem or package_pictures.picture_problem(data)
        if problem:
            judge.fault(where, f"not a picture the splash screens show: {problem}")
        else:
            pictures.append((f"INSTALL{number}.GIF", data))
    return pictures


def check(folder: str) -> Package:
    """The package in `folder`, judged whole; Refused with every fault."""
    judge = _Judge(folder)
    if not os.path.isdir(folder):
        raise Refused([f"{folder}/: not a folder"])
    archives = [_package_files(judge)] + _archives(judge)
    pictures = _pictures(judge)
    first_run = judge.path("DCREATE.BAT")
    if not os.path.isfile(first_run):
        judge.fault(first_run, "missing: the installer runs it for the first run")
    if judge.faults:
        raise Refused(judge.faults)
    return Package(folder, archives, pictures, first_run)
