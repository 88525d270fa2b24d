"""pakmake on real trees: a directory adds its whole tree in a stable order
under names relative to it; each name DOS cannot hold as it stands gets one
warning line, and --dos refuses such names with nothing written; symbolic
links and special files inside a tree are left out with a warning (a link
named on the command line is followed); the member-name rule holds for
every name; --help lists every option and method."""
import os
import stat
import subprocess
import tempfile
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
                self.assertEqual([line.split()[-1] for line in out.splitlines()], expected)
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
        code, out, err = self.pakmake(["T.PAK", "tree"])
        self.assertEqual(code, 0, err)
        self.assertEqual(err.splitlines(), ["pakmake: warning: " + line for line in warnings])
        self.assertEqual(len(self.members("T.PAK")), len(cases))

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


class Help(unittest.TestCase):
    def test_help_lists_every_option_and_method_one_line_each(self):
        code, out, err = run([PAKMAKE, "--help"], "/")
        self.assertEqual((code, err), (0, ""))
        lines = [line.strip() for line in out.splitlines()]
        for item in ("-m METHOD ", "--dos ", "-h, --help ", "-- ", "store ", "shrink ", "reduce1 ", "reduce2 ",
                     "reduce3 ", "reduce4 ", "best "):
            self.assertEqual(len([line for line in lines if line.startswith(item)]), 1, item)


if __name__ == "__main__":
    unittest.main()
