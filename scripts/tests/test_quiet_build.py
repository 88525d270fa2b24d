"""The quiet build of make demo and make test: the wrapper scripts/quietly on
its own; the Makefile's build part on this build, made to compile and link a
program again (nothing of make's bookkeeping, no compiler lines, a summary of
a few lines); and on a scratch copy of the tree with a planted compile error
(the whole log, with the error in it)."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
QUIETLY = os.path.join(TOP, "scripts", "quietly")
BUILD = os.environ.get("QUIET_BUILD_DIR", "")
FIXTURES = os.environ.get("TAVERO_FIXTURES", "")
PLANTED = "planted fault for the test of the quiet build"

# What make and CMake's makefiles print as they go, and what a recipe line
# echoed by make looks like.
NOISE = ("Entering directory", "Leaving directory", "Building CXX", "Building ASM", "Linking", "% Built target",
         "%] ", "bytes on disk", "-- ", "cmake ", "g++", "c++ ")


def fresh_make(tree: str, *arguments: str) -> subprocess.CompletedProcess:
    """make as a person starts it in a shell at the tree's top: nothing
    inherited from a make that runs ctest."""
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES")}
    return subprocess.run(["make", *arguments], cwd=tree, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)


class WrapperTest(unittest.TestCase):
    STEP = "for i in $(seq 1 200); do echo line $i; done; echo 'keep: this one'; echo 'on stderr' >&2; exit {status}"

    def run_step(self, status: int):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        log = os.path.join(scratch.name, "logs", "step.log")
        run = subprocess.run([QUIETLY, "--show", "^keep:", log, "bash", "-c", self.STEP.format(status=status)],
                             capture_output=True, text=True)
        with open(log) as kept:
            return run, kept.read()

    def test_success_shows_only_the_chosen_lines_and_keeps_the_rest(self):
        run, log = self.run_step(0)
        self.assertEqual(run.returncode, 0)
        self.assertEqual((run.stdout, run.stderr), ("keep: this one\n", ""))
        self.assertEqual(log.splitlines()[:2], ["line 1", "line 2"])
        self.assertIn("line 200\nkeep: this one\non stderr\n", log)

    def test_failure_shows_the_whole_log_and_passes_the_exit_code_on(self):
        run, log = self.run_step(3)
        self.assertEqual(run.returncode, 3)
        self.assertEqual(run.stdout, "keep: this one\n")
        self.assertIn("FAILED (exit code 3): bash -c", run.stderr)
        self.assertIn(log, run.stderr)
        self.assertEqual(len(log.splitlines()), 202)


class UpToDateBuildTest(unittest.TestCase):
    """Runs in this build (ctest runs it alone)."""

    def test_the_build_part_prints_its_summary_and_nothing_else(self):
        # One program to compile and link again, so that the log has lines
        # the output must not show.
        objects = glob.glob(os.path.join(BUILD, "tests", "dos", "CMakeFiles", "exitcode_exe.dir", "**", "exitcode.cpp.o"),
                            recursive=True)
        self.assertEqual(len(objects), 1)
        os.remove(objects[0])
        os.remove(os.path.join(BUILD, "dos", "EXITCODE.EXE"))
        run = fresh_make(TOP, "quiet-build", f"BUILD={BUILD}", "JOBS=2")
        shown = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, shown)
        for noise in NOISE:
            self.assertNotIn(noise, shown)
        lines = shown.splitlines()
        self.assertLessEqual(len(lines), 6, shown)
        self.assertEqual(lines[0], f"Building in {BUILD}/ ...")
        self.assertIn(f"{BUILD}/TAVERO.IMG: the disk as a 1.44 MB floppy image", shown)
        with open(os.path.join(BUILD, "logs", "build.log")) as log:
            built = log.read()
        self.assertIn("exitcode.cpp.o", built)
        self.assertIn("EXITCODE.EXE: ", built)
        self.assertTrue(os.path.exists(os.path.join(BUILD, "dos", "EXITCODE.EXE")))


class FailingBuildTest(unittest.TestCase):
    """A scratch copy of the tree with a compile error planted in it."""

    def test_a_compile_error_shows_the_whole_build_log(self):
        with tempfile.TemporaryDirectory(prefix="quiet-build-") as scratch:
            tree = os.path.join(scratch, "tree")
            shutil.copytree(TOP, tree, ignore=lambda folder, names: [
                name for name in names if folder == TOP and (name.startswith("build") or name == ".git")])
            planted = os.path.join(tree, "common", "counted_string.cpp")
            with open(planted) as source:
                text = source.read()
            with open(planted, "w") as source:
                source.write(f"#error {PLANTED}\n" + text)
            build = os.path.join(tree, "build")
            run = fresh_make(tree, "build", "QUIET=1", f"BUILD={build}", f"FIXTURES={FIXTURES}", "JOBS=2")
            self.assertNotEqual(run.returncode, 0)
            with open(os.path.join(build, "logs", "build.log")) as log:
                whole = log.read()
            self.assertIn(PLANTED, whole)
            self.assertIn(whole, run.stderr)
            self.assertIn("FAILED (exit code", run.stderr)
            self.assertNotIn("Built in", run.stdout)  # no summary after a failure
            self.assertEqual(run.stdout.strip(), f"Building in {build}/ ...")


if __name__ == "__main__":
    unittest.main()
