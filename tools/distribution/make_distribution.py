"""Builds the distribution disk in a folder (the build's dist/): the
installer, the extractor, INSTALL.DAT with the package's 49 files, the six
package archives, the three pictures and DCREATE.BAT, all made by our own
tools and stand-ins.

    python3 -m tools.distribution.make_distribution --pakmake PATH --programs DIR --out DIR --parts DIR
        (from the tree's top)

`--programs` is the folder of the built DOS programs (INSTALL.EXE when it
is there, GORAX.EXE, CONFIG.EXE, TAVERO.EXE, STANDIN.EXE). `--parts` gets
what went into each archive, one folder per archive, so that tests know the
tree an installation must leave.

Each archive is written with its own method, so that one installation
unpacks stored, shrunk and all four reduced kinds of member.
"""

import argparse
import os
import shutil
import subprocess

from tools.distribution import gif_writer, package_archives, pictures

HERE = os.path.dirname(os.path.abspath(__file__))

# The installer copies exactly these, in this order.
PACKAGE_FILES = [
    "TAVERO.EXE", "TAVERO.OVR", "TAVERO.DOC", "MIGRATE.DOC", "GATEWAYS.DOC", "PORTMENU.EXE", "QX.EXE",
    "CONFIG.EXE", "RECAST.EXE", "LOGMERGE.EXE", "PROTLINK.EXE", "LAYOUTS.EXE", "LINEDRV.EXE", "BLURB.EXE",
    "ACCTEDIT.EXE", "KW.EXE", "K5.BAT", "PEEK.BAT", "SPILL.BAT", "PULLNOTE.BAT", "VERIFY.BAT", "D1.BAT",
    "DUPE.BAT", "SHIFT.BAT", "QSEND.BAT", "QRECV.BAT", "WRECV.BAT", "WSEND.BAT", "VSEND.BAT", "VRECV.BAT",
    "FLOWTEXT.CFG", "IDLE1.TXT", "IDLEHELP.TXT", "PROMPTS0.TXT", "PROMPTS1.TXT", "PROMPTS2.TXT", "LINES1.1",
    "LINES2.1", "LINES3.1", "NOTICE.TXT", "XFERDRV.EXE", "XFERDRV.CFG", "PUTNOTE.BAT", "VRECV1.BAT",
    "VSEND1.BAT", "CHANGES.150", "RECORDS.150", "REFORM.EXE", "SYSTOOLS.EXE",
]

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


def archives() -> list[tuple[str, str, list[str]]]:
    """Archive name on the disk, pakmake method, member names: INSTALL.DAT,
    then the package's archives in the installer's order."""
    rows = package_archives.read_rows()
    named = [row.archive for row in rows]
    if sorted(named) != sorted(ARCHIVE_CONTENTS):
        raise SystemExit(f"make_distribution.py: the installer's archives {named} and the contents "
                         f"{sorted(ARCHIVE_CONTENTS)} written here do not match")
    return [("INSTALL.DAT", "best", PACKAGE_FILES)] + [(name.upper(),) + ARCHIVE_CONTENTS[name] for name in named]


ARCHIVES = archives()

# The programs the installer runs, which the build makes for real.
WORKING_PROGRAMS = {"TAVERO.EXE": "TAVERO.EXE", "CONFIG.EXE": "CONFIG.EXE"}

WORDS = (
    "tavero board node caller sysop message file area conference door menu user access level time "
    "upload download transfer protocol chat page bulletin logon logoff modem baud port ring answer"
).split()

# Every part gets this time, so that the archives come out the same on every build.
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


def write_part(folder: str, name: str, data: bytes) -> None:
    path = os.path.join(folder, name)
    with open(path, "wb") as part:
        part.write(data)
    os.utime(path, (PART_TIME, PART_TIME))


def build(pakmake: str, programs: str, out: str, parts: str) -> None:
    for folder in (out, parts):
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
    for archive, method, members in ARCHIVES:
        folder = os.path.join(parts, archive)
        os.mkdir(folder)
        for member in members:
            data = package_file(member, programs) if archive == "INSTALL.DAT" else archive_member(archive, member)
            write_part(folder, member, data)
        subprocess.run(
            [pakmake, "-m", method, "-9", "--dos", os.path.abspath(os.path.join(out, archive))] + members,
            cwd=folder, check=True, stdout=subprocess.DEVNULL,
        )

    palette, pixels = pictures.welcome()
    gif_writer.write_gif(os.path.join(out, "INSTALL1.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels)
    palette, pixels = pictures.rings()
    gif_writer.write_gif(os.path.join(out, "INSTALL2.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels,
                         interlaced=True)
    palette, local, pixels = pictures.diamonds()
    gif_writer.write_gif(os.path.join(out, "INSTALL3.GIF"), pictures.WIDTH, pictures.HEIGHT, palette, pixels,
                         local_palette=local)

    shutil.copyfile(os.path.join(HERE, "DCREATE.BAT"), os.path.join(out, "DCREATE.BAT"))
    for program in ("INSTALL.EXE", "GORAX.EXE"):
        source = os.path.join(programs, program)
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(out, program))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pakmake", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--parts", required=True)
    arguments = parser.parse_args()
    build(arguments.pakmake, arguments.programs, arguments.out, arguments.parts)


if __name__ == "__main__":
    main()
