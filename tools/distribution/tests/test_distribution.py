"""The distribution disk the build lays out: every file the installer
expects, each archive unpacked by our extractor to exactly the parts that
went in, with the method it was meant to show, and pictures that read."""

import os
import subprocess
import tempfile
import unittest

from tests.pak_members import local_headers
from tools.distribution import package_archives, package_files, package_folder, standin_package
from tools.distribution.tests.gif_reader import read_gif

METHOD_NUMBERS = {"store": {0}, "shrink": {1}, "reduce1": {2}, "reduce2": {3}, "reduce3": {4}, "reduce4": {5}}


def member_methods(path):
    """Member name -> compression method, from the local headers."""
    with open(path, "rb") as archive:
        return {header.name.decode("ascii"): header.method for header in local_headers(archive.read())}


class DistributionTest(unittest.TestCase):
    dist = os.environ.get("DIST_DIR", "")
    parts = os.environ.get("DIST_PARTS", "")

    def test_the_disk_holds_what_the_installer_expects(self):
        names = set(os.listdir(self.dist))
        expected = {"GORAX.EXE", "DCREATE.BAT", "INSTALL1.GIF", "INSTALL2.GIF", "INSTALL3.GIF"}
        expected |= {archive for archive, _, _ in standin_package.ARCHIVES}
        self.assertLessEqual(expected, names)
        self.assertLessEqual(names - expected, {"INSTALL.EXE"})  # nothing else: SHARE.COM stays off the disk
        self.assertEqual(len(package_files.PACKAGE_FILES), 49)
        self.assertEqual(len(set(package_files.PACKAGE_FILES)), 49)

    def test_archives_unpack_to_their_parts_with_their_methods(self):
        for archive, method, members in standin_package.ARCHIVES:
            with self.subTest(archive), tempfile.TemporaryDirectory() as out:
                path = os.path.join(self.dist, archive)
                run = subprocess.run([os.environ["GORAX_BINARY"], os.path.abspath(path), "."], cwd=out, capture_output=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(sorted(os.listdir(out)), sorted(members))
                for member in members:
                    with open(os.path.join(out, member), "rb") as a, open(os.path.join(self.parts, archive, member), "rb") as b:
                        self.assertEqual(a.read(), b.read(), member)
                methods = set(member_methods(path).values())
                if method == "best":
                    self.assertGreater(len(methods), 1)
                else:
                    self.assertEqual(methods, METHOD_NUMBERS[method])

    def test_programs_among_the_package_files(self):
        folder = os.path.join(self.parts, "INSTALL.DAT")
        stand_ins = set()
        for name in package_files.PACKAGE_FILES:
            with open(os.path.join(folder, name), "rb") as part:
                data = part.read()
            if name.endswith(".EXE"):
                self.assertEqual(data[:2], b"MZ", name)
                stand_ins.add(data)
        self.assertEqual(len(stand_ins), 15)  # each program file differs from the others

    def test_the_stand_in_package_is_a_package_folder_of_its_own(self):
        # The build lays the disk out from it as make disk does from another:
        # the builder finds in it exactly what went into the archives.
        package = package_folder.check(os.environ["STANDIN_PACKAGE"])
        for archive in package.archives:
            with self.subTest(archive.disk_name):
                self.assertEqual(sorted(name for name, _ in archive.members),
                                 sorted(os.listdir(os.path.join(self.parts, archive.disk_name))))
                for name, path in archive.members:
                    with open(path, "rb") as a, open(os.path.join(self.parts, archive.disk_name, name), "rb") as b:
                        self.assertEqual(a.read(), b.read(), name)
        for name, data in package.pictures:
            with open(os.path.join(self.dist, name), "rb") as picture:
                self.assertEqual(picture.read(), data)

    def test_pictures_read_as_full_screen(self):
        for number, interlaced in ((1, False), (2, True), (3, False)):
            with self.subTest(number), open(os.path.join(self.dist, f"INSTALL{number}.GIF"), "rb") as picture:
                data = picture.read()
                width, height, table, pixels, _ = read_gif(data)
                self.assertEqual((width, height, len(table), len(pixels)), (640, 480, 256, 640 * 480))
                self.assertEqual(bool(data[13 + 768 + 9] & 0x40), interlaced)


class PackageArchiveTableTest(unittest.TestCase):
    """The builder reads the installer's table of archives as the compiler
    does, and refuses a row it cannot read."""

    def test_every_text_of_a_row_stands_in_the_installer(self):
        with open(os.path.join(DistributionTest.dist, "INSTALL.EXE"), "rb") as program:
            code = program.read()
        rows = package_archives.read_rows()
        self.assertEqual(len(rows), len(standin_package.ARCHIVES) - 1)
        for row in rows:
            for text in (row.field, row.archive, row.message, row.redirection):
                with self.subTest(row=row.field, text=text):
                    self.assertIn(text.encode("ascii") + b"\0", code)

    def test_a_row_that_cannot_be_read_is_refused(self):
        good = 'PACKAGE_ARCHIVE(f, 1, "a.pak", "@X4Fm", "", " >NUL ", false, "K", "%D\\\\K")\n'
        cases = [
            ("a column missing", good.replace(', "K",', ","), "has 8 columns"),
            ("another name", good.replace("PACKAGE_ARCHIVE", "ARCHIVE"), "a row must be PACKAGE_ARCHIVE"),
            ("an unknown token", good.replace("1,", "1;,"), "cannot read"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "table.def")
            with open(path, "w") as table:
                table.write("// PACKAGE_ARCHIVE(in a comment, is no row)\n" + good)
            self.assertEqual(package_archives.read_rows(path)[0].stand_in_path, "%D\\K")
            for name, text, message in cases:
                with self.subTest(name):
                    with open(path, "w") as table:
                        table.write(good + text)
                    with self.assertRaisesRegex(ValueError, message):
                        package_archives.read_rows(path)


if __name__ == "__main__":
    unittest.main()
