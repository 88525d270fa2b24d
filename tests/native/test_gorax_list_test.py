"""gorax -l and -t: the listing's lines for every kind of header (each
method, dates at both ends of their range, names with control bytes), test mode on good and damaged members (exit codes, one line each,
nothing written anywhere), patterns, and "--" before an archive whose name
looks like an option."""
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

from tests.pak_members import (CENTRAL_HEADER, DOS_DATE_1990_06_15, DOS_TIME_12_34_56, HEADER_LAYOUT, LOCAL_HEADER,
                               archive, local_headers, member_text, shrunk_codes, stored_member)

GORAX = os.environ.get("GORAX", "gorax")
PAKMAKE = os.environ.get("PAKMAKE", "pakmake")

HEADING = "      Size     Packed  Method    Date       Time      CRC-32    Name"
METHOD_WORDS = {"store": "stored", "shrink": "shrunk", "reduce1": "reduced1", "reduce2": "reduced2",
                "reduce3": "reduced3", "reduce4": "reduced4"}


def run(command, cwd):
    # A session of its own: no terminal to wait on for a key, should a
    # decoder ask for one.
    result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=120, start_new_session=True,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def gorax(arguments, cwd):
    return run([GORAX] + arguments, cwd)


def member_with(name, data, flags=0, method=0, crc=None, size=None, descriptor=None):
    """A member whose header holds `flags`; with `descriptor` (signature
    bytes, CRC, size) a data descriptor follows the data."""
    crc = zlib.crc32(data) if crc is None else crc
    size = len(data) if size is None else size
    header = struct.pack(HEADER_LAYOUT, LOCAL_HEADER, 10, flags, method, DOS_TIME_12_34_56, DOS_DATE_1990_06_15,
                         crc, len(data), size, len(name), 0)
    tail = b""
    if descriptor is not None:
        signature, descriptor_crc, descriptor_size = descriptor
        tail = signature + struct.pack("<III", descriptor_crc, len(data), descriptor_size)
    return header + name + data + tail


def snapshot(folder):
    """Every entry below `folder` with its bytes and modification time."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            data = None
            if os.path.isfile(path):
                with open(path, "rb") as content:
                    data = content.read()
            entries[os.path.relpath(path, folder)] = (data, info.st_mtime_ns)
    return entries


class Scratch(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="gorax-list-")
        self.dir = self.work.name

    def tearDown(self):
        self.work.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def pakmake(self, arguments, cwd=None):
        code, out, err = run([PAKMAKE] + arguments, cwd or self.dir)
        self.assertEqual(code, 0, err)


class Listing(Scratch):
    def test_one_line_for_each_kind_of_header_and_a_total(self):
        last_date = 127 << 9 | 12 << 5 | 31
        last_time = 23 << 11 | 59 << 5 | 29
        cases = [
            # member, its line
            (stored_member(b"A.TXT", b"abc"),
             "         3          3  stored    1990-06-15 12:34:56  352441C2  A.TXT"),
            (stored_member(b"S", b"12345", crc=0x1234ABCD, size=20000, method=1),
             "     20000          5  shrunk    1990-06-15 12:34:56  1234ABCD  S"),
            (stored_member(b"R1", b"1", crc=1, size=2, method=2),
             "         2          1  reduced1  1990-06-15 12:34:56  00000001  R1"),
            (stored_member(b"R4", b"1", crc=1, size=2, method=5),
             "         2          1  reduced4  1990-06-15 12:34:56  00000001  R4"),
            (stored_member(b"I", b"", crc=0, size=0, method=6),
             "         0          0  imploded  1990-06-15 12:34:56  00000000  I"),
            (stored_member(b"D", b"", crc=0, size=4294967295, method=8),
             "4294967295          0  deflated  1990-06-15 12:34:56  00000000  D"),
            (stored_member(b"M", b"", crc=0, size=0, method=77),
             "         0          0  method 77 1990-06-15 12:34:56  00000000  M"),
            # The fields as they stand, a month 0 and day 0 too.
            (stored_member(b"EARLY", b"", date=0, time=0),
             "         0          0  stored    1980-00-00 00:00:00  00000000  EARLY"),
            (stored_member(b"LATE", b"", date=last_date, time=last_time),
             "         0          0  stored    2107-12-31 23:59:58  00000000  LATE"),
            # Names reach the terminal with every byte that is no printable
            # text as \xNN: controls, escape sequences, C1 controls, bytes
            # that are no UTF-8, marks that turn the text around.
            (stored_member(b"\x1b[2J\x07bell\r\nFAKE", b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  \\x1B[2J\\x07bell\\x0D\\x0AFAKE"),
            (stored_member(b"\x9b1m\xc2\x9b1m", b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  \\x9B1m\\xC2\\x9B1m"),
            (stored_member(b"CAF\x90.TXT", b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  CAF\\x90.TXT"),
            (stored_member("\u202etxt.exe".encode(), b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  \\xE2\\x80\\xAEtxt.exe"),
            (stored_member("Grüße/日本.txt".encode(), b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  Grüße/日本.txt"),
            (stored_member(b"SUB\\A B\x7f", b""),
             "         0          0  stored    1990-06-15 12:34:56  00000000  SUB\\A B\\x7F"),
        ]
        self.write("KINDS.PAK", archive(*(member for member, _ in cases)))
        code, out, err = gorax(["-l", "KINDS.PAK"], self.dir)
        self.assertEqual((code, err), (0, ""))
        total = "4294987302         10" + " " * 43 + "15 members"
        self.assertEqual(out.splitlines(), [HEADING] + [line for _, line in cases] + [total])

    def test_a_data_descriptor_gives_what_the_header_leaves_0(self):
        data = b"streamed"
        self.write("STREAM.PAK", archive(
            member_with(b"WITHSIG", data, flags=8, crc=0, size=0, descriptor=(b"PK\x07\x08", zlib.crc32(data), 8)),
            member_with(b"NOSIG", data, flags=8, crc=0, size=0, descriptor=(b"", zlib.crc32(data), 8)),
            stored_member(b"AFTER", b"x")))
        code, out, err = gorax(["-l", "STREAM.PAK"], self.dir)
        self.assertEqual((code, err), (0, ""))
        crc = "%08X" % zlib.crc32(data)
        self.assertEqual([line.split()[0::5] for line in out.splitlines()[1:-1]],
                         [["8", crc], ["8", crc], ["1", "8CDC1683"]])
        for mode in ("-t", None):
            with self.subTest(mode):
                os.mkdir(os.path.join(self.dir, "out"))
                code, out, err = gorax([mode, "STREAM.PAK"] if mode else ["STREAM.PAK", "out"], self.dir)
                self.assertEqual((code, err), (0, ""))
                os.rename(os.path.join(self.dir, "out"), os.path.join(self.dir, "out-" + str(mode)))

    def test_patterns_select_and_every_word_is_a_pattern(self):
        self.write("A.PAK", archive(stored_member(b"ONE.TXT", b"1"), stored_member(b"TWO.DAT", b"2"),
                                    stored_member(b"SUB\\THREE.TXT", b"3"), stored_member(b"sub/deeper/four.txt", b"4")))
        os.mkdir(os.path.join(self.dir, "ONE.TXT"))  # a directory of that name changes nothing
        cases = [
            # patterns, exit code, names listed, standard error
            ([], 0, ["ONE.TXT", "TWO.DAT", "SUB\\THREE.TXT", "sub/deeper/four.txt"], ""),
            # Shell patterns over the whole name: "*" crosses "/" (and "\"
            # is a byte of the name like any other).
            (["*.TXT"], 0, ["ONE.TXT", "SUB\\THREE.TXT"], ""),
            (["*.txt"], 0, ["sub/deeper/four.txt"], ""),
            (["sub/deeper/*"], 0, ["sub/deeper/four.txt"], ""),
            (["sub/*"], 0, ["sub/deeper/four.txt"], ""),
            (["ONE.TXT", "TWO.DAT"], 0, ["ONE.TXT", "TWO.DAT"], ""),
            (["[OT]*"], 0, ["ONE.TXT", "TWO.DAT"], ""),
            (["[!OT]*"], 0, ["SUB\\THREE.TXT", "sub/deeper/four.txt"], ""),
            (["?U?\\\\*"], 0, ["SUB\\THREE.TXT"], ""),
            # With its case, each pattern that matched nothing named.
            (["ONE.TXT", "two.dat"], 1, ["ONE.TXT"], "gorax: two.dat: no member matches\n"),
            (["NONE.*", "*.TXT", "x"], 1, ["ONE.TXT", "SUB\\THREE.TXT"],
             "gorax: NONE.*: no member matches\ngorax: x: no member matches\n"),
            # A pattern that matches only members an earlier one took still matched.
            (["*.TXT", "ONE.*"], 0, ["ONE.TXT", "SUB\\THREE.TXT"], ""),
            # Without regard to case, as unzip -C.
            (["-C", "two.dat", "*.TXT"], 0, ["ONE.TXT", "TWO.DAT", "SUB\\THREE.TXT", "sub/deeper/four.txt"], ""),
            (["\x1b*"], 1, [], "gorax: \\x1B*: no member matches\n"),
        ]
        for patterns, exit_code, names, err in cases:
            for mode in ("-l", "-t"):
                with self.subTest(patterns=patterns, mode=mode):
                    code, out, got_err = gorax([mode, "A.PAK"] + patterns, self.dir)
                    self.assertEqual((code, got_err), (exit_code, err))
                    lines = out.splitlines()[1:-1] if mode == "-l" else out.splitlines()[:-1]
                    self.assertEqual([line.split()[-1] for line in lines], names)

    def test_an_archive_that_cannot_be_read_lists_nothing(self):
        self.write("BROKEN.PAK", stored_member(b"FIRST", b"1") + b"garbage, no header")
        first = HEADING + "\n         1          1  stored    1990-06-15 12:34:56  83DCEFB7  FIRST\n"
        whole = archive(stored_member(b"FIRST", b"1"), stored_member(b"SECOND", b"2" * 100))
        # Cut in the middle of the second member's data, and after it.
        self.write("HALF.PAK", whole[:len(whole) - 42 - 4 - 50])
        self.write("NOEND.PAK", whole[:len(whole) - 42 - 4])
        # Cut in the second member's name: what is missing would read as
        # filler bytes, never as a name.
        self.write("CUTNAME.PAK", whole[:len(stored_member(b"FIRST", b"1")) + 30 + 3])
        second = "       100        100  stored    1990-06-15 12:34:56  %08X  SECOND\n" % zlib.crc32(b"2" * 100)
        cases = [
            (["-l", "MISSING.PAK"], 1, "", "gorax: MISSING.PAK: No such file or directory\n"),
            (["-l", "BROKEN.PAK"], 1, first,
             "gorax: BROKEN.PAK: missing or invalid local file header; the rest of the archive is not read\n"),
            (["-l", "HALF.PAK"], 1, first + second + "       101        101" + " " * 43 + "2 members\n",
             "gorax: HALF.PAK: the archive ends in the middle of member SECOND\n"),
            (["-l", "NOEND.PAK"], 1, first + second + "       101        101" + " " * 43 + "2 members\n",
             "gorax: NOEND.PAK: the archive ends before its central directory\n"),
            (["-t", "HALF.PAK"], 1, "OK   FIRST\nBAD  SECOND: its CRC-32 is %08X, not %08X as its header says; "
                                    "its size is 50, not 100 as its header says\n2 members tested, 1 bad\n"
                                    % (zlib.crc32(b"2" * 50), zlib.crc32(b"2" * 100)),
             "gorax: HALF.PAK: the archive ends in the middle of member SECOND\n"),
            (["-t", "NOEND.PAK"], 1, "OK   FIRST\nOK   SECOND\n2 members tested, all good\n",
             "gorax: NOEND.PAK: the archive ends before its central directory\n"),
            (["-l", "CUTNAME.PAK"], 1, first, "gorax: CUTNAME.PAK: the archive ends in the middle of a member's header\n"),
            (["-t", "CUTNAME.PAK"], 1, "OK   FIRST\n1 member tested, all good; the rest of the archive is not tested\n",
             "gorax: CUTNAME.PAK: the archive ends in the middle of a member's header\n"),
            (["-d", "out", "CUTNAME.PAK"], 1, "", "gorax: CUTNAME.PAK: the archive ends in the middle of a member's header\n"),
        ]
        for arguments, exit_code, out, err in cases:
            with self.subTest(arguments):
                self.assertEqual(gorax(arguments, self.dir), (exit_code, out, err))


class Testing(Scratch):
    def test_every_method_pakmake_writes_tests_good(self):
        source = os.path.join(self.dir, "in")
        os.mkdir(source)
        files = {"TEXT.TXT": member_text(70000), "TABLE.BIN": bytes((i * i) % 251 for i in range(30000)),
                 "EMPTY": b"", "ONE": b"1"}
        for name, data in files.items():
            with open(os.path.join(source, name), "wb") as out:
                out.write(data)
        for method, word in METHOD_WORDS.items():
            with self.subTest(method):
                self.pakmake(["-m", method, "../M.PAK"] + list(files), cwd=source)
                code, out, err = gorax(["-l", "M.PAK"], self.dir)
                self.assertEqual((code, err), (0, ""))
                methods = [line.split()[2] for line in out.splitlines()[1:-1]]
                # An empty member is stored under a reduce method.
                self.assertEqual(methods, ["stored" if not data and method.startswith("reduce") else word
                                           for data in files.values()])
                code, out, err = gorax(["-t", "M.PAK"], self.dir)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(out.splitlines(), ["OK   " + name for name in files] + ["4 members tested, all good"])

    def test_damaged_members_are_named_and_nothing_is_written(self):
        source = os.path.join(self.dir, "in")
        os.mkdir(source)
        with open(os.path.join(source, "T.TXT"), "wb") as out:
            out.write(member_text(20000))
        broken = {}
        for method in ("shrink", "reduce3"):
            self.pakmake(["-m", method, "../%s.PAK" % method, "T.TXT"], cwd=source)
            with open(os.path.join(self.dir, "%s.PAK" % method), "rb") as made:
                data = bytearray(made.read())
            header = local_headers(bytes(data))[0]
            data[30 + len(header.name) + header.compressed_size // 2] ^= 0x5A  # inside the member's data
            broken[method] = bytes(data[:30 + len(header.name) + header.compressed_size])
        encrypted = member_with(b"SECRET", b"scrambled", flags=1)
        long_text = member_text(300000)
        members = [
            # member, its line
            (stored_member(b"GOOD.TXT", b"good"), "OK   GOOD.TXT"),
            (stored_member(b"BADCRC.TXT", b"abc", crc=0),
             "BAD  BADCRC.TXT: its CRC-32 is 352441C2, not 00000000 as its header says"),
            (stored_member(b"SHORT.TXT", b"abc", size=5), "BAD  SHORT.TXT: its size is 3, not 5 as its header says"),
            (stored_member(b"NODATA.TXT", b"", crc=0, size=5), "BAD  NODATA.TXT: its data is missing"),
            (stored_member(b"M8", b"packed", method=8),
             "BAD  M8: compression method 8 (deflated), which gorax cannot decode"),
            (encrypted, "BAD  SECRET: encrypted, which gorax cannot decode"),
            (broken["shrink"], "BAD  T.TXT: its CRC-32 is "),
            (broken["reduce3"], "BAD  T.TXT: its CRC-32 is "),
            # A control code the method does not have: said, and passed over.
            (stored_member(b"CTRL.TXT", shrunk_codes([(65, 9), (256, 9), (3, 9), (66, 9)]), method=1, crc=0, size=2),
             "BAD  CTRL.TXT: its data breaks the rules of its method; its CRC-32 is "),
            # Long stored members are read from the archive in long runs,
            # not through the input buffer: a bad CRC is found there too, and
            # nothing written.
            (stored_member(b"LONG.TXT", long_text), "OK   LONG.TXT"),
            (stored_member(b"LONGBAD.TXT", long_text, crc=zlib.crc32(long_text) ^ 1),
             "BAD  LONGBAD.TXT: its CRC-32 is %08X, not %08X as its header says"
             % (zlib.crc32(long_text), zlib.crc32(long_text) ^ 1)),
            (stored_member(b"\x1b[31mLAST", b"last"), "OK   \\x1B[31mLAST"),
        ]
        self.write("DAMAGED.PAK", archive(*(member for member, _ in members)))
        # Files of the members' names stand where extraction would write
        # them: testing leaves them, and everything else, as it was.
        for name in ("GOOD.TXT", "BADCRC.TXT", "T.TXT", "M8", "LONG.TXT", "LONGBAD.TXT"):
            self.write(name, b"keep")
        before = snapshot(self.dir)
        code, out, err = gorax(["-t", "DAMAGED.PAK"], self.dir)
        self.assertEqual(snapshot(self.dir), before)
        self.assertEqual(code, 1)
        lines = out.splitlines()
        self.assertEqual(len(lines), len(members) + 1, out)
        for line, (_, expected) in zip(lines, members):
            self.assertTrue(line.startswith(expected), (line, expected))
        self.assertEqual(lines[-1], "12 members tested, 9 bad")
        # What the decoders say about damage goes to standard error, as in
        # extraction; the lines on standard output stay one per member.
        self.assertNotIn("OK", err)

    def test_a_member_whose_data_ends_the_run_is_named(self):
        # The code width rises past 13 bits: the decoder ends the run, as it
        # does in extraction; the test says where, and what it tested.
        codes = [(65, 9)]
        for width in (9, 10, 11, 12, 13):
            codes += [(256, width), (1, width)]
        self.write("ENDS.PAK", archive(stored_member(b"FIRST", b"1"),
                                       stored_member(b"BROKEN.TXT", shrunk_codes(codes), method=1, crc=0, size=100),
                                       stored_member(b"NEVER", b"n")))
        self.assertEqual(gorax(["-t", "ENDS.PAK"], self.dir),
                         (1, "OK   FIRST\nBAD  BROKEN.TXT: its data is damaged past decoding\n"
                             "2 members tested, 1 bad; the rest of the archive is not tested\n",
                          "gorax: BROKEN.TXT: invalid code encountered; the rest of the archive is not read\n"))

    def test_a_good_archive_tests_clean(self):
        self.write("A.PAK", archive(stored_member(b"ONE.TXT", b"one"), stored_member(b"TWO.TXT", b"two")))
        self.assertEqual(gorax(["-t", "A.PAK"], self.dir),
                         (0, "OK   ONE.TXT\nOK   TWO.TXT\n2 members tested, all good\n", ""))
        self.assertEqual(gorax(["-t", "A.PAK", "TWO.*"], self.dir), (0, "OK   TWO.TXT\n1 member tested, all good\n", ""))


class Options(Scratch):
    def test_double_dash_ends_the_options(self):
        self.write("-l.PAK", archive(stored_member(b"DASH.TXT", b"dash")))
        os.mkdir(os.path.join(self.dir, "out"))
        code, out, err = gorax(["--", "-l.PAK", "out"], self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        with open(os.path.join(self.dir, "out", "DASH.TXT"), "rb") as extracted:
            self.assertEqual(extracted.read(), b"dash")
        code, out, err = gorax(["-l", "--", "-l.PAK"], self.dir)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.splitlines()[1].split()[-1], "DASH.TXT")
        # ".PAK" is added to a word without a dot, as ever.
        self.assertEqual(gorax(["-t", "--", "-l"], self.dir), (0, "OK   DASH.TXT\n1 member tested, all good\n", ""))

    def test_command_lines_it_cannot_use(self):
        self.write("A.PAK", archive(stored_member(b"A", b"a")))
        cases = [
            # arguments, first line of standard error
            (["-l"], "gorax: no archive given"),
            (["-t", "--"], "gorax: no archive given"),
            (["-l.PAK"], "gorax: unknown option -l.PAK"),
            (["-x", "A.PAK"], "gorax: unknown option -x"),
            (["A.PAK", "-x\x1b[2J"], "gorax: unknown option -x\\x1B[2J"),
            (["-l", "-t", "A.PAK"], "gorax: -l and -t do not go together"),
            (["-d", "out", "-d", "more", "A.PAK"], "gorax: -d is given twice"),
            (["A.PAK", "-d"], "gorax: -d wants a directory"),
            (["-l", "-d", "out", "A.PAK"], "gorax: -d goes with extraction only"),
        ]
        for arguments, first_line in cases:
            with self.subTest(arguments):
                code, out, err = gorax(arguments, self.dir)
                self.assertEqual((code, out, err.splitlines()[0]), (2, "", first_line))

    def test_help_tells_of_each_option(self):
        code, out, err = gorax(["--help"], self.dir)
        self.assertEqual((code, err), (0, ""))
        for option in ("-d DIRECTORY", "-C", "-l", "-t", "--", "-h, --help"):
            self.assertTrue(any(line.lstrip().startswith(option + " ") for line in out.splitlines()), option)


if __name__ == "__main__":
    unittest.main()
