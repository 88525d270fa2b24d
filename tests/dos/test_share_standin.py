"""SHARE.COM, the file-sharing stand-in that `make dosbox` loads: once it is
resident, a program that asks the installation check is told "loaded", and
the DOS kernel, which asks from inside its own services, is not.

DOSBox's DOS never asks the check itself and never raises its InDOS flag, so
the kernel's side is shown the way the stand-in sees it: CONTEST.EXE asks
with the InDOS flag, or the critical-error flag below it, raised for the
length of the call, as a kernel has them when it asks during a file
operation."""

import shutil
import tempfile
import unittest

import dosbox

ASKS = ["CONTEST.EXE share", "CONTEST.EXE share indos", "CONTEST.EXE share critical"]


class ShareStandinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="share-")
        for name in ("CONTEST.EXE", "SHARE.COM"):
            shutil.copy(dosbox.program(name), cls.work.name)
        commands = ASKS + ["SHARE.COM"] + ASKS
        cls.results = dosbox.run_dos(cls.work.name, commands, dosbox.program("DOSRUN.EXE"), timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_before_it_dosbox_answers_not_loaded_to_everyone(self):
        self.assertEqual([result.exit_code for result in self.results[:3]], [0, 0, 0])

    def test_it_stays_resident_and_says_so(self):
        loaded = self.results[3]
        self.assertEqual((loaded.exit_code, loaded.ended), (0, 3))
        self.assertIn("File sharing answered as loaded to programs", loaded.screen_text())

    def test_a_program_is_told_loaded_and_the_kernel_gets_the_answer_from_before(self):
        program, in_dos, critical = (result.exit_code for result in self.results[4:])
        self.assertEqual(program, 0xFF)
        self.assertEqual(in_dos, 0)  # what DOSBox itself answers
        self.assertEqual(critical, 0)


if __name__ == "__main__":
    unittest.main()
