"""pakmake on real trees: a directory adds its whole tree in a stable order
under names relative to it; names DOS cannot hold as they stand are summed
up in one warning line (names that become one on DOS listed one by one),
and --dos refuses such names with nothing written; symbolic links and
special files inside a tree are left out with a warning (a link named on the
command line is followed), also when the tree changes under the walk; the
member-name rule holds for every name; --help lists every option and
method."""
import ctypes
import os
import random
import shutil
import stat
import struct
import subprocess
import tempfile
import threading
import unittest

from tests.pak_members import local_headers

GORAX = os.environ.get("GORAX", "gorax")
PAKMAKE = os.environ.get("PAKMAKE", "pakmake")


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


class Tree(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="pakmake-tree-")
        self.dir = self.work.name

    def tearDown(self):
        self.work.cleanup()

    def make(self, files, under="tree"):
        """Files (relative path: bytes) below `under`, written in the order given."""
        for name, data in files.items():
            path = os.path.join(self.dir, under, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
        return os.path.join(self.dir, under)

    def pakmake(self, arguments):
        return run([PAKMAKE] + arguments, self.dir)

    def members(self, archive):
        with open(os.path.join(self.dir, archive), "rb") as made:
            return [header.name.decode("utf-8") for header in local_headers(made.read())]

    def entries(self):
        return sorted(os.listdir(self.dir))


class TreeOrderAndNames(Tree):
    def test_a_tree_in_a_stable_order_under_names_relative_to_it(self):
        # Written in an order of their own; the archive takes each
        # directory's entries sorted by their bytes.
        files = {"sub/z": b"z", "b.txt": b"b", "A.TXT": b"a" * 3000, "sub/deeper/x": b"x", "Z": b"",
                 "a/1": b"1", "-dash": b"d"}
        self.make(files)
        expected = ["-dash", "A.TXT", "Z", "a/1", "b.txt", "sub/deeper/x", "sub/z"]
        for given in ("tree", "tree/", os.path.join(self.dir, "tree"), "./tree//"):
            with self.subTest(given):
                code, out, err = self.pakmake(["-m", "shrink", "T.PAK", given])
                self.assertEqual(code, 0, err)
                self.assertEqual(self.members("T.PAK"), expected)
                self.assertEqual([line.split()[-1] for line in out.splitlines() if line.startswith("  ")], expected)
        # A file beside a tree keeps the name it was given; the tree's names
        # stay relative to the tree.
        code, out, err = self.pakmake(["X.PAK", "tree/sub/z", "tree/sub"])
        self.assertEqual(code, 0, err)
        self.assertEqual(self.members("X.PAK"), ["tree/sub/z", "deeper/x", "z"])

        # What comes out is what went in: tested, then extracted (the
        # extractor makes the directories).
        self.assertEqual(run([GORAX, "-t", "T.PAK"], self.dir)[0], 0)
        out_dir = os.path.join(self.dir, "out")
        self.assertEqual(run([GORAX, "-d", "out", "T.PAK"], self.dir), (0, "", ""))
        for name, data in files.items():
            with open(os.path.join(out_dir, name), "rb") as extracted:
                self.assertEqual(extracted.read(), data, name)

    def test_names_dos_cannot_hold_get_one_warning_each(self):
        cases = [
            # name in the tree, what the warning says after the name (None: no warning)
            ("OK.TXT", None),
            ("lower.txt", None),  # DOS keeps it, in upper case
            ("LONGNAME9.TXT", '"LONGNAME9.TXT" is longer than 8.3'),
            ("EXT.TEXT", '"EXT.TEXT" is longer than 8.3'),
            ("A.B.C", '"A.B.C" has more than one dot'),
            (".HIDDEN", '".HIDDEN" has nothing before its dot'),
            ("TRAIL.", '"TRAIL." ends in a dot'),
            ("SP ACE", '"SP ACE" holds what DOS refuses in a name: a blank'),
            ("Q?*.TXT", '"Q?*.TXT" holds what DOS refuses in a name: "?", "*"'),
            ("T\tB\x1b", '"T\\x09B\\x1B" holds what DOS refuses in a name: "\\x09", "\\x1B"'),
            ("A+B,C=D;E[F]G.H|", '"A+B,C=D;E[F]G.H|" holds what DOS refuses in a name: "+", ",", "=", ";", "[", "]",'
                                 ' "|"; "A+B,C=D;E[F]G.H|" is longer than 8.3'),
            ("LONG DIRNAME/IN.TXT", '"LONG DIRNAME" holds what DOS refuses in a name: a blank;'
                                    ' "LONG DIRNAME" is longer than 8.3'),
            ("README.txt", None),
            ("readme.TXT", 'one name with "README.txt" once DOS folds it to upper case'),
            ("SUB/x", None),
            ("sub", 'the directory of "SUB/x" on DOS'),
            ("CASE", None),
            ("case/y", 'its directory "case" is the file "CASE" on DOS'),
        ]
        self.make({name: b"." for name, _ in cases})
        order = sorted(cases, key=lambda case: case[0].encode())
        # Sorted, "readme.TXT" comes after "README.txt", "sub" after "SUB/x", "case/y" after "CASE".
        warnings = [f"{self.shown(name)}: DOS cannot hold this name as it stands: {why}" for name, why in order if why]
        # Names that become one file on DOS are warned of one by one; the
        # others are summed up in one line: their count and the first three.
        clashes = ["case/y", "readme.TXT", "sub"]
        summed = [name for name, why in order if why and name not in clashes]
        code, out, err = self.pakmake(["T.PAK", "tree"])
        self.assertEqual(code, 0, err)
        self.assertEqual(err.splitlines(), [
            f'pakmake: warning: {self.shown(name)}: DOS cannot hold this name as it stands: {dict(cases)[name]}'
            for name in clashes] + [
            f"pakmake: warning: DOS cannot hold {len(summed)} names as they stand (--dos lists them): "
            + ", ".join(self.shown(name) for name in summed[:3]) + ", ..."])
        self.assertEqual(len(self.members("T.PAK")), len(cases))
        # -q: errors only.
        self.assertEqual(self.pakmake(["-q", "T.PAK", "tree"]), (0, "", ""))

        # --dos refuses them: exit 2, and nothing is written: neither a new
        # archive, nor over an old one, nor a temporary file.
        with open(os.path.join(self.dir, "OLD.PAK"), "wb") as old:
            old.write(b"old")
        before = self.entries()
        for archive in ("NEW.PAK", "OLD.PAK"):
            with self.subTest(archive):
                code, out, err = self.pakmake(["--dos", archive, "tree"])
                self.assertEqual((code, out), (2, ""))
                self.assertEqual(err.splitlines(), ["pakmake: " + line for line in warnings]
                                 + [f"pakmake: --dos: {len(warnings)} names DOS cannot hold; nothing written"])
                self.assertEqual(self.entries(), before)
        with open(os.path.join(self.dir, "OLD.PAK"), "rb") as old:
            self.assertEqual(old.read(), b"old")
        # Names given on the command line are judged the same way.
        code, out, err = self.pakmake(["--dos", "-m", "store", "NEW.PAK", "tree/LONGNAME9.TXT", "tree/OK.TXT"])
        self.assertEqual((code, err.splitlines()[0]), (2, 'pakmake: tree/LONGNAME9.TXT: DOS cannot hold this name as'
                                                           ' it stands: "LONGNAME9.TXT" is longer than 8.3'))
        code, out, err = self.pakmake(["--dos", "NEW.PAK", "tree/SUB"])
        self.assertEqual((code, err), (0, ""))
        # A single name of that kind keeps its line with the reasons.
        code, out, err = self.pakmake(["-m", "store", "NEW.PAK", "tree/LONGNAME9.TXT", "tree/OK.TXT"])
        self.assertEqual((code, err), (0, 'pakmake: warning: tree/LONGNAME9.TXT: DOS cannot hold this name as it'
                                           ' stands: "LONGNAME9.TXT" is longer than 8.3\n'))

    @staticmethod
    def shown(name):
        return "".join(c if " " <= c < "\x7f" else "\\x%02X" % ord(c) for c in name)

    def test_what_the_extractor_refuses_is_refused_in_a_tree_too(self):
        cases = [
            # file in the tree, the message
            ("sub/con.txt", "sub/con.txt: names a DOS device"),
            (". ./X", ". ./X: \"..\" is not allowed in names"),
            ("/".join(["d" * 100] * 3), "d" * 100 + "/" + "d" * 100 + "/" + "d" * 100 + ": name longer than 255 bytes"),
        ]
        for n, (name, message) in enumerate(cases):
            with self.subTest(name):
                tree = self.make({"GOOD": b"g", name: b"x"}, under=f"tree{n}")
                code, out, err = self.pakmake(["T.PAK", tree])
                self.assertEqual((code, out), (1, ""))
                self.assertIn("pakmake: " + message, err)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "T.PAK")))

    def test_the_archive_in_its_own_tree_is_left_out(self):
        self.make({"A": b"a"})
        for _ in range(2):
            code, out, err = self.pakmake(["tree/SELF.PAK", "tree"])
            self.assertEqual((code, err), (0, ""))
            self.assertEqual(self.members("tree/SELF.PAK"), ["A"])

    def test_a_tree_holding_no_file(self):
        os.makedirs(os.path.join(self.dir, "tree", "empty"))
        code, out, err = self.pakmake(["T.PAK", "tree"])
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err.splitlines(), [
            "pakmake: warning: tree/empty: left out: an empty directory (an archive holds files only)",
            "pakmake: nothing to archive: the directories given hold no files"])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "T.PAK")))

    @unittest.skipIf(os.geteuid() == 0, "root reads every directory")
    def test_a_directory_that_cannot_be_read_stops_it(self):
        tree = self.make({"A": b"a", "locked/B": b"b"})
        os.chmod(os.path.join(tree, "locked"), 0)
        try:
            code, out, err = self.pakmake(["T.PAK", "tree"])
        finally:
            os.chmod(os.path.join(tree, "locked"), stat.S_IRWXU)
        self.assertEqual((code, out, err), (1, "", "pakmake: tree/locked: Permission denied\n"))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "T.PAK")))


class LinksInATree(Tree):
    def test_links_and_special_files_are_left_out_with_a_warning(self):
        self.make({"secret": b"private"}, under="elsewhere")
        tree = self.make({"A": b"a", "sub/B": b"b"})
        os.symlink(os.path.join(self.dir, "elsewhere", "secret"), os.path.join(tree, "to_secret"))
        os.symlink("..", os.path.join(tree, "sub", "up"))  # would go round for ever
        os.symlink("nowhere", os.path.join(tree, "dangling"))
        os.symlink(os.path.join(self.dir, "elsewhere"), os.path.join(tree, "to_dir"))
        os.mkfifo(os.path.join(tree, "fifo"))  # reading it would wait for ever
        os.mkdir(os.path.join(tree, "empty"))
        code, out, err = self.pakmake(["T.PAK", "tree"])
        self.assertEqual(code, 0, err)
        link = "left out: a symbolic link (links inside a directory are not followed)"
        self.assertEqual(err.splitlines(), [
            f"pakmake: warning: tree/dangling: {link}",
            "pakmake: warning: tree/empty: left out: an empty directory (an archive holds files only)",
            "pakmake: warning: tree/fifo: left out: not a plain file (a pipe, a socket or a device)",
            f"pakmake: warning: tree/sub/up: {link}",
            f"pakmake: warning: tree/to_dir: {link}",
            f"pakmake: warning: tree/to_secret: {link}",
        ])
        self.assertEqual(self.members("T.PAK"), ["A", "sub/B"])
        with open(os.path.join(self.dir, "T.PAK"), "rb") as made:
            self.assertNotIn(b"private", made.read())

    def test_links_named_on_the_command_line_are_followed(self):
        self.make({"secret": b"private", "sub/C": b"c"}, under="elsewhere")
        os.symlink(os.path.join(self.dir, "elsewhere", "secret"), os.path.join(self.dir, "FLINK"))
        os.symlink("elsewhere", os.path.join(self.dir, "DLINK"))
        code, out, err = self.pakmake(["-m", "store", "T.PAK", "FLINK", "DLINK"])
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.members("T.PAK"), ["FLINK", "secret", "sub/C"])


def exchange(first, second):
    """Swaps two names in one step (renameat2 with RENAME_EXCHANGE), so that
    both are always there: the walk meets one or the other, never neither."""
    at_fdcwd, rename_exchange = -100, 2
    if LIBC.renameat2(at_fdcwd, os.fsencode(first), at_fdcwd, os.fsencode(second), rename_exchange) != 0:
        raise OSError(ctypes.get_errno(), "renameat2")


LIBC = ctypes.CDLL(None, use_errno=True)


class ATreeThatChangesUnderTheWalk(Tree):
    @unittest.skipUnless(hasattr(LIBC, "renameat2"), "the C library has no renameat2")
    def test_a_directory_swapped_for_a_link_to_outside_never_brings_it_in(self):
        # While pakmake walks the tree, another thread swaps a directory of
        # it for a link to a directory outside, back and forth, as fast as
        # it can. The directory outside holds files of the same names, so
        # that a walk that went through the link at any step would find
        # them. Whatever a run makes of the tree (the directory, the link
        # left out, an entry that changed under it), nothing from outside may
        # land in an archive.
        names = [f"F{n:02}.TXT" for n in range(40)]
        self.make({name: b"outside the tree" for name in names}, under="outside")
        tree = self.make({"TOP.TXT": b"inside", **{f"sub/{name}": b"inside" for name in names}})
        os.symlink(os.path.join(self.dir, "outside"), os.path.join(tree, "link"))
        try:
            exchange(os.path.join(tree, "sub"), os.path.join(tree, "link"))
            exchange(os.path.join(tree, "sub"), os.path.join(tree, "link"))
        except OSError as error:
            self.skipTest(f"no RENAME_EXCHANGE here: {error}")
        swapping = threading.Event()
        swapping.set()

        def swap():
            while swapping.is_set():
                exchange(os.path.join(tree, "sub"), os.path.join(tree, "link"))

        swapper = threading.Thread(target=swap)
        swapper.start()
        written = 0
        outcomes = []
        try:
            for attempt in range(200):
                archive = os.path.join(self.dir, "T.PAK")
                code, out, err = self.pakmake(["-m", "store", archive, "tree"])
                if code != 0:
                    # An entry that changed under the walk stops the run: no archive.
                    self.assertEqual(code, 1, err)
                    self.assertFalse(os.path.exists(archive))
                    outcomes.append(err)
                    continue
                written += 1
                with open(archive, "rb") as made:
                    leaked = b"outside the tree" in made.read()
                os.unlink(archive)
                self.assertFalse(leaked, f"run {attempt} took in a file from outside the tree: {err}")
        finally:
            swapping.clear()
            swapper.join()
        self.assertGreater(written, 0, outcomes[:3])


class Manners(Tree):
    def test_quiet_prints_errors_only(self):
        tree = self.make({"A.TXT": b"a", "LONGNAME9.TXT": b"l", "sub/LONGNAME8.TXT": b"l"})
        os.symlink("A.TXT", os.path.join(tree, "link"))
        with open(os.path.join(self.dir, "T.PAK"), "wb") as old:
            old.write(b"old")
        self.assertEqual(self.pakmake(["-q", "T.PAK", "tree", "/" + os.path.join(tree, "A.TXT")[1:]]), (0, "", ""))
        self.assertEqual(len(self.members("T.PAK")), 4)
        code, out, err = self.pakmake(["-q", "T.PAK", "tree", "missing"])
        self.assertEqual((code, out, err), (1, "", "pakmake: missing: No such file or directory\n"))

    def test_named_files_lose_a_leading_slash_with_one_warning_and_every_dot_slash(self):
        self.make({"a.txt": b"a", "b.txt": b"b"})
        absolute = [os.path.join(self.dir, "tree", name) for name in ("a.txt", "b.txt")]
        code, out, err = self.pakmake(["-m", "store", "T.PAK", "./tree/a.txt", ".//tree/./b.txt", "//" + absolute[0]]
                                      + absolute[1:])
        self.assertEqual(code, 0, err)
        # One warning for both (the temporary folder's name is no DOS name: another warning).
        self.assertEqual([line for line in err.splitlines() if "leading" in line],
                         ['pakmake: warning: removing leading "/" from member names'])
        self.assertEqual(self.members("T.PAK"), ["tree/a.txt", "tree/b.txt"] + [path[1:] for path in absolute])
        self.assertEqual(self.pakmake(["-m", "store", "U.PAK", "./tree/a.txt"]), (0, "  stored            1 ->          1  tree/a.txt\n", ""))

    def test_replacing_an_archive_is_said_in_one_line(self):
        self.make({"a.txt": b"a"})
        code, out, err = self.pakmake(["-m", "store", "T.PAK", "tree"])
        self.assertEqual((code, out.splitlines()[0], err), (0, "  stored            1 ->          1  a.txt", ""))
        code, out, err = self.pakmake(["-m", "store", "T.PAK", "tree"])
        self.assertEqual((code, out.splitlines(), err), (0, ["replacing T.PAK", "  stored            1 ->          1  a.txt"], ""))

    def test_a_file_over_4_gib_is_refused_from_its_size_before_anything_is_read(self):
        # Sparse: 4 GiB of nothing on disk. The fifo named first would hang
        # the run if any file were opened before the sizes are judged.
        os.mkfifo(os.path.join(self.dir, "fifo"))
        for name, size in (("big", 1 << 32), ("tree/sub/big", (1 << 32) + 5)):
            with self.subTest(name):
                os.makedirs(os.path.dirname(os.path.join(self.dir, name)) or self.dir, exist_ok=True)
                with open(os.path.join(self.dir, name), "wb") as big:
                    big.truncate(size)
                code, out, err = self.pakmake(["T.PAK", "fifo", name.split("/")[0]])
                self.assertEqual((code, out, err), (1, "", f"pakmake: {name}: too large for an archive member"
                                                           " (at most 4 GiB - 1)\n"))
                self.assertEqual(self.entries(), ["big", "fifo", "tree"] if name != "big" else ["big", "fifo"])


class UnixModes(Tree):
    MODES = {"run.sh": 0o755, "notes.txt": 0o644, "locked.txt": 0o444, "private": 0o600}

    def central_headers(self, archive):
        """What lies before the central directory, and (made by, external
        attributes, name) of each central header."""
        with open(os.path.join(self.dir, archive), "rb") as made:
            data = made.read()
        _, _, _, _, count, _, start, _ = struct.unpack("<IHHHHIIH", data[-22:])
        headers, at = [], start
        for _ in range(count):
            made_by, = struct.unpack("<H", data[at + 4:at + 6])
            name_length, extra, comment = struct.unpack("<HHH", data[at + 28:at + 34])
            external, = struct.unpack("<I", data[at + 38:at + 42])
            headers.append((made_by, external, data[at + 46:at + 46 + name_length].decode()))
            at += 46 + name_length + extra + comment
        return data[:start], headers

    def make_modes(self):
        tree = self.make({name: name.encode() * 50 for name in self.MODES})
        for name, mode in self.MODES.items():
            os.chmod(os.path.join(tree, name), mode)

    def test_each_member_records_its_mode_as_unix_archivers_do(self):
        self.make_modes()
        self.assertEqual(self.pakmake(["-q", "T.PAK", "tree"])[0], 0)
        members, headers = self.central_headers("T.PAK")
        # Made by Unix (3), version 1.0; the mode in the high half, the DOS
        # read-only bit when the owner cannot write.
        self.assertEqual(headers, [(0x030A, (stat.S_IFREG | self.MODES[name]) << 16
                                    | (0 if self.MODES[name] & stat.S_IWUSR else 1), name)
                                   for name in sorted(self.MODES)])
        # --dos records them as made on DOS, with the archive attribute, as
        # the old tools did. What DOS reads (the local headers and the data,
        # up to the central directory, where GORAX stops) is the same.
        self.assertEqual(self.pakmake(["-q", "--dos", "D.PAK", "tree"])[0], 0)
        dos_members, dos_headers = self.central_headers("D.PAK")
        self.assertEqual(dos_headers, [(10, 0x20, name) for name in sorted(self.MODES)])
        self.assertEqual(dos_members, members)

    @unittest.skipIf(shutil.which("unzip") is None, "unzip is not installed")
    def test_unzip_gives_the_modes_back(self):
        self.make_modes()
        self.assertEqual(self.pakmake(["-q", "T.PAK", "tree"])[0], 0)
        result = subprocess.run(["unzip", "-q", "T.PAK", "-d", "out"], cwd=self.dir, capture_output=True,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, mode in self.MODES.items():
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.dir, "out", name)).st_mode), mode, name)


def text(size, seed):
    rng = random.Random(seed)
    words = [bytes(rng.choice(b"etaoinshrdlu") for _ in range(rng.randint(1, 9))) for _ in range(700)]
    return b" ".join(rng.choice(words) for _ in range(size // 5))[:size]


class LevelsAndThreads(Tree):
    def make_inputs(self):
        rng = random.Random(23)
        return self.make({
            "big.txt": text(1_100_000, 1),  # large enough to spread over the threads
            "a.txt": text(40_000, 2),
            "noise.bin": rng.randbytes(20_000),
            "empty": b"",
            **{f"many/{n:03}.txt": text(rng.randint(1, 3000), n) for n in range(60)},
        })

    def archive(self, arguments):
        code, out, err = self.pakmake(["-q"] + arguments + ["T.PAK", "tree"])
        self.assertEqual((code, out, err), (0, "", ""), arguments)
        self.assertEqual(run([GORAX, "-t", "T.PAK"], self.dir)[0], 0, arguments)
        with open(os.path.join(self.dir, "T.PAK"), "rb") as made:
            return made.read()

    def test_the_same_archive_for_any_number_of_threads(self):
        self.make_inputs()
        for arguments in ([], ["-1"], ["-9"], ["-m", "best", "-3"]):
            with self.subTest(arguments):
                one = self.archive(arguments + ["--threads", "1"])
                for threads in ("2", "7"):
                    self.assertEqual(self.archive(arguments + ["--threads", threads]), one, threads)
                self.assertEqual(self.archive(arguments), one)  # every core

    def test_by_default_the_smaller_of_stored_and_shrunk_and_levels_trade_time_for_size(self):
        self.make_inputs()
        methods = {header.name.decode(): header.method for header in local_headers(self.archive([]))}
        self.assertEqual((methods["a.txt"], methods["noise.bin"], methods["empty"]), (1, 0, 0))
        self.assertEqual(set(methods.values()), {0, 1})
        sizes = [len(self.archive([f"-{level}"])) for level in range(1, 10)]
        self.assertEqual(sizes, sorted(sizes, reverse=True))
        self.assertLess(sizes[-1], sizes[0])
        self.assertEqual(len(self.archive(["-6"])), len(self.archive([])))
        # Reduced members only when asked for.
        reduced = {header.method for header in local_headers(self.archive(["-m", "reduce3", "-1"]))}
        self.assertEqual(reduced, {0, 4})  # the empty file stored


class BoundedMemory(Tree):
    def test_members_are_written_as_they_are_done_never_the_whole_archive_held(self):
        # Six sparse files of 48 MB, stored: 288 MB of archive. pakmake holds
        # a member's bytes while it works on it, and at most 64 MB of input
        # waits to be written, so its peak stays far below the archive.
        count, size = 6, 48 << 20
        os.makedirs(os.path.join(self.dir, "tree"))
        for n in range(count):
            with open(os.path.join(self.dir, "tree", f"Z{n}"), "wb") as sparse:
                sparse.truncate(size)
        child = subprocess.Popen([PAKMAKE, "-q", "-m", "store", "T.PAK", "tree"], cwd=self.dir,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        self.assertEqual((os.waitstatus_to_exitcode(status), child.stdout.read(), child.stderr.read()), (0, b"", b""))
        child.stdout.close()
        child.stderr.close()
        self.assertGreater(os.path.getsize(os.path.join(self.dir, "T.PAK")), count * size)
        peak = usage.ru_maxrss * 1024  # kilobytes on Linux
        self.assertLess(peak, 3 * size, f"peak {peak >> 20} MB for an archive of {count * size >> 20} MB")


class Help(unittest.TestCase):
    def test_help_lists_every_option_and_method_one_line_each(self):
        code, out, err = run([PAKMAKE, "--help"], "/")
        self.assertEqual((code, err), (0, ""))
        lines = [line.strip() for line in out.splitlines()]
        for item in ("-m METHOD ", "-1 ... -9 ", "-q ", "--dos ", "--threads N ", "-h, --help ", "-- ", "store ", "shrink ", "reduce1 ", "reduce2 ",
                     "reduce3 ", "reduce4 ", "best "):
            self.assertEqual(len([line for line in lines if line.startswith(item)]), 1, item)


if __name__ == "__main__":
    unittest.main()
