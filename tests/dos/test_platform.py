"""The DOS platform layer on DOSBox: PLATEST.EXE's verdicts, and the console
screen it draws, read back through DOSRUN's screen dump."""

import os
import shutil
import sys
import tempfile
import unittest

import dosbox

# The frame PLATEST draws around its console window (columns 11-20, rows
# 3-6, 1-based) and what its text leaves inside after wrapping at the right
# edge, scrolling once at the bottom and once more for a line feed.
CONSOLE_SCREEN = [
    "PLATEST console",
    "         ############",
    "         #UVWXYZ0123#",
    "         #456789abcd#",
    "         #efghij    #",
    "         #Z         #",
    "         ############",
]
CONSOLE_CURSOR = (11, 5)  # after the "Z", 0-based screen cell


class PlatformTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="platest-")
        folder = cls.work.name
        shutil.copy(dosbox.program("PLATEST.EXE"), folder)
        [cls.platest] = dosbox.run_dos(
            folder,
            [dosbox.Command("PLATEST.EXE VERDICTS.TXT", capture_stdout=True)],
            dosbox.program("DOSRUN.EXE"),
            timeout=60,
        )
        cls.verdicts = []
        path = os.path.join(folder, "VERDICTS.TXT")
        if os.path.exists(path):
            with open(path, encoding="ascii") as verdicts:
                cls.verdicts = [line.rstrip("\r\n").split(" ", 2) for line in verdicts]
        cls.info = {words[1]: words[2] for words in cls.verdicts if words[0] == "info"}
        for name, value in sorted(cls.info.items()):
            print(f"measured: {name} = {value}", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_check_passes(self):
        self.assertTrue(self.verdicts, "PLATEST wrote no verdicts")
        self.assertEqual(self.verdicts[-1], ["done"], "PLATEST did not get to its end")
        failures = [" ".join(words[1:]) for words in self.verdicts if words[0] == "fail"]
        self.assertEqual(failures, [])
        self.assertEqual(self.platest.exit_code, 0)

    def test_every_group_ran(self):
        # A group that stopped early (a missing buffer, a crash) leaves its
        # last check out.
        names = {words[1] for words in self.verdicts if words[0] in ("ok", "fail")}
        for last in ("free-null", "far-crc-near", "error-leaves-handle", "chdir-back",
                     "keyboard-drained", "console-where-y"):
            self.assertIn(last, names)

    def test_facts_the_host_knows(self):
        self.assertEqual(self.info.get("current-drive"), "2")  # mounted as C
        self.assertEqual(self.info.get("current-directory-start"), "(root)")

    def test_console_window_on_screen(self):
        self.assertEqual(self.platest.screen[: len(CONSOLE_SCREEN)], CONSOLE_SCREEN)
        self.assertEqual(self.platest.screen[len(CONSOLE_SCREEN) :], [""] * (25 - len(CONSOLE_SCREEN)))
        self.assertEqual(self.platest.cursor, CONSOLE_CURSOR)

    def test_standard_output_is_handle_1(self):
        self.assertEqual(self.platest.stdout, b"PLATEST standard output\r\n")


if __name__ == "__main__":
    unittest.main()
