"""The launcher on DOS: LAUNCH.EXE runs CHILD.EXE with the program swapped
out to each medium, with redirections, along PATH and through the command
interpreter; and the faults it must not have (swap files, EMS pages, XMS
blocks or file handles left behind, vectors pointing into freed memory)."""

import os
import tempfile
import unittest

import dosbox
from tests.dos.launcher_runs import Work, fat_image, fat_listing, reports, result_code, states, stdout_lines

NO_EMS = {"dos": {"ems": "false"}}
NO_EMS_XMS = {"dos": {"ems": "false", "xms": "false"}}
SWAP = "C:\\SWAP\\"
# LAUNCH /K: its memory, its open file and transfer area, and the vectors it
# took over came back.
CHECKED = ["MEMORY INTACT", "FILES INTACT", "VECTORS INTACT", "RESULT 0000"]


class MediumTest:
    """One session per medium: the medium is used (seen from the child while
    it runs), the program's memory comes back whole, the child gets all but
    the resident area, and nothing stays behind, also after 100 runs and
    after a child that stays resident."""

    config: dict = {}
    medium = ""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="launch-")
        work = cls.work = Work(cls.temp.name)
        os.mkdir(work.path("SWAP"))
        # DOSBox's shell keeps one file open after the first run whose output
        # it redirects: that happens before the counts start.
        work.direct("CHILD.EXE EXIT 0", capture_stdout=True)
        # Every baseline comes before the first launch: a launch that spoils
        # a vector or the memory would spoil a direct run after it as well.
        cls.direct_report = work.direct("CHILD.EXE REPORT")
        cls.before = work.direct(f"CHILD.EXE STATE {SWAP}")
        cls.during = work.launch(f"CHILD.EXE STATE {SWAP}", "/K")
        cls.after = work.direct(f"CHILD.EXE STATE {SWAP}")
        cls.exit3 = work.launch("CHILD.EXE EXIT 3")
        cls.none = work.launch("CHILD.EXE EXIT 0", "/O:0000")  # swap options 0000: no medium allowed
        cls.launched_report = work.launch("CHILD.EXE REPORT", "/K")
        cls.fragments = work.launch("CHILD.EXE FRAG", "/K")
        cls.hundred = work.launch("CHILD.EXE EXIT 0 >NUL", "/R:64")
        cls.after_hundred = work.direct(f"CHILD.EXE STATE {SWAP}")
        cls.resident = work.launch("CHILD.EXE TSR")
        cls.after_resident = work.direct(f"CHILD.EXE STATE {SWAP}")
        work.direct("CHILD.EXE REPORT")
        work.run(config=cls.config, setup=[f"SET TMP={SWAP}"])
        cls.states = states(work.report)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def result(self, index):
        return self.work.results[index]

    def test_child_runs_with_the_program_on_the_medium(self):
        before, during, after = self.states[0], self.states[1], self.states[2]
        ems_handles, ems_free, xms_free, _, swap_files = range(5)
        # DOSBox takes its expanded memory from the extended memory pool.
        ems_used = during[ems_handles] == before[ems_handles] + 1 and during[ems_free] < before[ems_free]
        used = {
            "ems": ems_used,
            "xms": not ems_used and during[xms_free] < before[xms_free],
            "file": during[swap_files] == 1,
        }
        self.assertEqual([medium for medium, yes in used.items() if yes], [self.medium])
        self.assertEqual(after, before)
        self.assertEqual(stdout_lines(self.result(self.during)), CHECKED)

    def test_result_codes(self):
        self.assertEqual(result_code(self.result(self.exit3)), 0x0003)
        self.assertEqual(result_code(self.result(self.none)), 0x0101)  # no medium allowed
        for index in (self.exit3, self.none):
            self.assertEqual(self.result(index).exit_code, 0)

    def test_child_gets_all_but_the_resident_area_and_the_environment(self):
        direct, launched = reports(self.work.report)[:2]
        psp = next(owner for _, owner, size, _ in launched["blocks"] if size == 88)
        ours = [size for _, owner, size, _ in launched["blocks"] if owner == psp]
        self.assertEqual(len(ours), 2, launched["blocks"])  # the resident area and the environment
        environment = ours[0] if ours[1] == 88 else ours[1]
        self.assertEqual(direct["largest"] - launched["largest"], 88 + 1 + environment + 1)
        # The child inherits handles 0 to 4 (5 is its own report file; the
        # direct run also sees DOSRUN's result file; LAUNCH /K holds a file
        # open as 5, which the child must not see) and the vectors the shell
        # gives it, not the ones LAUNCH /K took over.
        self.assertEqual(launched["handles"], ["0", "1", "2", "3", "4", "5"])
        self.assertEqual(launched["vectors"], direct["vectors"])
        self.assertEqual(launched["tail"], " REPORT")

    def test_fragmented_memory_is_merged_back(self):
        self.assertEqual(stdout_lines(self.result(self.fragments)), CHECKED)

    def test_hundred_runs_leave_nothing_behind(self):
        self.assertEqual(result_code(self.result(self.hundred)), 0)
        self.assertEqual(self.states[3], self.states[0])

    def test_child_staying_resident_ends_the_program_with_255(self):
        resident = self.result(self.resident)
        self.assertEqual(resident.exit_code, 255)
        self.assertIsNone(result_code(resident))
        # The medium is released; only the resident child's memory is gone.
        before, after = self.states[0], self.states[4]
        self.assertEqual(after[0], before[0])
        self.assertEqual(after[2], before[2])
        self.assertEqual(after[4], 0)
        self.assertEqual(os.listdir(self.work.path("SWAP")), [])
        # No vector is left pointing into the freed resident area.
        direct, after_exit = reports(self.work.report)[0], reports(self.work.report)[-1]
        self.assertEqual(after_exit["vectors"], direct["vectors"])


class EmsTest(MediumTest, unittest.TestCase):
    medium = "ems"


class EmsWithoutXmsTest(MediumTest, unittest.TestCase):
    medium = "ems"
    config = {"dos": {"xms": "false"}}


class XmsTest(MediumTest, unittest.TestCase):
    medium = "xms"
    config = NO_EMS


class FileTest(MediumTest, unittest.TestCase):
    medium = "file"
    config = NO_EMS_XMS


class SwapDirectoryTest(unittest.TestCase):
    """With only a swap file allowed: the directory candidates in order and
    the ones passed over, and a disk too small for the file."""

    CASES = [
        # TMP, TEMP, directory to run in, where the file is while the child runs
        # A read-only directory on a FAT image. (DOSBox's FAT images cannot
        # hold a swap file at all: a seek past a file's end does not extend
        # it there, so the pre-extension fails; that would show as 0101.)
        ("A:\\RO", SWAP, "\\", SWAP),
        ("C:\\NODIR", SWAP, "\\", SWAP),
        ("C:\\PLAIN.TXT", SWAP, "\\", SWAP),
        ("", "", "\\WORK", "C:\\WORK\\"),  # neither: the current directory
    ]

    def test_candidates_in_order(self):
        for tmp, temp, directory, where in self.CASES:
            with self.subTest(tmp=tmp, temp=temp), tempfile.TemporaryDirectory(prefix="swapdir-") as folder:
                work = Work(folder)
                for name in ("SWAP", "WORK"):
                    os.mkdir(work.path(name))
                work.write("PLAIN.TXT", b"not a directory\r\n")
                image = os.path.join(folder, "..", os.path.basename(folder) + ".img")
                fat_image(image, 360, read_only_dirs=["RO"])
                work.launch(f"C:\\CHILD.EXE STATE {where}", directory=directory)
                work.direct(f"C:\\CHILD.EXE STATE {where}", directory=directory)
                setup = [f"imgmount a {image} -t floppy", f"SET TMP={tmp}", f"SET TEMP={temp}"]
                results = work.run(config=NO_EMS_XMS, setup=setup)
                os.remove(image)
                self.assertEqual(result_code(results[0]), 0)
                during, after = states(work.report)
                self.assertEqual((during[4], after[4]), (1, 0))  # the swap file there, gone afterwards

    def test_swap_disk_too_small(self):
        with tempfile.TemporaryDirectory(prefix="swapfull-") as folder:
            work = Work(folder)
            work.write("KEEP.TXT", KEEP)
            image = os.path.join(folder, "..", os.path.basename(folder) + ".img")
            fat_image(image, 360, files={"FILLER.BIN": bytes(340 * 1024)})
            work.launch("CHILD.EXE EXIT 0 >KEEP.TXT >&NEW.TXT")
            results = work.run(config=NO_EMS_XMS, setup=[f"imgmount a {image} -t floppy", "SET TMP=A:\\"])
            listing = fat_listing(image)
            os.remove(image)
            self.assertEqual(result_code(results[0]), 0x0101)
            self.assertEqual([name for name in listing if "FILLER" not in name], [])  # nothing left
            self.assertEqual(files_in(work, ["KEEP.TXT", "NEW.TXT"]), {"KEEP.TXT": KEEP, "NEW.TXT": None})


def files_in(work: Work, names: list[str]) -> dict[str, bytes | None]:
    """What the work folder holds under each name (None: nothing)."""
    found = {}
    for name in names:
        path = work.path(name)
        found[name] = open(path, "rb").read() if os.path.exists(path) else None
    return found


KEEP = b"keep me\r\n"


class FullSwapDiskTest(unittest.TestCase):
    """A swap file that runs out of room while it is written (0502) leaves
    every file as it was: the redirections take effect only once the whole
    swap-out is on the medium, the main block last. The swap drive is a
    small tmpfs: DOSBox reserves the file's length without its room (a
    sparse file on the host), so the writes meet the full disk, as on a DOS
    whose reservation leaves the room to be found. On a disk with room the
    same runs go ahead."""

    # argument text, the redirection files afterwards (None: not there)
    CASES = [
        ("REPORT >KEEP.TXT", {"KEEP.TXT": KEEP}),
        ("REPORT >NEW.TXT", {"NEW.TXT": None}),
        ("REPORT <KEEP.TXT >&NEW2.TXT", {"KEEP.TXT": KEEP, "NEW2.TXT": None}),
        ("REPORT >>KEEP.TXT >&>NEW3.TXT", {"KEEP.TXT": KEEP, "NEW3.TXT": None}),
    ]

    def setUp(self):
        if not dosbox.small_disks_available():
            self.skipTest("this machine has no user namespaces for a small disk")

    def run_on_swap_disk(self, kilobytes, argument_texts, switches=""):
        """LAUNCH with each argument text, TMP on a disk of `kilobytes`, no
        EMS or XMS; then the files in the swap directory counted."""
        temp = tempfile.TemporaryDirectory(prefix="swapfull-")
        disk = tempfile.TemporaryDirectory(prefix="swapdisk-")
        self.addCleanup(temp.cleanup)
        self.addCleanup(disk.cleanup)
        work = Work(temp.name)
        work.write("KEEP.TXT", KEEP)
        for argument_text in argument_texts:
            work.launch(f"CHILD.EXE {argument_text}", switches)
        work.direct("CHILD.EXE STATE D:\\")
        work.run(config=NO_EMS_XMS, setup=[f"mount d {disk.name}", "SET TMP=D:\\"],
                 prefix=dosbox.small_disk_prefix(disk.name, kilobytes))
        return work

    def test_full_swap_disk_changes_no_file(self):
        # LAUNCH's memory is its main block alone here (without /K it holds
        # no block of its own), so the write that fails is the main block's.
        work = self.run_on_swap_disk(16, [argument_text for argument_text, _ in self.CASES])
        for (argument_text, files), run in zip(self.CASES, work.results):
            with self.subTest(argument_text):
                self.assertEqual(stdout_lines(run), ["RESULT 0502"])
                self.assertEqual(files_in(work, list(files)), files)
        self.assertEqual(states(work.report)[-1][4], 0)  # no swap file left behind

    def test_the_same_run_goes_ahead_on_a_disk_with_room(self):
        work = self.run_on_swap_disk(256, ["REPORT >KEEP.TXT >&NEW.TXT"], "/K")
        self.assertEqual(stdout_lines(work.results[0]), CHECKED)
        self.assertEqual(files_in(work, ["KEEP.TXT", "NEW.TXT"]), {"KEEP.TXT": b"stdout\r\n", "NEW.TXT": b"stderr\r\n"})
        self.assertEqual(states(work.report)[-1][4], 0)


PROGRAM = object()  # in RedirectionTest.CASES: the file as the build made it


class RedirectionTest(unittest.TestCase):
    """Each redirection and its errors; the launcher's own handles afterwards."""

    CASES = [
        # argument text, result, files expected afterwards {name: content or None}, LAUNCH's own output before RESULT
        ("READ <IN.TXT", 0, {}, []),
        ("REPORT >OUT.TXT", 0, {"OUT.TXT": b"stdout\r\n"}, []),
        ("REPORT >>OLD.TXT", 0, {"OLD.TXT": b"first\r\nstdout\r\n"}, []),
        ("REPORT >>NEW.TXT", 0, {"NEW.TXT": b"stdout\r\n"}, []),
        ("REPORT >&ERR.TXT", 0, {"ERR.TXT": b"stderr\r\n"}, ["stdout"]),
        ("REPORT >&>ERRA.TXT >OUT2.TXT", 0, {"ERRA.TXT": b"stderr\r\n", "OUT2.TXT": b"stdout\r\n"}, []),
        ("REPORT <IN.TXT >OUT3.TXT >&ERR3.TXT", 0, {"OUT3.TXT": b"stdout\r\n", "ERR3.TXT": b"stderr\r\n"}, []),
        ("READ <MISSING.TXT", 0x0602, {}, []),
        ("REPORT >", 0x0600, {}, []),
        ("REPORT >A.TXT >B.TXT", 0x0600, {}, []),
        ("READ <<IN.TXT", 0x0600, {}, []),
        # ">" cuts a file that was there; a refused run leaves every file as it
        # was, and one it would have created is not there (None).
        ("REPORT >LONG.TXT", 0, {"LONG.TXT": b"stdout\r\n"}, []),
        ("REPORT >KEEP.TXT >&C:\\NODIR\\E.TXT", 0x0603, {"KEEP.TXT": b"keep me\r\n"}, []),
        ("REPORT >>KEEP.TXT >&C:\\NODIR\\E.TXT", 0x0603, {"KEEP.TXT": b"keep me\r\n"}, []),
        ("REPORT >GONE.TXT >&>C:\\NODIR\\E.TXT", 0x0603, {"GONE.TXT": None}, []),
        # The program's own file is never a target (0702), under any name;
        # a name with a wildcard names no file (0703). Nothing is made.
        ("EXIT 3 >CHILD.EXE", 0x0702, {"CHILD.EXE": PROGRAM}, []),
        ("EXIT 3 >>C:CHILD.EXE", 0x0702, {"CHILD.EXE": PROGRAM}, []),
        ("EXIT 3 >&..\\CHILD.EXEX", 0x0702, {"CHILD.EXE": PROGRAM}, []),
        ("EXIT 3 <CHILD.EXE", 3, {"CHILD.EXE": PROGRAM}, []),
        ("REPORT >KEEP.TXT >&>A*.TXT", 0x0703, {"KEEP.TXT": b"keep me\r\n", "A*.TXT": None}, []),
    ]

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="redirect-")
        work = cls.work = Work(cls.temp.name)
        work.write("IN.TXT", b"typed text\r\n")
        work.write("OLD.TXT", b"first\r\n")
        work.write("LONG.TXT", b"longer than what comes\r\n")
        work.write("KEEP.TXT", b"keep me\r\n")
        work.direct("CHILD.EXE EXIT 0", capture_stdout=True)  # see MediumTest
        work.direct("CHILD.EXE STATE")
        for argument_text, *_ in cls.CASES:
            work.launch(f"CHILD.EXE {argument_text}")
        work.direct("CHILD.EXE STATE")
        work.run()
        cls.runs = work.results[2:-1]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_redirections(self):
        for (argument_text, result, files, own_output), run in zip(self.CASES, self.runs):
            with self.subTest(argument_text):
                self.assertEqual(result_code(run), result)
                # LAUNCH's own standard output is its own again afterwards.
                self.assertEqual(stdout_lines(run)[:-1], own_output)
                for name, content in files.items():
                    if content is None:
                        self.assertFalse(os.path.exists(self.work.path(name)), name)
                        continue
                    if content is PROGRAM:
                        with open(dosbox.program(name), "rb") as built:
                            content = built.read()
                    with open(self.work.path(name), "rb") as written:
                        self.assertEqual(written.read(), content)
        self.assertIn("STDIN [typed text\r\n]", "\n".join(self.work.report).replace("\n]", "\r\n]"))

    def test_nothing_stays_open_or_allocated(self):
        before, after = states(self.work.report)
        self.assertEqual(after, before)

    def test_child_does_not_see_the_saved_handles(self):
        handles = [section["handles"] for section in reports(self.work.report)]
        self.assertTrue(handles)
        for seen in handles:
            self.assertEqual(seen, ["0", "1", "2", "3", "4", "5"])  # 5 is CHILD's own report file


class ResolutionTest(unittest.TestCase):
    """PATH search, batch files through the interpreter, the interpreter's
    switches from COMSPEC, and a command line too long for DOS."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="resolve-")
        work = cls.work = Work(cls.temp.name)
        os.mkdir(work.path("BIN"))
        os.rename(work.path("CHILD.EXE"), work.path("BIN", "CHILD.EXE"))
        work.write("RUN.BAT", b"@C:\\BIN\\CHILD.EXE REPORT batch %1\r\n")
        cls.along_path = work.launch("CHILD EXIT 4")
        cls.batch = work.launch("RUN fromlaunch")
        cls.with_directory = work.launch(".\\CHILD EXIT 4")
        cls.missing = work.launch("NOWHERE")
        cls.wildcard = work.launch("CH*.EXE")
        work.write("BIN/BAD.EXE", b"MZ" + bytes([0xFF] * 30))
        cls.not_loadable = work.launch("BAD.EXE")
        # DOS refuses it after the redirections took effect (loading and
        # starting are one call): the file the run created goes again.
        cls.not_loadable_redirected = work.launch("BAD.EXE >C:\\LOADNEW.TXT")
        cls.fits = work.launch("CHILD EXIT 0 " + "x" * 118)  # 126 characters
        cls.too_long = work.launch("CHILD EXIT 0 " + "x" * 119)
        # DOS finds a device under any name with its base name and loads it as
        # an empty program (CON.COM waits for the keyboard).
        cls.devices = [work.launch(name) for name in ("NUL.EXE", "PRN.COM", "CON.COM", "nul", "AUX",
                                                       "C:\\BIN\\NUL.EXE", "CLOCK$.BAT")]
        # A driver's device: DOSBox's expanded-memory manager is EMMXXXX0.
        cls.driver_devices = [work.launch(name) for name in ("EMMXXXX0.COM", "C:\\BIN\\emmxxxx0.exe",
                                                              "EMMXXXX0.BAT", "EMMXXXX0")]
        work.run(setup=["SET PATH=Z:\\;C:\\NOPE;C:\\BIN", "SET COMSPEC=Z:\\COMMAND.COM /E:512"])

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def code(self, index):
        return result_code(self.work.results[index])

    def test_results(self):
        self.assertEqual(self.code(self.along_path), 4)
        self.assertEqual(self.code(self.with_directory), 0x0200)  # never searched along PATH
        self.assertEqual(self.code(self.missing), 0x0200)
        self.assertEqual(self.code(self.wildcard), 0x0203)
        self.assertEqual(self.code(self.not_loadable) >> 8, 0x03)  # DOS refused it: 03nn, nn its error
        self.assertNotEqual(self.code(self.not_loadable) & 0xFF, 0)
        self.assertEqual(self.code(self.not_loadable_redirected), self.code(self.not_loadable))
        self.assertFalse(os.path.exists(self.work.path("LOADNEW.TXT")))
        self.assertEqual(self.code(self.fits), 0)
        self.assertEqual(self.code(self.too_long), 0x0701)

    def test_devices_are_never_started(self):
        for index in self.devices + self.driver_devices:
            with self.subTest(self.work.commands[index].line):
                self.assertEqual(self.code(index), 0x0200)
                self.assertEqual(self.work.results[index].exit_code, 0)

    def test_batch_file_runs_through_the_interpreter(self):
        self.assertEqual(self.code(self.batch), 0)
        self.assertEqual([section["tail"] for section in reports(self.work.report)], [" REPORT batch fromlaunch"])


class InterpreterFallbackTest(unittest.TestCase):
    """A COMSPEC that names nothing usable (no file, a driver's device):
    COMMAND.COM is searched along PATH like any program, and batch files
    still run."""

    def test_batch_file_through_command_com_found_along_path(self):
        for comspec in ("C:\\NOPE.COM /E:512", "C:\\EMMXXXX0.COM"):
            with self.subTest(comspec), tempfile.TemporaryDirectory(prefix="fallback-") as folder:
                work = Work(folder)
                work.write("RUN.BAT", b"@C:\\CHILD.EXE REPORT fallback %1\r\n")
                work.launch("RUN.BAT one")
                results = work.run(setup=[f"SET COMSPEC={comspec}", "SET PATH=C:\\NODIR;Z:\\"])
                self.assertEqual(result_code(results[0]), 0)
                self.assertEqual([section["tail"] for section in reports(work.report)], [" REPORT fallback one"])
