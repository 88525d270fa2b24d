"""What the installer's DOS scenarios share: copies of the distribution
disk, CONFIG.SET for the stand-in configuration utility, the tree an
installation must leave, the framed screen as it is to be drawn, and
floppy images."""

import os
import shutil
import struct
import subprocess

from tools.distribution import package_archives

DIST = os.environ.get("DIST_DIR", "")
PARTS = os.environ.get("DIST_PARTS", "")


def _default_place(row: package_archives.PackageArchive) -> str:
    """Below the install directory, with "/" between names."""
    field = row.stand_in_path.removeprefix("%D").strip("\\").replace("\\", "/")
    return "/".join(part for part in (field, row.below) if part)


# The package's archives in the installer's order (its own table): CONFIG.SET
# key -> the archive on the disk, and the folder it goes into below the
# install directory with the stand-in configuration utility's default paths.
PACKAGE_ARCHIVES = {row.stand_in_key: (row.archive.upper(), _default_place(row))
                    for row in package_archives.read_rows()}

CONFIG_FIELDS = {"INFO": 113, "COMMANDS": 235, "ACP": 601, "MENU1": 4704, "MENU2": 4765, "MENU3": 4826}


def copy_dist(folder: str, name: str, settings: dict | None = None, program: str | None = None) -> str:
    """The distribution disk as folder/name (a directory of the mounted
    drive), with CONFIG.SET when `settings` are given and INSTALL.EXE
    replaced by `program` when given. Returns the copy's host path."""
    target = os.path.join(folder, name)
    shutil.copytree(DIST, target)
    if settings:
        with open(os.path.join(target, "CONFIG.SET"), "w", newline="\r\n") as out:
            for key, value in settings.items():
                out.write(f"{key}={value}\n")
    if program:
        shutil.copyfile(program, os.path.join(target, "INSTALL.EXE"))
    return target


def parts(archive: str) -> dict[str, bytes]:
    folder = os.path.join(PARTS, archive)
    result = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as part:
            result[name] = part.read()
    return result


def expected_tree(skip: tuple[str, ...] = (), missing_files: tuple[str, ...] = (),
                  info: bool = True) -> dict[str, bytes | None]:
    """Relative path (with "/") -> content of every file a full installation
    with the default places leaves below the install directory; None for
    CONFIG.1, whose content is checked apart. `skip` names CONFIG.SET keys
    whose archive is not unpacked; without `info` INFO.PAK is not either."""
    tree: dict[str, bytes | None] = {}
    for name, data in parts("INSTALL.DAT").items():
        if name not in missing_files:
            tree[name] = data
    tree["CONFIG.1"] = None
    tree["USERS.DAT"] = b"SYSOP\x1a"
    if not info:
        skip += ("INFO",)
    for key, (archive, place) in PACKAGE_ARCHIVES.items():
        if key in skip:
            continue
        for name, data in parts(archive).items():
            tree[f"{place}/{name}"] = data
    return tree


def host_tree(root: str) -> dict[str, bytes]:
    tree = {}
    for directory, _, files in os.walk(root):
        for name in files:
            path = os.path.join(directory, name)
            with open(path, "rb") as part:
                tree[os.path.relpath(path, root).replace(os.sep, "/")] = part.read()
    return tree


def config_field(record: bytes, key: str) -> bytes:
    offset = CONFIG_FIELDS[key]
    return record[offset + 1 : offset + 1 + record[offset]]


def config_memory(record: bytes) -> dict[str, int]:
    """What the stand-in configuration utility found when it started."""
    free, psp, environment, parent_environment = struct.unpack_from("<HHHH", record, 100)
    vectors = struct.unpack_from("<6H", record, 88)  # 1Bh, 23h, 24h: offset, segment each
    return {"free": free, "psp": psp, "environment": environment, "parent_environment": parent_environment,
            "vectors": vectors}


# The framed screen as it is to be drawn: cells of (character, attribute).
TITLE = " Tavero Boardsystem Installation 1.5 by Halvik "


def centre(text: str, width: int) -> str:
    if len(text) > width:
        return text[:79]
    left = (width - len(text)) // 2
    return " " * left + text[:79] + " " * (width - len(text) - left)


class Screen:
    """80 x 25 cells, written the way a test describes them."""

    def __init__(self):
        self.cells = [[(" ", 0x07)] * 80 for _ in range(25)]

    def put(self, column: int, row: int, text: str, attribute: int) -> None:
        for i, character in enumerate(text):
            self.cells[row][column + i] = (character, attribute)

    def framed(self) -> "Screen":
        """Both title bars and the frame in between, black on colour 4."""
        self.put(0, 0, centre(TITLE, 80), 0x70)
        for row in range(1, 24):
            self.put(0, row, " " * 80, 0x40)
        self.put(0, 24, centre(TITLE, 79) + " ", 0x70)
        return self

    def differences(self, record) -> list[str]:
        found = []
        for row in range(25):
            for column in range(80):
                want = self.cells[row][column]
                got = (record.char(column, row), record.attribute(column, row))
                if want != got:
                    found.append(f"({column},{row}) {got!r} instead of {want!r}")
        return found


def floppy_image(path: str, read_only: tuple[str, ...] = ()) -> None:
    """An empty 1.44 MB FAT floppy image."""
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["mkfs.fat", "-C", path, "1440"], check=True, stdout=subprocess.DEVNULL)
    for name in read_only:
        subprocess.run(["mattrib", "-i", path, "+r", "::" + name], check=True)


def image_tree(path: str, root: str) -> dict[str, bytes]:
    """The files below `root` (a directory of the image, "/" between
    names) with their contents."""
    import tempfile

    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["mcopy", "-s", "-n", "-i", path, "::" + root, out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return host_tree(os.path.join(out, os.path.basename(root)))


def image_attributes(path: str, name: str) -> str:
    run = subprocess.run(["mattrib", "-i", path, "::" + name], check=True, capture_output=True, text=True)
    return run.stdout
