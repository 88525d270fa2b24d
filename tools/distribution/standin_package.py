"""The stand-in package, the one the build lays its disk out from: a package
folder (package_folder.py) of our own making, with the installer's 49 files
(CONFIG.EXE and TAVERO.EXE the working stand-ins of the build, the other
programs STANDIN.EXE with their name, texts of pseudo-random words), the
six archives' files, the three pictures drawn by our GIF writer and
DCREATE.BAT; then the disk and its floppy image from it, each archive
written with its own method, so that one installation unpacks stored,
shrunk and all four reduced kinds of member.

    python3 -m tools.distribution.standin_package --pakmake PATH --programs DIR --package DIR
            --out DIR --parts DIR --image PATH        (from the tree's top)

`--programs` is the folder of the built DOS programs (INSTALL.EXE, GORAX.EXE,
CONFIG.EXE, TAVERO.EXE, STANDIN.EXE); `--package` gets the package folder.
"""

import argparse
import os
import shutil
import sys

from tools.distribution import gif_writer, make_distribution, package_archives, package_files, pictures

HERE = os.path.dirname(os.path.abspath(__file__))

# What goes into each of the package's archives (the installer's table,
# install/package_archives.def, names them): pakmake method, member names.
ARCHIVE_CONTENTS = {
    "commands.pak": ("shrink", ["MAIN.CMD", "FILES.CMD", "MSGS.CMD", "SYSOP.CMD", "DOORS.CMD"]),
    "text1.pak": ("reduce1", ["LOGON.TXT", "MAIN.MNU", "FILES.MNU", "MSGS.MNU", "BYE.TXT"]),
    "text2.pak": ("reduce2", ["LOGON.TXT", "MAIN.MNU", "FILES.MNU", "BYE.TXT"]),
    "text3.pak": ("reduce3", ["LOGON.TXT", "MAIN.MNU", "CHAT.MNU", "BYE.TXT"]),
    "acp.pak": ("reduce4", ["ACP0.DAT", "ACP1.DAT", "ACP2.DAT", "ACP3.DAT"]),
    "info.pak": ("store", ["RULES.INF", "NEWUSER.INF", "SYSTEM.INF"]),
}
# The archive folder's name and the method of each archive.
METHODS = {name.rpartition(".")[0]: method for name, (method, _) in ARCHIVE_CONTENTS.items()}


def archives() -> list[tuple[str, str, list[str]]]:
    """Archive name on the disk, pakmake method, member names: INSTALL.DAT,
    then the package's archives in the installer's order."""
    rows = package_archives.read_rows()
    named = [row.archive for row in rows]
    if sorted(named) != sorted(ARCHIVE_CONTENTS):
        raise SystemExit(f"standin_package.py: the installer's archives {named} and the contents "
                         f"{sorted(ARCHIVE_CONTENTS)} written here do not match")
    return ([("INSTALL.DAT", "best", package_files.PACKAGE_FILES)]
            + [(name.upper(),) + ARCHIVE_CONTENTS[name] for name in named])


ARCHIVES = archives()

# The programs the installer runs, which the build makes for real.
WORKING_PROGRAMS = {"TAVERO.EXE": "TAVERO.EXE", "CONFIG.EXE": "CONFIG.EXE"}

WORDS = (
    "tavero board node caller sysop message file area conference door menu user access level time "
    "upload download transfer protocol chat page bulletin logon logoff modem baud port ring answer"
).split()

# Every file gets this time, so that the archives come out the same on every build.
PART_TIME = 831_902_400  # 1996-05-12 12:00 UTC


class Words:
    """A fixed stream of pseudo-random words, the same on every run."""

    def __init__(self, seed: int):
        self.state = seed

    def next(self) -> int:
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state >> 8

    def text(self, title: str, lines: int) -> bytes:
        rows = [title, ""]
        for _ in range(lines):
            rows.append(" ".join(WORDS[self.next() % len(WORDS)] for _ in range(3 + self.next() % 9)))
        return ("\r\n".join(rows) + "\r\n").encode("ascii")


def seed_of(name: str) -> int:
    return sum((i + 1) * ord(c) for i, c in enumerate(name))


def package_file(name: str, programs: str) -> bytes:
    """A small stand-in for one of the package's files."""
    words = Words(seed_of(name))
    if name in WORKING_PROGRAMS:
        with open(os.path.join(programs, WORKING_PROGRAMS[name]), "rb") as program:
            return program.read()
    if name.endswith(".EXE"):
        with open(os.path.join(programs, "STANDIN.EXE"), "rb") as program:
            return program.read() + f"\r\nTavero stand-in: {name}\r\n".encode("ascii")
    if name == "D1.BAT":
        return b"@ECHO OFF\r\nREM Starts Tavero on node 1.\r\n%TAVERO%\\TAVERO.EXE 1 %TAVERO%\r\n"
    if name.endswith(".BAT"):
        return f"@ECHO OFF\r\nREM Tavero stand-in: {name}\r\nECHO {name} stands in for a batch file of Tavero.\r\n".encode("ascii")
    if name == "TAVERO.OVR":
        return bytes(words.next() & 0xFF for _ in range(3000))
    return words.text(f"Tavero stand-in: {name}", 20 + words.next() % 60)


def archive_member(archive: str, name: str) -> bytes:
    words = Words(seed_of(archive + name))
    if name.endswith(".DAT"):
        # Access presets: records of levels and flags, with long runs.
        return bytes((i // 37) % 8 if (i // 64) % 2 else words.next() % 4 for i in range(2048))
    return words.text(f"{archive} {name}", 40 + words.next() % 120)


def write_file(path: str, data: bytes) -> None:
    with open(path, "wb") as part:
        part.write(data)
    os.utime(path, (PART_TIME, PART_TIME))


def write_package(folder: str, programs: str) -> None:
    """The stand-in package folder, made afresh."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    for archive, _, members in ARCHIVES:
        if archive == "INSTALL.DAT":
            place = os.path.join(folder, "files")
        else:
            place = os.path.join(folder, "archives", archive.rpartition(".")[0].lower())
        os.makedirs(place)
        for member in members:
            data = package_file(member, programs) if archive == "INSTALL.DAT" else archive_member(archive, member)
            write_file(os.path.join(place, member), data)

    drawn = os.path.join(folder, "pictures")
    os.makedirs(drawn)
    palette, pixels = pictures.welcome()
    gif_writer.write_gif(os.path.join(drawn, "INSTALL1.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels)
    palette, pixels = pictures.rings()
    gif_writer.write_gif(os.path.join(drawn, "INSTALL2.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels,
                         interlaced=True)
    palette, local, pixels = pictures.diamonds()
    gif_writer.write_gif(os.path.join(drawn, "INSTALL3.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels,
                         local_palette=local)
    shutil.copyfile(os.path.join(HERE, "DCREATE.BAT"), os.path.join(folder, "DCREATE.BAT"))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--pakmake", "--programs", "--package", "--out", "--parts", "--image"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    write_package(arguments.package, arguments.programs)
    make_distribution.run(arguments.package, arguments.pakmake, arguments.programs, arguments.out,
                          arguments.parts, arguments.image, METHODS)


if __name__ == "__main__":
    sys.exit(main())
