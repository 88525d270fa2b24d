"""The installer's MakePath on DOS drives: a drive-relative path made below
that drive's current directory, a drive that does not exist, a path from
the root, and the deepest path the level table takes (and one level more)."""

import os
import tempfile
import unittest

import dosbox

DEEPEST = "\\".join(["A"] * 29)  # C:\ and 29 levels: 30 backslashes


class MakePathTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="makepath-")
        cls.c = os.path.join(cls.work.name, "C")
        cls.d = os.path.join(cls.work.name, "D")
        os.makedirs(os.path.join(cls.c, "DIST"))
        os.makedirs(os.path.join(cls.d, "SUB"))
        os.link(dosbox.program("MAKEPATH.EXE"), os.path.join(cls.c, "MAKEPATH.EXE"))
        commands = [
            dosbox.Command("C:\\MAKEPATH.EXE D:BBS\\NODE1", directory="\\DIST", capture_stdout=True),
            dosbox.Command("C:\\MAKEPATH.EXE Q:\\TAVERO", directory="\\DIST", capture_stdout=True),
            dosbox.Command("C:\\MAKEPATH.EXE \\ROOTED\\X", directory="\\DIST", capture_stdout=True),
            dosbox.Command("C:\\MAKEPATH.EXE D:\\", directory="\\DIST", capture_stdout=True),
            dosbox.Command("C:\\MAKEPATH.EXE " + DEEPEST, directory="\\", capture_stdout=True),
            dosbox.Command("C:\\MAKEPATH.EXE B\\" + DEEPEST, directory="\\", capture_stdout=True),
        ]
        cls.results = dosbox.run_dos(
            cls.c, commands, dosbox.program("DOSRUN.EXE"),
            setup=[f'mount d "{cls.d}"', "d:", "cd \\SUB", "c:"],
        )

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def output(self, n):
        return self.results[n].stdout.decode("ascii").split("\r\n")[:2]

    def test_drive_relative_path(self):
        self.assertEqual(self.output(0), ["failed 0", "current D:\\SUB\\BBS\\NODE1"])
        self.assertTrue(os.path.isdir(os.path.join(self.d, "SUB", "BBS", "NODE1")))
        self.assertFalse(os.path.exists(os.path.join(self.d, "BBS")))

    def test_missing_drive(self):
        self.assertEqual(self.output(1), ["failed 1", "current C:\\DIST"])

    def test_path_from_the_root(self):
        self.assertEqual(self.output(2), ["failed 0", "current C:\\ROOTED\\X"])
        self.assertFalse(os.path.exists(os.path.join(self.c, "DIST", "ROOTED")))

    def test_drive_root_only_selects_the_drive(self):
        # Each drive keeps its own current directory: D: still has the one
        # the first run left.
        self.assertEqual(self.output(3), ["failed 0", "current D:\\SUB\\BBS\\NODE1"])

    def test_level_table_limit(self):
        self.assertEqual(self.output(4), ["failed 0", "current C:\\" + DEEPEST])
        self.assertEqual(self.output(5), ["failed 1", "current C:\\"])
        self.assertFalse(os.path.exists(os.path.join(self.c, "B")))


if __name__ == "__main__":
    unittest.main()
