"""The distribution disk as a 1.44 MB floppy image: a FAT12 file system
with a volume label and every file of the distribution folder at its root,
nothing else, made with mtools (mformat, mcopy).

    floppy_image.py --dist DIR --unpacked DIR --image PATH
    floppy_image.py --describe --unpacked DIR --image PATH

The image is written again only when the folder, a file in it, the folder
of INSTALL.DAT's files or this script is newer than the image (the build
runs this every time). The installer unpacks INSTALL.DAT into the directory
it was started from, the floppy's root: `--unpacked` is the folder of what
INSTALL.DAT holds, and an image without room for those files is refused.
`--describe` prints the image's line of the build summary.
"""

import argparse
import os
import struct
import subprocess
import sys

LABEL = "TAVERO"
DIRECTORY_ENTRY = 32
# What mformat -f 1440 leaves for files: 2,847 clusters of 512 bytes, and a
# root directory of 224 entries, one of them the volume label.
CLUSTER = 512
DATA_BYTES = 2847 * CLUSTER
ROOT_FILES = 224 - 1


class NoRoom(Exception):
    """The floppy cannot hold the disk, or the disk and what the installer
    unpacks on it: one line that says by how much."""


def is_dos_name(name: str) -> bool:
    """An upper-case 8.3 name that FAT holds as it stands (no long name)."""
    base, dot, extension = name.partition(".")
    allowed = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~")
    return (1 <= len(base) <= 8 and len(extension) <= 3 and (not dot or extension)
            and set(base + extension) <= allowed)


def free_space(path: str) -> tuple[int, int, int]:
    """Free bytes, the cluster size and the free root directory entries of
    a FAT12 image, read from its boot sector, first FAT and root directory."""
    with open(path, "rb") as image:
        data = image.read()
    sector, per_cluster, reserved, fats, root_entries, total = struct.unpack_from("<HBHBHH", data, 11)
    fat_sectors = struct.unpack_from("<H", data, 22)[0]
    root_start = (reserved + fats * fat_sectors) * sector
    root_bytes = root_entries * DIRECTORY_ENTRY
    clusters = (total * sector - root_start - root_bytes) // (sector * per_cluster)
    fat = data[reserved * sector : (reserved + fat_sectors) * sector]
    free = 0
    for cluster in range(2, clusters + 2):
        pair = struct.unpack_from("<H", fat, cluster * 3 // 2)[0]
        entry = pair >> 4 if cluster & 1 else pair & 0xFFF
        free += entry == 0
    root = data[root_start : root_start + root_bytes]
    free_entries = sum(root[i] in (0x00, 0xE5) for i in range(0, root_bytes, DIRECTORY_ENTRY))
    return free * sector * per_cluster, sector * per_cluster, free_entries


def unpacking_need(unpacked: str, cluster: int) -> tuple[int, int]:
    """Bytes (whole clusters) and root entries the files of a folder take."""
    names = os.listdir(unpacked)
    sizes = [os.path.getsize(os.path.join(unpacked, name)) for name in names]
    return sum(-(-size // cluster) * cluster for size in sizes), len(names)


def check_room(files: str, need: int, entries: int, room: str, free: int, free_entries: int) -> None:
    """NoRoom unless `need` bytes in `entries` root entries fit."""
    if need > free:
        raise NoRoom(f"{files} need {need:,} bytes, {room} {free:,}: {need - free:,} bytes over")
    if entries > free_entries:
        raise NoRoom(f"{files} need {entries} root entries, {room} {free_entries}: {entries - free_entries} over")


def check_disk_fits(dist: str) -> None:
    """The disk's own files on an empty floppy, before mtools is asked."""
    need, entries = unpacking_need(dist, CLUSTER)
    check_room(f"the disk's {entries} files", need, entries, "a 1.44 MB floppy holds", DATA_BYTES, ROOT_FILES)


def describe(image: str, unpacked: str) -> str:
    free, cluster, _ = free_space(image)
    need, _ = unpacking_need(unpacked, cluster)
    return (f"{image}: the disk as a 1.44 MB floppy image; {free:,} bytes free, "
            f"{free - need:,} once INSTALL has unpacked INSTALL.DAT on it")


def stale(dist: str, unpacked: str, image: str) -> bool:
    if not os.path.exists(image):
        return True
    inputs = [dist, unpacked, os.path.abspath(__file__)]
    inputs += [os.path.join(folder, name) for folder in (dist, unpacked) for name in os.listdir(folder)]
    return max(os.stat(path).st_mtime_ns for path in inputs) >= os.stat(image).st_mtime_ns


def mtools(*command: str) -> None:
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"floppy_image.py: {' '.join(command)} failed ({run.returncode}): "
                         f"{(run.stderr or run.stdout).strip()}")


def write_image(dist: str, unpacked: str, image: str) -> None:
    """The image of `dist` at `image` (a new file), refused with NoRoom when
    the floppy would not also hold the files of `unpacked`."""
    names = sorted(os.listdir(dist))
    for name in names:
        if not os.path.isfile(os.path.join(dist, name)) or not is_dos_name(name):
            raise SystemExit(f"floppy_image.py: {os.path.join(dist, name)} is not a file with an upper-case "
                             f"8.3 name, as the floppy's root holds them")
    check_disk_fits(dist)
    mtools("mformat", "-i", image, "-C", "-f", "1440", "-v", LABEL, "::")
    if names:
        mtools("mcopy", "-i", image, "-m", *(os.path.join(dist, name) for name in names), "::/")
    free, cluster, free_entries = free_space(image)
    need, entries = unpacking_need(unpacked, cluster)
    check_room(f"the installer unpacks INSTALL.DAT onto the floppy: its {entries} files", need, entries,
               "the image has room for", free, free_entries)


def build(dist: str, unpacked: str, image: str) -> None:
    """Writes the image beside `image` and swaps it in: a refused or failed
    image leaves the one before as it was."""
    scratch = image + ".new"
    if os.path.exists(scratch):
        os.remove(scratch)
    try:
        write_image(dist, unpacked, scratch)
        os.replace(scratch, image)
    except NoRoom as refusal:
        raise SystemExit(f"floppy_image.py: {refusal}")
    finally:
        if os.path.exists(scratch):
            os.remove(scratch)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist")
    parser.add_argument("--unpacked", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--describe", action="store_true")
    arguments = parser.parse_args()
    if not arguments.describe:
        if not arguments.dist:
            parser.error("--dist is needed to write the image")
        if not stale(arguments.dist, arguments.unpacked, arguments.image):
            return
        build(arguments.dist, arguments.unpacked, arguments.image)
    print(describe(arguments.image, arguments.unpacked))


if __name__ == "__main__":
    sys.exit(main())
