"""The distribution builder on package folders of our own, run as a person
runs it (python3 -m tools.distribution.make_distribution): a small good
package, GIF and PNG pictures among it, laid out as a disk and a floppy
image; then one fault at a time, each refused in one line that names the
file or the bytes over, with the disk that was there left as it was.

Environment (ctest sets it): PAKMAKE and GORAX_BINARY, the built tools."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from tools.distribution import gif_reader, gif_writer, package_archives, package_files
from tools.distribution.package_pictures import _pillow

PAKMAKE = os.environ.get("PAKMAKE", "")
GORAX = os.environ.get("GORAX_BINARY", "")
ARCHIVES = [row.archive.rpartition(".")[0] for row in package_archives.read_rows()]


def grey(count):
    return [(i * 255 // max(1, count - 1),) * 3 for i in range(count)]


def small_gif(width=16, height=8, colours=4, **options) -> bytes:
    pixels = bytes((x + y) % colours for y in range(height) for x in range(width))
    return gif_writer.gif_bytes(width, height, grey(colours), pixels, **options)


def put(path, data: bytes) -> None:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def png(path, mode, size, pixels) -> None:
    image = _pillow().new(mode, size)
    image.putdata(pixels)
    image.save(path)


def with_offset(gif: bytes, left: int) -> bytes:
    """The same picture with its image moved right by `left` pixels."""
    at = gif.index(b",", 13 + 3 * (2 << (gif[10] & 7)))
    return gif[: at + 1] + struct.pack("<H", left) + gif[at + 3 :]


def with_smaller_table(gif: bytes) -> bytes:
    """A 4-colour picture whose global table claims 2 colours only."""
    return gif[:10] + bytes((gif[10] & ~7,)) + gif[11:13] + gif[13:19] + gif[25:]


def good_package(folder: str) -> None:
    for name in package_files.PACKAGE_FILES:
        put(os.path.join(folder, "files", name), f"{name} of the small package\r\n".encode())
    for archive in ARCHIVES:
        put(os.path.join(folder, "archives", archive, "READ.ME"), f"{archive}\r\n".encode() * 20)
        put(os.path.join(folder, "archives", archive, "DATA.BIN"), bytes(range(256)) * 4)
    put(os.path.join(folder, "pictures", "INSTALL1.GIF"), small_gif())
    png(os.path.join(folder, "pictures", "install2.png"), "RGB", (4, 2),
        [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 0), (9, 9, 9), (9, 9, 9), (0, 0, 255), (255, 255, 255)])
    png(os.path.join(folder, "pictures", "INSTALL3.PNG"), "L", (3, 3), [0, 128, 255] * 3)
    put(os.path.join(folder, "DCREATE.BAT"), b"@ECHO OFF\r\n%1\\TAVERO.EXE %2 %1\r\n")


def remove(folder, *parts):
    path = os.path.join(folder, *parts)
    shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)


def snapshot(*paths) -> dict:
    """Every file below the paths, with its bytes and time."""
    seen = {}
    for path in paths:
        for top, _, names in os.walk(path) if os.path.isdir(path) else [(os.path.dirname(path), [], [os.path.basename(path)])]:
            for name in names:
                full = os.path.join(top, name)
                with open(full, "rb") as data:
                    seen[full] = (data.read(), os.stat(full).st_mtime_ns)
    return seen


# What is changed in the good package, and what the one line must say.
REFUSALS = [
    ("a package file missing", lambda f: remove(f, "files", "NOTICE.TXT"), ["files/NOTICE.TXT", "missing"]),
    ("a file the installer does not copy", lambda f: put(os.path.join(f, "files", "EXTRA.TXT"), b"x"),
     ["files/EXTRA.TXT", "not one of the files the installer copies"]),
    ("a lower-case name", lambda f: put(os.path.join(f, "archives", "info", "rules.inf"), b"x"),
     ["archives/info/rules.inf", "not a name DOS holds"]),
    ("a name longer than 8.3", lambda f: put(os.path.join(f, "archives", "commands", "LONGNAME.TEXT"), b"x"),
     ["archives/commands/LONGNAME.TEXT", "not a name DOS holds"]),
    ("a blank in a name", lambda f: put(os.path.join(f, "archives", "commands", "MY FILE.TXT"), b"x"),
     ["archives/commands/MY FILE.TXT", "not a name DOS holds"]),
    ("a device name", lambda f: put(os.path.join(f, "archives", "acp", "CON.DAT"), b"x"),
     ["archives/acp/CON.DAT", "a DOS device name"]),
    ("a directory in an archive", lambda f: put(os.path.join(f, "archives", "text1", "SUB", "A.TXT"), b"x"),
     ["archives/text1/SUB/", "GORAX.EXE makes no directories"]),
    ("an archive's folder missing", lambda f: remove(f, "archives", "text3"),
     ["archives/text3/", "missing: the installer unpacks text3.pak"]),
    ("a folder of no archive", lambda f: put(os.path.join(f, "archives", "extra", "A.TXT"), b"x"),
     ["archives/extra", "not the folder of an archive"]),
    ("an archive's folder twice", lambda f: put(os.path.join(f, "archives", "INFO", "A.TXT"), b"x"),
     ["archives/INFO/", "two folders for info.pak"]),
    ("an empty archive", lambda f: [remove(f, "archives", "text2", name) for name in ("READ.ME", "DATA.BIN")],
     ["archives/text2/", "empty"]),
    ("a picture missing", lambda f: remove(f, "pictures", "INSTALL3.PNG"), ["pictures/INSTALL3.GIF", "missing"]),
    ("a picture twice", lambda f: put(os.path.join(f, "pictures", "INSTALL1.PNG"), b"x"),
     ["pictures/INSTALL1", "picture 1 twice"]),
    ("another file among the pictures", lambda f: put(os.path.join(f, "pictures", "LOGO.GIF"), small_gif()),
     ["pictures/LOGO.GIF", "not one of INSTALL1 to INSTALL3"]),
    ("a picture wider than the screen",
     lambda f: put(os.path.join(f, "pictures", "INSTALL1.GIF"), small_gif(641, 2)),
     ["pictures/INSTALL1.GIF", "641 x 2 pixels; VESA mode 101h shows at most 640 x 480"]),
    ("a picture taller than the screen",
     lambda f: png(os.path.join(f, "pictures", "install2.png"), "L", (2, 481), [0] * 962),
     ["pictures/install2.png", "2 x 481 pixels"]),
    ("a picture away from the top left corner",
     lambda f: put(os.path.join(f, "pictures", "INSTALL1.GIF"), with_offset(small_gif(), 8)),
     ["pictures/INSTALL1.GIF", "its image stands at 8,0"]),
    ("a picture cut short",
     lambda f: put(os.path.join(f, "pictures", "INSTALL1.GIF"), small_gif(64, 64)[:60]),
     ["pictures/INSTALL1.GIF", "not a picture the splash screens show: the file ends inside the image data"]),
    ("a pixel beyond its colour table",
     lambda f: put(os.path.join(f, "pictures", "INSTALL1.GIF"), with_smaller_table(small_gif())),
     ["pictures/INSTALL1.GIF", "pixel value 3, beyond its colour table of 2 entries"]),
    ("not a GIF", lambda f: put(os.path.join(f, "pictures", "INSTALL1.GIF"), b"\x89PNG\r\n\x1a\n" + bytes(40)),
     ["pictures/INSTALL1.GIF", "no GIF87a or GIF89a signature"]),
    ("a PNG of more colours than the mode has",
     lambda f: png(os.path.join(f, "pictures", "install2.png"), "RGB", (300, 1), [(i % 256, i // 256, 0) for i in range(300)]),
     ["pictures/install2.png", "300 colours; VESA mode 101h shows at most 256"]),
    ("a PNG with transparent pixels",
     lambda f: png(os.path.join(f, "pictures", "install2.png"), "RGBA", (2, 1), [(1, 2, 3, 255), (1, 2, 3, 0)]),
     ["pictures/install2.png", "transparent pixels"]),
    ("a PNG that is none", lambda f: put(os.path.join(f, "pictures", "install2.png"), b"not a picture"),
     ["pictures/install2.png", "not a picture that can be read"]),
    ("the first run's batch file missing", lambda f: remove(f, "DCREATE.BAT"), ["DCREATE.BAT", "missing"]),
]


class PackageFolderTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="package-")
        self.addCleanup(self.scratch.cleanup)
        top = self.scratch.name
        self.package = os.path.join(top, "package")
        self.programs = os.path.join(top, "programs")
        self.out, self.parts, self.image = (os.path.join(top, "build", name) for name in ("dist", "parts", "TAVERO.IMG"))
        good_package(self.package)
        put(os.path.join(self.programs, "INSTALL.EXE"), b"MZ installer of the test")
        put(os.path.join(self.programs, "GORAX.EXE"), b"MZ extractor of the test")

    def build(self, *options: str) -> subprocess.CompletedProcess:
        return subprocess.run(
            [sys.executable, "-m", "tools.distribution.make_distribution", "--package", self.package,
             "--pakmake", PAKMAKE, "--programs", self.programs, "--out", self.out, "--parts", self.parts,
             "--image", self.image, *options], capture_output=True, text=True)

    def test_a_good_package_makes_the_disk_and_its_image(self):
        run = self.build("--method", "info=store")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")
        self.assertRegex(run.stdout, r"TAVERO\.IMG: the disk as a 1\.44 MB floppy image; [\d,]+ bytes free, "
                                     r"[\d,]+ once INSTALL has unpacked INSTALL\.DAT on it")
        disk = sorted(os.listdir(self.out))
        self.assertEqual(disk, sorted(["INSTALL.EXE", "GORAX.EXE", "INSTALL.DAT", "DCREATE.BAT", "INSTALL1.GIF",
                                       "INSTALL2.GIF", "INSTALL3.GIF"] + [name.upper() + ".PAK" for name in ARCHIVES]))
        listing = subprocess.run(["mdir", "-i", self.image, "-b", "::/"], check=True, capture_output=True, text=True)
        self.assertEqual(sorted(line.removeprefix("::/") for line in listing.stdout.split()), disk)
        # The archives hold the package's files; stored where asked.
        for archive, members in [("INSTALL.DAT", package_files.PACKAGE_FILES)] + \
                                [(name.upper() + ".PAK", ["DATA.BIN", "READ.ME"]) for name in ARCHIVES]:
            with self.subTest(archive), tempfile.TemporaryDirectory() as unpacked:
                run = subprocess.run([GORAX, os.path.join(self.out, archive), "."], cwd=unpacked, capture_output=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(sorted(os.listdir(unpacked)), sorted(members))
                source = "files" if archive == "INSTALL.DAT" else os.path.join("archives", archive[:-4].lower())
                for name in members:
                    with open(os.path.join(unpacked, name), "rb") as a, open(os.path.join(self.package, source, name), "rb") as b:
                        self.assertEqual(a.read(), b.read())
        with open(os.path.join(self.out, "INFO.PAK"), "rb") as info:
            self.assertIn(bytes(range(256)) * 4, info.read())
        # A GIF as it was; the PNGs as GIFs with the same colours.
        with open(os.path.join(self.out, "INSTALL1.GIF"), "rb") as gif:
            self.assertEqual(gif.read(), small_gif())
        expected = {"INSTALL2.GIF": [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 0), (9, 9, 9), (9, 9, 9),
                                     (0, 0, 255), (255, 255, 255)],
                    "INSTALL3.GIF": [(0, 0, 0), (128, 128, 128), (255, 255, 255)] * 3}
        for name, colours in expected.items():
            with open(os.path.join(self.out, name), "rb") as gif:
                picture = gif_reader.read_gif(gif.read())
            self.assertEqual([picture.table[index] for index in picture.pixels], colours)

    def test_each_fault_is_refused_in_one_line_and_the_disk_stays(self):
        self.assertEqual(self.build().returncode, 0)
        before = snapshot(self.out, self.parts, self.image)
        good = self.package + ".good"
        shutil.copytree(self.package, good)
        for what, change, said in REFUSALS:
            with self.subTest(what):
                shutil.rmtree(self.package)
                shutil.copytree(good, self.package)
                change(self.package)
                run = self.build()
                self.assertEqual(run.returncode, 1, run.stdout)
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                for text in said:
                    self.assertIn(text, lines[0])
                self.assertEqual(snapshot(self.out, self.parts, self.image), before)
                self.assertEqual(sorted(os.listdir(os.path.dirname(self.out))), ["TAVERO.IMG", "dist", "parts"])

    def test_faults_are_all_named_at_once(self):
        remove(self.package, "files", "QX.EXE")
        put(os.path.join(self.package, "archives", "acp", "nul"), b"x")
        remove(self.package, "pictures", "INSTALL1.GIF")
        run = self.build()
        self.assertEqual(run.returncode, 1)
        self.assertEqual(len(run.stderr.splitlines()), 3, run.stderr)
        self.assertFalse(os.path.exists(os.path.dirname(self.out)))  # nothing written

    def test_a_floppy_too_small_is_refused_with_the_bytes_over(self):
        cases = [
            # INFO.PAK stored: the disk itself does not fit.
            ("the disk", "archives/info/BIG.DAT", os.urandom(1_500_000), ["--method", "info=store"],
             r"the disk's \d+ files need ([\d,]+) bytes, a 1\.44 MB floppy holds 1,457,664: ([\d,]+) bytes over"),
            # INSTALL.DAT packs it small, but unpacked it fills the floppy.
            ("unpacking", "files/TAVERO.OVR", bytes(1_450_000), [],
             r"the installer unpacks INSTALL\.DAT onto the floppy: its 49 files need ([\d,]+) bytes, the image "
             r"has room for ([\d,]+): ([\d,]+) bytes over"),
        ]
        self.assertEqual(self.build().returncode, 0)
        before = snapshot(self.out, self.parts, self.image)
        for what, name, data, options, message in cases:
            with self.subTest(what):
                put(os.path.join(self.package, name), data)
                run = self.build(*options)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                found = re.search(message, run.stderr)
                self.assertIsNotNone(found, run.stderr)
                numbers = [int(n.replace(",", "")) for n in found.groups()]
                if what == "the disk":
                    self.assertEqual(numbers[1], numbers[0] - 1_457_664)
                else:
                    self.assertEqual(numbers[2], numbers[0] - numbers[1])
                    self.assertGreaterEqual(numbers[0], 1_450_000)
                self.assertIn("TAVERO.IMG", run.stderr)
                self.assertEqual(snapshot(self.out, self.parts, self.image), before)
                os.remove(os.path.join(self.package, name))
                if name.startswith("files/"):
                    put(os.path.join(self.package, name), b"TAVERO.OVR of the small package\r\n")

    def test_a_method_for_no_archive_is_refused(self):
        run = self.build("--method", "nothing=store")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.strip(), "make_distribution: --method nothing: no archive of that name")


class GifSubsetTest(unittest.TestCase):
    """The reader refuses what the splash screens flag with their error click."""

    @staticmethod
    def codes_gif(min_code_size: int, codes: list[tuple[int, int]], width=4, height=1) -> bytes:
        """A GIF of 4 grey colours whose data are these (code, bits) pairs."""
        bits = value = 0
        for code, size in codes:
            value |= code << bits
            bits += size
        stream = value.to_bytes((bits + 7) // 8, "little")
        header = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + bytes(range(12))
        blocks = b"".join(bytes((len(stream[i:i + 255]),)) + stream[i:i + 255] for i in range(0, len(stream), 255))
        return header + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((min_code_size,)) + blocks + b"\0;"

    def test_the_splash_screens_faults(self):
        # (code, bits): codes widen to 4 bits once the table reaches 8 entries.
        cases = [
            ("an end code right after a clear code", 4, [(4, 3), (5, 3)], "an end code right after a clear code"),
            ("a code above the next free entry", 4, [(4, 3), (1, 3), (7, 3)], "code 7 above the next free entry 6"),
            ("no end code", 4, [(4, 3), (1, 3), (1, 3), (1, 3), (1, 4)], "without an end code"),
            ("fewer pixels than the size", 4, [(4, 3), (1, 3), (5, 3)], "its data ends after 1 of 4 pixels"),
            ("more pixels than the size", 2, [(4, 3), (1, 3), (1, 3), (1, 3), (5, 4)], "more pixels than its 2"),
        ]
        for what, width, codes, message in cases:
            with self.subTest(what), self.assertRaisesRegex(gif_reader.GifError, message):
                gif_reader.read_gif(self.codes_gif(2, codes, width))
        good = self.codes_gif(2, [(4, 3), (1, 3), (2, 3), (3, 3), (5, 4)], width=3)
        self.assertEqual(gif_reader.read_gif(good).pixels, bytes((1, 2, 3)))
        at = 13 + 12 + 10  # the minimum code size: after the header, the table and the image descriptor
        for size in (1, 10):
            with self.subTest(min_code_size=size), self.assertRaisesRegex(gif_reader.GifError, f"code size {size}"):
                gif_reader.read_gif(good[:at] + bytes((size,)) + good[at + 1:])

    def test_a_code_while_the_table_is_full(self):
        # After the clear code, 4091 codes of pixel 1: the first makes no
        # entry, the others fill entries 6 to 4095, the codes widening as
        # the table grows. The code after that must be a clear code.
        codes, width, entries = [(4, 3)], 3, 6
        for n in range(4091):
            codes.append((1, width))
            if n:
                entries += 1
                if entries >= (1 << width) and width < 12:
                    width += 1
        self.assertEqual((entries, width), (4096, 12))
        full = self.codes_gif(2, codes + [(4, 12), (1, 3), (5, 3)], width=4092)
        self.assertEqual(gif_reader.read_gif(full).largest_table, 4096)
        with self.assertRaisesRegex(gif_reader.GifError, "while the code table is full"):
            gif_reader.read_gif(self.codes_gif(2, codes + [(1, 12), (5, 12)], width=4092))

    def test_extension_blocks_before_the_image_are_passed_over(self):
        gif = small_gif()
        at = 13 + 3 * 4
        with_extensions = gif[:at] + b"\x21\xf9\x04\x00\x00\x00\x00\x00" + b"\x21\xfe\x03abc\x00" + gif[at:]
        self.assertEqual(gif_reader.read_gif(with_extensions).pixels, gif_reader.read_gif(gif).pixels)
        with self.assertRaisesRegex(gif_reader.GifError, "no colour table"):
            gif_reader.read_gif(gif[:10] + bytes((gif[10] & 0x7F,)) + gif[11:13] + gif[at:])


if __name__ == "__main__":
    unittest.main()
