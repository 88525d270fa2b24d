"""GORAX.EXE end to end on DOSBox: the shared fixture archives extracted
byte for byte, member names that would escape the target directory, and the
messages of the extractor's failure paths as they appear on the screen."""

import os
import shutil
import tempfile
import unittest

import dosbox
from tests import fixture_members
from tests.dos import fat_image
from tests.fixture_members import sha256_of
from tests.pak_members import CENTRAL_HEADER, stored_archive, stored_member


class FixtureArchiveTest(unittest.TestCase):
    """Every fixture archive, extracted by GORAX ARCHIVE.ZIP DIR\\ into its
    own directory. The fixtures' own names are longer than 8.3, so each goes
    in as Znn.ZIP (a name with a dot: no .PAK is added)."""

    @classmethod
    def setUpClass(cls):
        fixtures = dosbox.fixtures_dir()
        cls.members = fixture_members.members_by_archive()
        archives = sorted(name for name in os.listdir(os.path.join(fixtures, "zip")) if name.endswith(".ZIP"))
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-fixtures-")
        folder = cls.work.name
        shutil.copy(dosbox.program("GORAX.EXE"), folder)
        cls.runs = {}  # fixture name -> (DOS directory, result)
        commands = []
        for n, archive in enumerate(archives, start=1):
            dos_name = f"Z{n:02d}"
            shutil.copy(os.path.join(fixtures, "zip", archive), os.path.join(folder, dos_name + ".ZIP"))
            os.mkdir(os.path.join(folder, dos_name))
            commands.append(f"GORAX.EXE {dos_name}.ZIP {dos_name}\\")
        results = dosbox.run_dos(folder, commands, dosbox.program("DOSRUN.EXE"), timeout=240)
        for n, (archive, result) in enumerate(zip(archives, results), start=1):
            cls.runs[archive] = (os.path.join(folder, f"Z{n:02d}"), result)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_fixture_is_listed(self):
        self.assertEqual(set(self.runs), set(self.members))

    def test_members_come_out_exactly(self):
        for archive, members in sorted(self.members.items()):
            directory, result = self.runs[archive]
            with self.subTest(archive):
                self.assertEqual(result.exit_code, 0)
                # A member of a method GORAX does not decode gets no file.
                written = sorted(os.listdir(directory))
                self.assertEqual(written, sorted(m.name.upper() for m in members if m.decoded))
                for member in members:
                    if member.decoded:
                        path = os.path.join(directory, member.name.upper())
                        self.assertEqual(sha256_of(path), member.sha256, member.name)

    def test_screen_shows_only_the_unknown_methods(self):
        # No CRC warning anywhere; each imploded member gets exactly its two
        # lines, in archive order.
        for archive, members in sorted(self.members.items()):
            _, result = self.runs[archive]
            expected = []
            for member in members:
                if not member.decoded:
                    expected += fixture_members.expected_unknown_method_lines(member.name)
            with self.subTest(archive):
                self.assertEqual(result.lines(), expected)

    def test_empty_archive_is_silent(self):
        directory, result = self.runs["EMPTY.ZIP"]
        self.assertEqual((result.exit_code, result.lines(), os.listdir(directory)), (0, [], []))


REFUSED_LINE = "Refusing to write outside the target directory: "

# Member names that would put a file outside the target directory CR\OUT\,
# run from the root of the drive; each must be refused. The default pattern
# "*.*" selects a name only when its directory part, expanded against the
# current directory, is that directory itself: so the backslash names here
# climb to the root (where ".." stops), and the others use "/", which DOS
# takes as a separator but the pattern match does not.
ESCAPING_NAMES = [
    b"..\\EVIL1.TXT",           # CR\EVIL1.TXT
    b"../EVIL2.TXT",            # the same with the other separator
    b"\\EVIL3.TXT",             # from the root of the drive
    b"C:EVIL4.TXT",             # the current directory of drive C:
    b"SUB\\..\\..\\EVIL5.TXT",  # down, then up past the target
    b".../EVIL6.TXT",           # two levels up on some DOS versions
    # DOS drops blanks when it stores a name: each of these components is
    # ".." (or "...") on the disk, and " " nothing at all.
    b".. /EVIL7.TXT",
    b" ../EVIL8.TXT",
    b". ./EVIL9.TXT",
    b". . ./EVIL10.TXT",
    b"SUB/ . . /.. /EVIL11.TXT",
    b" /EVIL12.TXT",
]
GOOD_MEMBERS = [(b"SUB/OK.TXT", b"inside\r\n"), (b"PLAIN.TXT", b"plain\r\n")]


class MemberNameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-names-")
        folder = cls.work.name
        shutil.copy(dosbox.program("GORAX.EXE"), folder)
        os.makedirs(os.path.join(folder, "CR", "OUT", "SUB"))
        # A good member before the refused ones and one after them: a refusal
        # skips exactly the member's data.
        members = GOOD_MEMBERS[:1] + [(name, b"escaped\r\n") for name in ESCAPING_NAMES] + GOOD_MEMBERS[1:]
        with open(os.path.join(folder, "CR", "ESCAPE.ZIP"), "wb") as archive:
            archive.write(stored_archive(members))
        [cls.result] = dosbox.run_dos(folder, ["GORAX.EXE CR\\ESCAPE.ZIP CR\\OUT\\"],
                                      dosbox.program("DOSRUN.EXE"), timeout=60)
        cls.files = sorted(os.path.relpath(os.path.join(root, name), folder)
                           for root, _, names in os.walk(folder) for name in names)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_nothing_lands_outside_the_target(self):
        self.assertEqual([f for f in self.files if "EVIL" in f], [])

    def test_good_members_are_written(self):
        for name, data in GOOD_MEMBERS:
            path = os.path.join(self.work.name, "CR", "OUT", *name.decode().split("/"))
            with self.subTest(name), open(path, "rb") as written:
                self.assertEqual(written.read(), data)

    def test_each_refusal_is_reported(self):
        expected = []
        for name in ESCAPING_NAMES:
            expected += [REFUSED_LINE + name.decode(), f"Skipping {name.decode()} ..."]
        self.assertEqual(self.result.lines(), expected)
        self.assertEqual(self.result.exit_code, 0)


class FailureMessageTest(unittest.TestCase):
    """Messages of the extractor's failure paths, each run on its own clear
    screen: the rows from the top, the rest of the screen blank."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-messages-")
        folder = cls.work.name
        shutil.copy(dosbox.program("GORAX.EXE"), folder)
        for directory in ("M1", "M2", "M3", "M4", "M5", "M6"):
            os.mkdir(os.path.join(folder, directory))
        with open(os.path.join(folder, "NOSUB.ZIP"), "wb") as archive:
            archive.write(stored_archive([(b"NOSUB\\FILE.TXT", b"lost"), (b"AFTER.TXT", b"after")]))
        with open(os.path.join(folder, "BADCRC.ZIP"), "wb") as archive:
            archive.write(stored_archive([(b"BADCRC.TXT", b"abc", 0)]))
        with open(os.path.join(folder, "PLAIN.PAK"), "wb") as archive:
            archive.write(stored_archive([(b"P.TXT", b"pak")]))
        # A name DOS cannot resolve (function 60h fails on the "|"): nobody
        # can tell where it would land, so it is refused.
        with open(os.path.join(folder, "BAR.ZIP"), "wb") as archive:
            archive.write(stored_archive([(b"A|B.TXT", b"bar"), (b"AFTER.TXT", b"after")]))
        # DOS ends a name at its first NUL byte: this one is the device CON.
        with open(os.path.join(folder, "ZERO.ZIP"), "wb") as archive:
            archive.write(stored_archive([(b"CON\x00X", b"con"), (b"AFTER.TXT", b"after")]))
        # A member that bears the archive's own name, in another case: DOS
        # would replace the archive with it and read the rest from it.
        cls.self_archive = stored_archive([(b"self.zip", b"member"), (b"AFTER6.TXT", b"after")])
        with open(os.path.join(folder, "SELF.ZIP"), "wb") as archive:
            archive.write(cls.self_archive)
        cls.cases = [
            # command, screen rows from the top
            ("GORAX.EXE", []),
            ("GORAX.EXE NOSUCH.ZIP", ["File Not Found"]),
            ("GORAX.EXE NODIR\\X.ZIP", ["Path Not Found"]),
            # One pattern for the member in NOSUB, one for the member after it.
            ("GORAX.EXE NOSUB.ZIP M1\\ NOSUB\\*.* AFTER.TXT",
             ["Path Not Found", "Could not open output file M1\\NOSUB\\FILE.TXT!  Skipping to next file ..."]),
            ("GORAX.EXE BADCRC.ZIP M2\\", ["", "WARNING: File M2\\BADCRC.TXT fails CRC check!",
                                           "   Stored CRC = 00000000h   Calculated CRC = 352441C2h"]),
            ("GORAX.EXE plain M3", []),  # upper-cased, .PAK added; M3 without its backslash
            ("GORAX.EXE BAR.ZIP M4", ["Refusing to write outside the target directory: A|B.TXT",
                                      "Skipping A|B.TXT ..."]),
            ("GORAX.EXE ZERO.ZIP M5", ["Refusing to write outside the target directory: CON\x00X",
                                      "Skipping CON\x00X ..."]),
            ("GORAX.EXE SELF.ZIP .", ["self.zip is the archive being read", "Skipping self.zip ..."]),
            ("GORAX.EXE SELF.ZIP M6\\..\\", ["self.zip is the archive being read", "Skipping self.zip ..."]),
        ]
        cls.results = dosbox.run_dos(folder, [case[0] for case in cls.cases],
                                     dosbox.program("DOSRUN.EXE"), timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def read(self, *path: str) -> bytes:
        with open(os.path.join(self.work.name, *path), "rb") as data:
            return data.read()

    def test_messages(self):
        for (command, rows), result in zip(self.cases, self.results):
            with self.subTest(command):
                self.assertEqual(result.exit_code, 0)
                self.assertEqual(result.screen, rows + [""] * (25 - len(rows)))

    def test_files_behind_the_messages(self):
        self.assertEqual(self.read("M1", "AFTER.TXT"), b"after")  # the member after the skipped one
        self.assertEqual(self.read("M2", "BADCRC.TXT"), b"abc")   # written in full despite its CRC
        self.assertEqual(self.read("M3", "P.TXT"), b"pak")
        for directory in ("M4", "M5"):
            self.assertEqual(os.listdir(os.path.join(self.work.name, directory)), ["AFTER.TXT"])
        self.assertEqual(self.read("SELF.ZIP"), self.self_archive)  # and the run read on to the next member
        self.assertEqual(self.read("AFTER6.TXT"), b"after")


DEVICE_LINE = "Refusing to write to a device: "


class DeviceNameTest(unittest.TestCase):
    """Members named after DOS devices are never opened as devices: the
    names every DOS has are refused by name (AUX would end the run, CON put
    the bytes on the screen), and a driver's device (DOSBox's expanded
    memory driver, EMMXXXX0) by what DOS says of the handle. The member
    after each follows."""

    NAMES = [b"CON", b"con.txt", b"SUB/AUX.DAT", b"PRN", b"NUL.X", b"COM1", b"LPT1.PRN", b"CLOCK$",
             b"CON .TXT", b"EMMXXXX0"]

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-devices-")
        folder = cls.work.name
        shutil.copy(dosbox.program("GORAX.EXE"), folder)
        os.makedirs(os.path.join(folder, "OUT", "SUB"))
        members = []
        for n, name in enumerate(cls.NAMES):
            members += [(name, b"\x1b[2J\x1b[5mGARBAGE\r\n"), (f"OK{n}.TXT".encode(), b"ok")]
        with open(os.path.join(folder, "DEV.ZIP"), "wb") as archive:
            archive.write(stored_archive(members))
        [cls.result] = dosbox.run_dos(folder, ["GORAX.EXE DEV.ZIP OUT"], dosbox.program("DOSRUN.EXE"), timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_each_device_is_refused_and_the_next_member_follows(self):
        expected = []
        for name in self.NAMES:
            expected += [DEVICE_LINE + name.decode(), f"Skipping {name.decode()} ..."]
        self.assertEqual(self.result.lines(), expected)
        self.assertEqual(self.result.exit_code, 0)
        written = sorted(os.listdir(os.path.join(self.work.name, "OUT")))
        self.assertEqual(written, sorted([f"OK{n}.TXT" for n in range(len(self.NAMES))] + ["SUB"]))


class RootDirectoryTest(unittest.TestCase):
    """GORAX ARCHIVE . at the root of a real DOS disk, as the installer runs
    it from a floppy: a FAT image, whose root has no "." entry (a mounted
    folder lists one and would hide the fault). "." is the target there, and
    so are "\\" and "A:\\"; the true-name check passes names inside."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-root-")
        folder = cls.work.name
        cls.image = os.path.join(folder, "FLOPPY.IMG")
        # One archive per command, so that each command's members are known.
        files = {"GORAX.EXE": open(dosbox.program("GORAX.EXE"), "rb").read()}
        for n in (1, 2, 3):
            files[f"INSTALL{n}.DAT"] = stored_archive([(f"R{n}.TXT".encode(), b"root"),
                                                      (f"SUB/IN{n}.TXT".encode(), b"inside")])
        for directory in ("SUB", "D2", "D3", "D2\\SUB", "D3\\SUB"):
            files[directory + "\\KEEP"] = b""
        fat_image.make_floppy(cls.image, files)
        commands = [dosbox.Command("GORAX.EXE INSTALL1.DAT .", "A:\\"),
                    dosbox.Command("A:\\GORAX.EXE A:\\INSTALL2.DAT \\", "A:\\D2"),
                    dosbox.Command("A:\\GORAX.EXE A:\\INSTALL3.DAT A:\\", "A:\\D3")]
        cls.results = dosbox.run_dos(folder, commands, dosbox.program("DOSRUN.EXE"), timeout=60,
                                     setup=["imgmount a C:\\FLOPPY.IMG -t floppy"])
        cls.files = fat_image.floppy_files(cls.image)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_members_land_in_the_root(self):
        for n, result in enumerate(self.results, start=1):
            with self.subTest(result.command.line):
                self.assertEqual((result.exit_code, result.lines()), (0, []))
                self.assertEqual(self.files.get(f"R{n}.TXT"), b"root")
                self.assertEqual(self.files.get(f"SUB\\IN{n}.TXT"), b"inside")
        self.assertEqual(sorted(name for name in self.files if name.startswith("D")),
                         ["D2\\KEEP", "D2\\SUB\\KEEP", "D3\\KEEP", "D3\\SUB\\KEEP"])


class ArchiveEndTest(unittest.TestCase):
    """A 43-byte archive whose header claims 4 GiB writes its 4 bytes, says
    that the member is damaged and ends at once; members that cannot be
    decoded, or have no data, leave an existing file of their name alone.
    GORAX.EXE ends with exit code 0 all the same, as after a CRC warning."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-end-")
        folder = cls.work.name
        shutil.copy(dosbox.program("GORAX.EXE"), folder)
        os.mkdir(os.path.join(folder, "OUT"))
        bomb = bytearray(stored_member(b"BOMB.TXT", b"real"))
        bomb[18:26] = b"\xff" * 8  # compressed and uncompressed size 4 GiB - 1
        with open(os.path.join(folder, "BOMB.ZIP"), "wb") as archive:
            archive.write(bomb)
        secret = bytearray(stored_member(b"SECRET.TXT", b"scrambled"))
        secret[6] |= 0x01  # encrypted
        empty = bytearray(stored_member(b"EMPTY.TXT", b"", 0))
        empty[22:26] = (5).to_bytes(4, "little")  # uncompressed size 5, and no data
        with open(os.path.join(folder, "KEEP.ZIP"), "wb") as archive:
            archive.write(member_with_method(b"IMPLODED.TXT", b"data", 6) + bytes(secret) + bytes(empty)
                          + CENTRAL_HEADER + bytes(42))
        for name in ("IMPLODED.TXT", "SECRET.TXT", "EMPTY.TXT"):
            with open(os.path.join(folder, "OUT", name), "wb") as old:
                old.write(b"keep")
        cls.results = dosbox.run_dos(folder, ["GORAX.EXE BOMB.ZIP OUT", "GORAX.EXE KEEP.ZIP OUT"],
                                     dosbox.program("DOSRUN.EXE"), timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def read(self, name: str) -> bytes:
        with open(os.path.join(self.work.name, "OUT", name), "rb") as data:
            return data.read()

    def test_size_bomb_writes_only_what_is_there(self):
        self.assertEqual((self.results[0].exit_code, self.results[0].screen[:2]),
                         (0, ["", "WARNING: File OUT\\BOMB.TXT is damaged: its size is 4, not 4294967295!"]))
        self.assertEqual(self.results[0].lines(), self.results[0].screen[1:2])
        self.assertEqual(self.read("BOMB.TXT"), b"real")

    def test_undecodable_members_keep_existing_files(self):
        self.assertEqual(self.results[1].exit_code, 0)
        self.assertEqual(self.results[1].lines(), [
            "Unknown compression method used on IMPLODED.TXT", "Skipping IMPLODED.TXT ...",
            "SECRET.TXT is encrypted", "Skipping SECRET.TXT ...",
            "EMPTY.TXT is damaged: its data is missing", "Skipping EMPTY.TXT ..."])
        self.assertEqual([self.read(name) for name in ("IMPLODED.TXT", "SECRET.TXT", "EMPTY.TXT")], [b"keep"] * 3)


class CtrlBreakTest(unittest.TestCase):
    """Ctrl-Break while a member is written (DOSFAULT.COM /B has DOS meet
    it at the first write of B.TXT): that member is closed and deleted, one
    line says so, the members before it stay whole, none after it is
    written, and GORAX ends with 254."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-break-")
        folder = cls.work.name
        for name in ("GORAX.EXE", "DOSFAULT.COM"):
            shutil.copy(dosbox.program(name), folder)
        cls.first = b"first member\r\n"
        big = bytes(range(256)) * 96  # 24 KiB: written in three pieces
        with open(os.path.join(folder, "BRK.ZIP"), "wb") as out:
            out.write(stored_archive([(b"A.TXT", cls.first), (b"B.TXT", big), (b"C.TXT", b"third\r\n")]))
        os.mkdir(os.path.join(folder, "OUT"))
        [cls.result] = dosbox.run_dos(folder, ["GORAX.EXE BRK.ZIP OUT"], dosbox.program("DOSRUN.EXE"), timeout=60,
                                      setup=["C:\\DOSFAULT.COM /B:B.TXT"])
        cls.out = os.path.join(folder, "OUT")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_break_deletes_the_member_being_written_and_ends_with_254(self):
        self.assertEqual(self.result.exit_code, 254)
        self.assertEqual(self.result.lines(), ["Ctrl-Break: extraction stopped; the unfinished OUT\\B.TXT was deleted."])
        self.assertEqual(sorted(os.listdir(self.out)), ["A.TXT"])
        with open(os.path.join(self.out, "A.TXT"), "rb") as first:
            self.assertEqual(first.read(), self.first)


def member_with_method(name: bytes, data: bytes, method: int) -> bytes:
    """A member header that names `method`; the data is never decoded here."""
    member = bytearray(stored_member(name, data))
    member[8] = method
    return bytes(member)


class OutOfMemoryTest(unittest.TestCase):
    """GORAX started by MEMLEFT with little memory left: the out-of-memory
    paths of the real DOS allocator. The figures come from the link map:
    GORAX keeps ProgramParagraphs after start-up; its two I/O buffers take
    2 x 512 paragraphs, the unreduce tables 800 (each block one paragraph
    more for its memory control block). bench/dos_memory.py measures the
    exact thresholds."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-memory-")
        folder = cls.work.name
        for program in ("GORAX.EXE", "MEMLEFT.EXE"):
            shutil.copy(dosbox.program(program), folder)
        for directory in ("M1", "M2"):
            os.mkdir(os.path.join(folder, directory))
        with open(os.path.join(folder, "LOW.ZIP"), "wb") as archive:
            archive.write(member_with_method(b"S.BIN", b"shrunk", 1) + member_with_method(b"R.BIN", b"reduced", 3)
                          + stored_member(b"P.TXT", b"plain") + CENTRAL_HEADER + bytes(42))
        program = dosbox.link_map_symbol("GORAX.EXE", "ProgramParagraphs")
        # Room to load (the program, its environment copy, a few MCBs), not
        # for both buffers; then room for the buffers, not for any tables.
        no_buffers = program + 100 + 1024 // 2
        no_tables = program + 100 + 1024 + 800 // 2
        cls.results = dosbox.run_dos(folder, [f"MEMLEFT.EXE {no_buffers} GORAX.EXE LOW.ZIP M1\\",
                                              f"MEMLEFT.EXE {no_tables} GORAX.EXE LOW.ZIP M2\\"],
                                     dosbox.program("DOSRUN.EXE"), timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_no_room_for_the_buffers(self):
        self.assertEqual(self.results[0].exit_code, 0)
        self.assertEqual(self.results[0].lines(), ["Not enough memory available to allocate I/O buffers!"])
        self.assertEqual(os.listdir(os.path.join(self.work.name, "M1")), [])

    def test_no_room_for_the_decoder_tables(self):
        self.assertEqual(self.results[1].exit_code, 0)
        self.assertEqual(self.results[1].lines(), [
            "Not enough memory available to unshrink!", "Skipping S.BIN ...",
            "Not enough memory available to unreduce!", "Skipping R.BIN ..."])
        sizes = {name: os.path.getsize(os.path.join(self.work.name, "M2", name))
                 for name in os.listdir(os.path.join(self.work.name, "M2"))}
        self.assertEqual(sizes, {"P.TXT": 5})  # the tables are asked for before a file is made


if __name__ == "__main__":
    unittest.main()
