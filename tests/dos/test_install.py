"""INSTALL.EXE on DOS, driven by KEYFEED.COM from a copy of the
distribution disk the build laid out: the installed tree byte for byte, the
recorded screens and the exit code of every path through the installation,
with the stand-ins of the package's configuration utility and first run."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import dosbox
from tests.dos import install_world as world
from tests.pak_members import local_headers
from tools.distribution.tests.gif_reader import read_gif
from tools.distribution.floppy_image import free_space

DEFAULT_FIELD = "@X75"
# The whole way with -NOVESA: the directory, the prompt before CONFIG, CONFIG's
# own key, the prompt before the first run, the first run's key, the prompt
# before the archives, the closing notes.
AFTER_DIRECTORY = "Space Esc Space Esc Space Space"


def typed(directory: str) -> str:
    """The default's nine characters taken back, the directory typed, Enter."""
    return "Backspace " * 9 + f'"{directory}" Enter'


def shown(lines: list[str], text: str) -> bool:
    return any(text in line for line in lines)


def screen_text(records) -> str:
    return "\n".join("\n".join(record.rows()) for record in records)


class Session(unittest.TestCase):
    """One DOSBox start for the scenarios of a class."""

    scenarios: list = []
    setup_lines: list = []
    config: dict = {}

    @classmethod
    def prepare(cls, folder):  # copies of the disk, images
        pass

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="install-")
        cls.folder = os.path.join(cls.work.name, "C")
        os.mkdir(cls.folder)
        cls.prepare(cls.folder)
        outcomes = dosbox.run_scenarios(cls.folder, cls.scenarios, timeout=600, setup=cls.setup_lines(cls.work.name)
                                        if callable(cls.setup_lines) else cls.setup_lines, config=cls.config)
        cls.outcomes = {outcome.scenario.name: outcome for outcome in outcomes}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def tree(self, *parts):
        return world.host_tree(os.path.join(self.folder, *parts))

    def assertTree(self, got, expected):
        self.assertEqual(sorted(got), sorted(expected))
        for name, data in expected.items():
            if data is not None:
                self.assertEqual(got[name], data, name)


class FullInstallationTest(Session):
    scenarios = [
        # The configuration utility started directly, for its memory and
        # vectors: before any installation, which could spoil them for every
        # program after it.
        dosbox.Scenario("MEM", "CONFIG.EXE 1 C:\\MEMD", "Esc", directory="\\MEMD"),
        dosbox.Scenario("FULL", "INSTALL.EXE -NOVESA", "Enter " + AFTER_DIRECTORY, share=True, directory="\\FULL"),
        dosbox.Scenario("PICS", "INSTALL.EXE", "Space " + typed("C:\\PICT") + " " + AFTER_DIRECTORY + " Space Space",
                        share=True, directory="\\PICS"),
        dosbox.Scenario("STACK", "INSTALL.EXE -NOVESA", typed("C:\\STK") + " " + AFTER_DIRECTORY, share=True,
                        directory="\\STACK", capture_stdout=True),
        # F1 at the last prompt: its second code answers the closing notes.
        dosbox.Scenario("FKEY", "INSTALL.EXE -NOVESA", typed("C:\\FK") + " Space Esc Space Esc F1", share=True,
                        directory="\\FKEY"),
    ]
    setup_lines = []

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "FULL")
        world.copy_dist(folder, "PICS")
        world.copy_dist(folder, "STACK", program=dosbox.program("INSTSTK.EXE"))
        world.copy_dist(folder, "FKEY")
        os.mkdir(os.path.join(folder, "MEMD"))
        with open(os.path.join(folder, "MEMD", "CONFIG.EXE"), "wb") as program:
            program.write(world.parts("INSTALL.DAT")["CONFIG.EXE"])  # the one the installer unpacks

    def test_full_installation_with_the_default_directory(self):
        outcome = self.outcomes["FULL"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertEqual(outcome.end.keys_given, outcome.end.keys)
        self.assertTree(self.tree("TAVERO"), world.expected_tree())
        record = open(os.path.join(self.folder, "TAVERO", "CONFIG.1"), "rb").read()
        self.assertEqual(len(record), 10000)
        self.assertEqual(world.config_field(record, "MENU2"), b"C:\\TAVERO\\TEXT2\\")
        # The screens: the prompts in order, CONFIG's and the first run's own
        # screens between them, the closing notes at the last wait.
        rows = [record.rows() for record in outcome.records]
        self.assertIn("Where to install Tavero ?, [Enter=default] :", rows[0][12])
        self.assertIn("Press Any Key", screen_text(outcome.records[1:2]))
        self.assertIn("Tavero configuration (stand-in), node 1 in C:\\TAVERO", rows[2][0])
        self.assertIn("Tavero 1.5 (stand-in), node 1: waiting for call...", rows[4][0])
        self.assertIn("Now all archives will be extracted", screen_text(outcome.records[5:6]))
        last = screen_text(outcome.records[6:7])
        for text in ("Extracting additional information files...", "Remember to put the line: SET TAVERO=C:\\TAVERO in",
                     "Run D1.BAT to start tAVeRO!", "support@tavero.example"):
            self.assertIn(text, last)
        prompt = next(row for row in range(25) if outcome.records[6].row_text(row).startswith(" Press Any Key"))
        self.assertEqual(outcome.records[6].attribute(1, prompt), 0x4F)  # white on red
        # The end: a cleared text screen.
        self.assertEqual(outcome.result.screen[0], "")

    def test_first_screen_is_the_framed_screen_cell_by_cell(self):
        first = self.outcomes["FULL"].records[0]
        screen = world.Screen().framed()
        welcome = [
            "Thank you for using the Tavero Boardsystem. This program will install a",
            "default version on your harddisk. Use the configuration utility CONFIG.EXE",
            "afterwards to configure Tavero to meet your needs.",
            None,
            "For now, enter the directory where to install Tavero.",
            "Remember to put the lines: SET TAVERO=C:\\<path> and PATH=C:\\<path>",
            "in your AUTOEXEC.BAT afterwards.",
            "Example: SET TAVERO=C:\\TAVERO and PATH=C:\\DOS;C:\\TAVERO",
            None,
        ]
        row = 2  # the window's first row, inside the frame
        for line in welcome:
            if line is not None:
                screen.put(1, row, world.centre(line, 78), 0x4D)
            row += 1
        screen.put(1, row, "Extracting files needed for install.", 0x45)
        screen.put(1, row + 1, "Where to install Tavero ?, [Enter=default] :", 0x45)
        screen.put(1, row + 2, "C:\\TAVERO" + "\u00b7" * 66, 0x75)
        self.assertEqual(screen.differences(first), [])
        self.assertEqual((first.cursor, first.mode, first.border, first.dac4), ((10, 13), 3, 4, (0, 10, 10)))

    def test_pictures_are_shown_and_waited_for(self):
        outcome = self.outcomes["PICS"]
        self.assertEqual(outcome.end.exit_code, 0)
        records = outcome.records
        shown = [record for record in records if record.frame is not None]
        self.assertEqual([record.number for record in shown], [1, len(records) - 1, len(records)])
        for number, record in zip((1, 2, 3), shown):
            with self.subTest(picture=number), open(os.path.join(world.DIST, f"INSTALL{number}.GIF"), "rb") as gif:
                _, _, table, pixels, _ = read_gif(gif.read())
                self.assertEqual(record.frame, pixels)
                self.assertEqual(record.palette, bytes(v >> 2 for colour in table for v in colour))
        # Between them only text screens; the last picture's key ends it all.
        self.assertTrue(all(record.frame is None and record.mode == 3 for record in records[1:-2]))
        self.assertTree(self.tree("PICT"), world.expected_tree())

    def test_no_vesa_shows_no_picture(self):
        for name in ("FULL", "STACK", "FKEY"):
            self.assertTrue(all(record.frame is None and record.mode == 3 for record in self.outcomes[name].records))

    def test_stack_has_room_for_the_deepest_path(self):
        outcome = self.outcomes["STACK"]
        self.assertEqual(outcome.end.exit_code, 0)
        words = outcome.result.stdout.decode("ascii").split()
        used, total = int(words[2]), int(words[4])
        print(f"\nINSTALL.EXE stack: {used} of {total} bytes used on a full installation", file=sys.stderr)
        self.assertGreater(used, 256)
        self.assertLess(used, total * 3 // 4)
        self.assertTree(self.tree("STK"), world.expected_tree())

    def test_extended_key_at_a_prompt_answers_the_next_wait(self):
        outcome = self.outcomes["FKEY"]
        self.assertEqual(outcome.end.exit_code, 0)
        # Every key was handed over and nothing more was asked for: the
        # closing notes' wait took the pending second code of F1.
        self.assertEqual(outcome.end.keys_given, outcome.end.keys)
        self.assertEqual(outcome.end.escapes, 0)
        self.assertFalse(any(record.final for record in outcome.records))
        self.assertTree(self.tree("FK"), world.expected_tree())

    def test_configuration_utility_gets_all_but_the_resident_area(self):
        # CONFIG run by the installer, against CONFIG run by KEYFEED itself:
        # the installer keeps back 88 paragraphs and their memory control
        # block, and its environment block and that block's control block.
        under_installer = world.config_memory(open(os.path.join(self.folder, "TAVERO", "CONFIG.1"), "rb").read())
        direct = world.config_memory(open(os.path.join(self.folder, "MEMD", "CONFIG.1"), "rb").read())
        kept_back = 88 + 1 + under_installer["parent_environment"] + 1
        print(f"\nCONFIG.EXE's largest free block: {direct['free'] * 16} bytes started directly, "
              f"{under_installer['free'] * 16} bytes under INSTALL.EXE ({kept_back} paragraphs kept back)",
              file=sys.stderr)
        self.assertEqual(under_installer["psp"] - direct["psp"], kept_back)
        self.assertEqual(direct["free"] - under_installer["free"], kept_back)
        # The installer takes Ctrl-Break and critical errors over for its
        # own calls; its child gets the shell's handlers all the same.
        self.assertEqual(under_installer["vectors"], direct["vectors"])


class PromptsTest(Session):
    scenarios = [
        dosbox.Scenario("ESC0", "INSTALL.EXE -NOVESA", "Esc", share=True, directory="\\ESC0"),
        dosbox.Scenario("ESC1", "INSTALL.EXE -NOVESA", typed("C:\\E1") + " Esc Space", share=True, directory="\\ESC1"),
        dosbox.Scenario("ESC2", "INSTALL.EXE -NOVESA", typed("C:\\E2") + " Space Esc Esc Space", share=True,
                        directory="\\ESC2"),
        dosbox.Scenario("ESC3", "INSTALL.EXE -NOVESA", typed("C:\\E3") + " Space Esc Space Esc Esc Space", share=True,
                        directory="\\ESC3"),
        dosbox.Scenario("NOSHARE", "INSTALL.EXE -NOVESA", "Enter", directory="\\NOSHARE"),
        dosbox.Scenario("MISSING", "INSTALL.EXE -NOVESA", typed("C:\\MISS") + " Esc Space", share=True,
                        directory="\\MISSING"),
        # Ctrl-Break as the BIOS handles it, in the directory editor and at
        # the prompt after copying.
        dosbox.Scenario("BRK0", "INSTALL.EXE -NOVESA", '"x" Break', share=True, directory="\\BRK0"),
        dosbox.Scenario("BRK1", "INSTALL.EXE -NOVESA", typed("C:\\B1") + " Break", share=True, directory="\\BRK1"),
        # Last: the installer leaves drive D current.
        dosbox.Scenario("LOWER", "INSTALL.EXE -novesa", typed("d:\\bbs\\") + " " + AFTER_DIRECTORY, share=True,
                        directory="\\LOWER"),
    ]

    @staticmethod
    def setup_lines(work):
        os.mkdir(os.path.join(work, "D"))
        return [f'mount d "{os.path.join(work, "D")}"']

    @classmethod
    def prepare(cls, folder):
        for name in ("ESC0", "ESC1", "ESC2", "ESC3", "NOSHARE", "LOWER", "BRK0", "BRK1"):
            world.copy_dist(folder, name)
        missing = world.copy_dist(folder, "MISSING")
        members = [name for name in world.parts("INSTALL.DAT") if name != "NOTICE.TXT"]
        os.remove(os.path.join(missing, "INSTALL.DAT"))
        subprocess.run([os.environ["PAKMAKE"], os.path.join(missing, "INSTALL.DAT")] + members,
                       cwd=os.path.join(world.PARTS, "INSTALL.DAT"), check=True, stdout=subprocess.DEVNULL)

    def test_escape_at_the_directory_prompt(self):
        outcome = self.outcomes["ESC0"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertEqual(len(outcome.records), 1)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "TAVERO")))  # the default, never made
        # INSTALL.DAT was unpacked before the question; nothing else happened.
        self.assertEqual(set(os.listdir(os.path.join(self.folder, "ESC0"))),
                         set(os.listdir(world.DIST)) | set(world.parts("INSTALL.DAT")))

    def test_escape_at_each_later_prompt(self):
        package = {name: data for name, data in world.parts("INSTALL.DAT").items()}
        cases = [
            ("ESC1", "E1", package),
            ("ESC2", "E2", dict(package, **{"CONFIG.1": None})),
            ("ESC3", "E3", dict(package, **{"CONFIG.1": None, "USERS.DAT": b"SYSOP\x1a"})),
        ]
        for name, directory, tree in cases:
            with self.subTest(name):
                outcome = self.outcomes[name]
                self.assertEqual(outcome.end.exit_code, 0)
                self.assertEqual(outcome.end.keys_given, outcome.end.keys)
                self.assertTree(self.tree(directory), tree)
                last = screen_text(outcome.records[-1:])
                self.assertIn("Ready installing Tavero, read the manual (TAVERO.DOC) for more info!", last)
                self.assertNotIn("Extracting standard Tavero commandfiles", last)

    def test_ctrl_break_stops_the_installation_in_order(self):
        cases = [
            ("BRK0", "before anything was installed.", None),
            ("BRK1", "after copying, before CONFIG.", world.parts("INSTALL.DAT")),
        ]
        for name, step, tree in cases:
            with self.subTest(name):
                outcome = self.outcomes[name]
                self.assertEqual(outcome.end.exit_code, 254)
                self.assertEqual(outcome.end.keys_given, outcome.end.keys)
                # One line on a cleared text screen, nothing after it.
                self.assertEqual(outcome.result.lines(), ["\u25a0 Ctrl-Break: the installation stopped " + step])
                if tree is None:
                    self.assertFalse(os.path.exists(os.path.join(self.folder, "TAVERO")))
                else:
                    self.assertTree(self.tree("B1"), tree)

    def test_share_not_loaded(self):
        outcome = self.outcomes["NOSHARE"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertEqual(outcome.end.records, 0)
        self.assertEqual(outcome.result.lines(), ["\u25a0 Share must be installed!"])  # at the top left: no frame
        self.assertNotIn("TAVERO.EXE", os.listdir(os.path.join(self.folder, "NOSHARE")))  # INSTALL.DAT untouched

    def test_lower_case_entry_with_trailing_backslash_on_another_drive(self):
        outcome = self.outcomes["LOWER"]
        self.assertEqual(outcome.end.exit_code, 0)
        tree = world.host_tree(os.path.join(self.work.name, "D", "BBS"))
        self.assertTree(tree, world.expected_tree())
        record = open(os.path.join(self.work.name, "D", "BBS", "CONFIG.1"), "rb").read()
        self.assertEqual(world.config_field(record, "COMMANDS"), b"D:\\BBS\\CMD")
        text = screen_text(outcome.records)
        self.assertIn("SET TAVERO=D:\\BBS in your AUTOEXEC.BAT!", text)
        self.assertIn("Add D:\\BBS to the searchpaths in your AUTOEXEC.BAT!", text)

    def test_missing_package_file(self):
        outcome = self.outcomes["MISSING"]
        self.assertEqual(outcome.end.exit_code, 251)  # the installation did not complete
        prompt = next(record for record in outcome.records if shown(record.rows(), "Press Any Key"))
        text = screen_text([prompt])
        self.assertEqual(text.count("Error copying:"), 1)
        self.assertIn("Error copying:NOTICE.TXT", text)
        self.assertIn("Copying XFERDRV.EXE to C:\\MISS\\XFERDRV.EXE", text)
        expected = {name: data for name, data in world.parts("INSTALL.DAT").items() if name != "NOTICE.TXT"}
        self.assertTree(self.tree("MISS"), expected)


class ConfigurationRecordTest(Session):
    scenarios = [
        # The first run cannot read the record either: it ends without a key.
        dosbox.Scenario("ABSENT", "INSTALL.EXE -NOVESA", typed("C:\\ABS") + " Space Esc Space Space", share=True,
                        directory="\\ABSENT"),
        dosbox.Scenario("SHORT", "INSTALL.EXE -NOVESA", typed("C:\\SHO") + " Space Esc Space Space", share=True,
                        directory="\\SHORT"),
        dosbox.Scenario("EMPTY", "INSTALL.EXE -NOVESA", typed("C:\\EMP") + " " + AFTER_DIRECTORY, share=True,
                        directory="\\EMPTY"),
        # One key more: the wait after the archives, for the lines about the
        # unusable fields.
        dosbox.Scenario("BAD", "INSTALL.EXE -NOVESA", typed("C:\\BADF") + " " + AFTER_DIRECTORY + " Space",
                        share=True, directory="\\BAD"),
    ]

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "ABSENT", {"WRITE": "NO"})
        world.copy_dist(folder, "SHORT", {"RECORD": "9999"})
        world.copy_dist(folder, "EMPTY", {"INFO": "%D\\", "MENU1": "", "MENU2": "", "MENU3": ""})
        world.copy_dist(folder, "BAD", {"INFO": "%D\\MY INFO", "MENU3": "%D\\" + "M" * 70})

    def test_absent(self):
        outcome = self.outcomes["ABSENT"]
        self.assertEqual(outcome.end.exit_code, 250)  # the installation did not complete
        self.assertTrue(shown(outcome.result.lines(), " \u25a0 Error reading C:\\ABS\\CONFIG.1"))
        self.assertNotIn("Ready installing", "\n".join(outcome.result.screen))
        self.assertTree(self.tree("ABS"), world.parts("INSTALL.DAT"))

    def test_too_short(self):
        outcome = self.outcomes["SHORT"]
        self.assertEqual(outcome.end.exit_code, 100)
        self.assertTrue(shown(outcome.result.lines(), " \u25a0 I/O error 100 reading C:\\SHO\\CONFIG.1"))
        self.assertNotIn("Extracting standard", "\n".join(outcome.result.screen))

    def test_empty_menu_sets_and_an_info_base_with_its_backslash(self):
        outcome = self.outcomes["EMPTY"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertTree(self.tree("EMP"), world.expected_tree(skip=("MENU1", "MENU2", "MENU3")))
        text = screen_text(outcome.records[-1:])
        self.assertNotIn("menuset", text)
        self.assertIn("Extracting additional information files...", text)

    def test_bad_fields_are_skipped_with_a_line_seen_at_a_wait(self):
        # A blank in infoBasePath, a menuSet3Path longer than its slot: those
        # two archives are skipped, the others go on, and both lines stand,
        # centred, on the screen of the wait after the archives.
        outcome = self.outcomes["BAD"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertEqual((outcome.end.keys_given, outcome.end.escapes), (outcome.end.keys, 0))
        self.assertFalse(any(record.final for record in outcome.records))
        self.assertTree(self.tree("BADF"), world.expected_tree(skip=("MENU3",), info=False))
        rows = outcome.records[-2].rows()
        expected = [" " + world.centre(line, 78).rstrip() for line in (
            "\u25a0 Unusable menuSet3Path in CONFIG.1: text3.pak is not extracted",
            "\u25a0 Unusable infoBasePath in CONFIG.1: info.pak is not extracted")]
        for row in expected:
            self.assertIn(row, rows)
        self.assertTrue(rows[rows.index(expected[-1]) + 1].startswith(" Press Any Key"))
        self.assertFalse(shown(rows, "Extracting additional information files..."))
        self.assertIn("Run D1.BAT to start tAVeRO!", screen_text(outcome.records[-1:]))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "BADF", "MY")))


class NoVesaMachineTest(Session):
    scenarios = [dosbox.Scenario("VGA", "INSTALL.EXE", "Space", share=True, directory="\\VGA")]
    config = {"dosbox": {"machine": "vgaonly"}}

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "VGA")

    def test_no_vesa_ends_with_the_two_lines(self):
        outcome = self.outcomes["VGA"]
        self.assertEqual(outcome.end.exit_code, 1)
        self.assertEqual(outcome.end.records, 0)
        self.assertEqual(outcome.result.lines(),
                         ["nb coul: 256", "\u25a0 Unable to locate vesa videomode!", "\u25a0 Run: INSTALL -NOVESA"])


class InterpreterSwitchesTest(Session):
    scenarios = [dosbox.Scenario("SWITCHES", "INSTALL.EXE -NOVESA", typed("C:\\CSW") + " " + AFTER_DIRECTORY,
                                 share=True, directory="\\SWITCHES")]
    setup_lines = ["SET COMSPEC=Z:\\COMMAND.COM /E:512"]

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "SWITCHES")

    def test_copies_and_first_run_with_switches_in_comspec(self):
        outcome = self.outcomes["SWITCHES"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertNotIn("Error copying", screen_text(outcome.records))
        self.assertTree(self.tree("CSW"), world.expected_tree())


class FloppyTest(Session):
    """The build's floppy image (a copy: DOSBox writes to a mounted image)
    in A:, INSTALL typed at A:\\ as a person would, onto the hard disk; and
    an installation onto a floppy image in B:, whose FAT keeps the read-only
    attribute that the configuration utility gives CONFIG.1 (a mounted
    folder would not, for root)."""

    scenarios = [
        dosbox.Scenario("FLOPPY", "INSTALL.EXE", "Space Enter " + AFTER_DIRECTORY + " Space Space", share=True,
                        directory="A:\\"),
        dosbox.Scenario("READONLY", "INSTALL.EXE -NOVESA", typed("B:\\TAVERO") + " " + AFTER_DIRECTORY, share=True,
                        directory="\\RO"),
    ]

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "RO", {"READONLY": "YES"})

    @staticmethod
    def setup_lines(work):
        shutil.copyfile(os.environ["FLOPPY_IMAGE"], os.path.join(work, "A.IMG"))
        world.floppy_image(os.path.join(work, "B.IMG"))
        return [f'imgmount a "{os.path.join(work, "A.IMG")}" -t floppy',
                f'imgmount b "{os.path.join(work, "B.IMG")}" -t floppy']

    def test_installation_from_the_floppy_image(self):
        outcome = self.outcomes["FLOPPY"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertEqual(outcome.end.keys_given, outcome.end.keys)
        self.assertNotIn("Error", screen_text(outcome.records))
        self.assertEqual([record.number for record in outcome.records if record.frame is not None],
                         [1, len(outcome.records) - 1, len(outcome.records)])
        self.assertTree(self.tree("TAVERO"), world.expected_tree())
        # The floppy holds the disk and INSTALL.DAT's files, unpacked at
        # its root, and the room that was left.
        image = os.path.join(self.work.name, "A.IMG")
        on_floppy = world.image_tree(image, "")
        expected = world.host_tree(world.DIST) | world.parts("INSTALL.DAT")
        self.assertTree(on_floppy, expected)
        free, _, _ = free_space(image)
        print(f"\nThe floppy after the installation: {free:,} bytes free", file=sys.stderr)

    def test_read_only_configuration_record(self):
        outcome = self.outcomes["READONLY"]
        self.assertEqual(outcome.end.exit_code, 0)
        self.assertNotIn("Error", screen_text(outcome.records))
        image = os.path.join(self.work.name, "B.IMG")
        self.assertTree(world.image_tree(image, "/TAVERO"), world.expected_tree())
        self.assertIn("R", world.image_attributes(image, "/TAVERO/CONFIG.1").split()[0])


class WriteProtectedFloppyTest(Session):
    """The build's floppy image in A:, write-protected, INSTALL typed at A:\\.
    DOSBox 0.74 has no write-protected disk of its own: it refuses to mount
    an image it cannot write ("Can't create drive from file."), has no
    switch for one (imgmount takes "-ro" for a second image file), and never
    raises a critical error. DOSFAULT.COM (tests/dos/tools/dosfault.S) makes
    drive A act as a kernel's write-protected floppy does: every write meets
    a critical error "write-protected", and the handler's answer is carried
    out. The installer must find that before anything is unpacked, say so,
    and change nothing."""

    scenarios = [dosbox.Scenario("PROTECT", "INSTALL.EXE", "Space", share=True, directory="A:\\")]

    @classmethod
    def prepare(cls, folder):
        shutil.copy(dosbox.program("DOSFAULT.COM"), folder)

    @staticmethod
    def setup_lines(work):
        shutil.copyfile(os.environ["FLOPPY_IMAGE"], os.path.join(work, "A.IMG"))
        return [f'imgmount a "{os.path.join(work, "A.IMG")}" -t floppy', "C:\\DOSFAULT.COM /W:A"]

    def test_write_protected_distribution_disk_stops_before_anything_is_done(self):
        outcome = self.outcomes["PROTECT"]
        self.assertEqual(outcome.end.exit_code, 253)
        self.assertEqual(outcome.end.keys_given, outcome.end.keys)  # picture 1's wait, nothing more
        # The text screen back, the reason and what to do, centred as the
        # installer's own lines are; no DOS prompt, nothing after them.
        self.assertEqual(outcome.result.lines(), [world.centre(line, 78).rstrip() for line in (
            "\u25a0 The distribution disk is write-protected: INSTALL.DAT cannot be unpacked.",
            "Remove the write protection and start INSTALL again, or copy all files of",
            "this disk to a directory on a hard disk and run INSTALL from there.")])
        # Nothing was written: the image is the build's, byte for byte, and
        # no install directory was made.
        with open(os.path.join(self.work.name, "A.IMG"), "rb") as image, open(os.environ["FLOPPY_IMAGE"], "rb") as built:
            self.assertTrue(image.read() == built.read(), "the write-protected image changed")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "TAVERO")))


class BreakInTheExtractorTest(Session):
    """Ctrl-Break while GORAX unpacks text1.pak, at the first write of
    FILES.MNU (DOSFAULT.COM /B has DOS meet it then, as with BREAK ON): the
    extractor deletes the member it was writing and ends with its code for
    it, and the installer stops as at its own break."""

    scenarios = [dosbox.Scenario("XBREAK", "INSTALL.EXE -NOVESA", typed("C:\\XBRK") + " Space Esc Space Esc Space",
                                 share=True, directory="\\XBREAK")]
    setup_lines = ["C:\\DOSFAULT.COM /B:FILES.MNU"]

    @classmethod
    def prepare(cls, folder):
        world.copy_dist(folder, "XBREAK")
        shutil.copy(dosbox.program("DOSFAULT.COM"), folder)

    def test_break_in_the_extractor_stops_the_installation(self):
        outcome = self.outcomes["XBREAK"]
        self.assertEqual(outcome.end.exit_code, 254)
        self.assertEqual(outcome.end.keys_given, outcome.end.keys)
        self.assertEqual(outcome.result.lines(),
                         ["\u25a0 Ctrl-Break: the installation stopped while unpacking the package archives."])
        # commands.pak whole; of text1.pak the members before FILES.MNU,
        # whole, and nothing of FILES.MNU or after it; no other archive.
        archive, menu = world.PACKAGE_ARCHIVES["MENU1"]
        with open(os.path.join(world.DIST, archive), "rb") as pak:
            order = [header.name.decode() for header in local_headers(pak.read())]
        before = order[:order.index("FILES.MNU")]
        self.assertTrue(before)
        tree = self.tree("XBRK")
        text1 = {name.split("/")[-1]: data for name, data in tree.items() if name.startswith(menu + "/")}
        self.assertEqual(text1, {name: world.parts(archive)[name] for name in before})
        expected = world.expected_tree()
        for key in ("COMMANDS",):
            _, place = world.PACKAGE_ARCHIVES[key]
            for name, data in expected.items():
                if name.startswith(place + "/"):
                    self.assertEqual(tree.get(name), data, name)
        for key in ("MENU2", "MENU3", "ACP", "INFO"):
            _, place = world.PACKAGE_ARCHIVES[key]
            self.assertFalse(any(name.startswith(place + "/") for name in tree), key)


if __name__ == "__main__":
    unittest.main()
