"""The floppy image the build writes (build/TAVERO.IMG), read back with
mtools and checked by fsck.fat; and its writer on scratch folders: written
again when the folder changes, refused when the disk would not hold the
installation."""

import os
import subprocess
import sys
import tempfile
import unittest

from tools.distribution import floppy_image

IMAGE = os.environ.get("FLOPPY_IMAGE", "")
DIST = os.environ.get("DIST_DIR", "")
UNPACKED = os.path.join(os.environ.get("DIST_PARTS", ""), "INSTALL.DAT")
WRITER = floppy_image.__file__


def root_listing(image: str) -> list[str]:
    """Every entry of the root as mtools lists it ("NAME" or "NAME/")."""
    run = subprocess.run(["mdir", "-i", image, "-b", "-a", "::/"], check=True, capture_output=True, text=True)
    return sorted(line.removeprefix("::/") for line in run.stdout.splitlines() if line)


def read_back(image: str, name: str) -> bytes:
    return subprocess.run(["mcopy", "-i", image, "-n", "::/" + name, "-"], check=True, capture_output=True).stdout


def write(dist: str, unpacked: str, image: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, WRITER, "--dist", dist, "--unpacked", unpacked, "--image", image],
                          capture_output=True, text=True)


class BuiltImageTest(unittest.TestCase):
    def test_a_clean_fat12_floppy_with_its_label(self):
        self.assertEqual(os.path.getsize(IMAGE), 1_474_560)
        check = subprocess.run(["fsck.fat", "-n", IMAGE], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(IMAGE, "rb") as image:
            boot = image.read(512)
        self.assertEqual(boot[54:62], b"FAT12   ")
        self.assertEqual(boot[43:54], b"TAVERO     ")  # the boot sector's copy of the label
        label = subprocess.run(["mlabel", "-i", IMAGE, "-s", "::"], check=True, capture_output=True, text=True)
        self.assertIn("TAVERO", label.stdout)  # the root's volume label entry, which DIR shows

    def test_the_root_holds_the_disk_and_nothing_else(self):
        names = sorted(os.listdir(DIST))
        self.assertEqual(root_listing(IMAGE), names)
        for name in names:
            with self.subTest(name), open(os.path.join(DIST, name), "rb") as original:
                self.assertEqual(read_back(IMAGE, name), original.read())

    def test_room_for_what_the_installer_unpacks(self):
        free, cluster, free_entries = floppy_image.free_space(IMAGE)
        need, entries = floppy_image.unpacking_need(UNPACKED, cluster)
        print(f"\n{floppy_image.describe(IMAGE, UNPACKED)} ({need:,} bytes in {entries} files)", file=sys.stderr)
        self.assertEqual(cluster, 512)
        self.assertLessEqual(need, free)
        self.assertLessEqual(entries, free_entries)
        # The reader's figure is the one DOS sees (mtools counts alike).
        listing = subprocess.run(["mdir", "-i", IMAGE, "::/"], check=True, capture_output=True, text=True).stdout
        self.assertIn(f"{free:,} bytes free".replace(",", " "), listing)


class WriterTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="floppy-")
        self.dist = os.path.join(self.scratch.name, "dist")
        self.unpacked = os.path.join(self.scratch.name, "unpacked")
        self.image = os.path.join(self.scratch.name, "TAVERO.IMG")
        os.mkdir(self.dist)
        os.mkdir(self.unpacked)
        self.put(self.dist, "INSTALL.EXE", b"MZ" + bytes(3000))
        self.put(self.dist, "README.TXT", b"hello\r\n")
        self.put(self.unpacked, "TAVERO.EXE", bytes(513))  # two clusters

    def tearDown(self):
        self.scratch.cleanup()

    @staticmethod
    def put(folder, name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    def written(self):
        run = write(self.dist, self.unpacked, self.image)
        self.assertEqual(run.returncode, 0, run.stderr)
        return os.stat(self.image).st_mtime_ns

    def test_written_again_only_when_the_folder_changes(self):
        first = self.written()
        self.assertEqual(self.written(), first)  # nothing changed: the image stays
        self.put(self.dist, "README.TXT", b"changed\r\n")
        second = self.written()
        self.assertGreater(second, first)
        self.assertEqual(read_back(self.image, "README.TXT"), b"changed\r\n")
        os.remove(os.path.join(self.dist, "README.TXT"))
        self.assertGreater(self.written(), second)
        self.assertEqual(root_listing(self.image), ["INSTALL.EXE"])

    def test_refusals_leave_no_image(self):
        cases = [
            ("too full to unpack", "BIG.DAT", bytes(1_457_664 - 3584 - 512), "the installer unpacks INSTALL.DAT"),
            ("a long name", "LONGNAME.TEXT", b"x", "upper-case 8.3 name"),
            ("a lower-case name", "readme.txt", b"x", "upper-case 8.3 name"),
        ]
        for what, name, data, message in cases:
            with self.subTest(what):
                self.put(self.dist, name, data)
                run = write(self.dist, self.unpacked, self.image)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(message, run.stderr)
                self.assertEqual(sorted(os.listdir(self.scratch.name)), ["dist", "unpacked"])
                os.remove(os.path.join(self.dist, name))

    def test_the_last_cluster_fits(self):
        # The two files take 6 clusters and 1, the unpacked file 2 (of the
        # 2,847 a floppy has): a file of all the rest but those 2 fits, one
        # byte more does not.
        room = 1_457_664 - (6 + 1 + 2) * 512
        self.put(self.dist, "FILL.DAT", bytes(room))
        self.written()
        self.assertEqual(floppy_image.free_space(self.image)[0], 2 * 512)
        os.remove(self.image)
        self.put(self.dist, "FILL.DAT", bytes(room + 1))
        self.assertNotEqual(write(self.dist, self.unpacked, self.image).returncode, 0)


if __name__ == "__main__":
    unittest.main()
