"""The native gorax as a Linux command: arguments as the shell gives them,
the target named by -d or by the old form's word after the archive (made
when it is missing), paths of any length below it, exit codes 0, 1 and 2,
one message line each on standard error with every name shown escaped, a
read error, a file-size limit."""
import os
import resource
import signal
import subprocess
import tempfile
import unittest

from tests.pak_members import archive, stored_member

GORAX = os.environ.get("GORAX", "gorax")


def run(arguments, cwd, limit_file_size=None):
    def limits():
        if limit_file_size is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
    result = subprocess.run([GORAX] + arguments, cwd=cwd, capture_output=True, timeout=60, preexec_fn=limits,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


def tree(folder):
    """Every file below `folder` with its bytes, every directory as None."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder)] = None
        for name in files:
            with open(os.path.join(root, name), "rb") as data:
                found[os.path.relpath(os.path.join(root, name), folder)] = data.read()
    return found


class NativeCommand(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="gorax-native-")
        self.dir = self.work.name
        self.write("A.PAK", archive(stored_member(b"ONE.TXT", b"one"), stored_member(b"TWO.TXT", b"two")))

    def tearDown(self):
        self.work.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def read(self, *parts):
        with open(os.path.join(self.dir, *parts), "rb") as data:
            return data.read()

    def test_the_target_by_d_or_by_the_old_form(self):
        # Each case in a folder of its own, with folders named "there",
        # "*.*" (a pattern's shape) and, where the members go elsewhere,
        # "ONE.TXT".
        both = {"ONE.TXT": b"one", "TWO.TXT": b"two"}
        cases = [
            # arguments, where the members land (None: the current directory), what lands there
            (["-d", "new/deeper", "A.PAK"], "new/deeper", both),
            (["A.PAK", "-d", "made"], "made", both),
            (["-dglued", "A.PAK", "ONE.TXT"], "glued", {"ONE.TXT": b"one"}),
            # The old form: the word after the archive, when it names a
            # directory or ends in "/" (made then, with its parents).
            (["A.PAK", "there"], "there", both),
            (["A.PAK", "later/on/"], "later/on", both),
            (["A.PAK", "there", "TWO.TXT"], "there", {"TWO.TXT": b"two"}),
            # A word with a wildcard is a pattern, whatever folder has its name.
            (["A.PAK", "*.*"], None, both),
            # With -d every word is a pattern, a folder's name too.
            (["-d", "d", "A.PAK", "ONE.TXT"], "d", {"ONE.TXT": b"one"}),
        ]
        for arguments, target, files in cases:
            with self.subTest(arguments), tempfile.TemporaryDirectory(dir=self.dir) as case:
                os.link(os.path.join(self.dir, "A.PAK"), os.path.join(case, "A.PAK"))
                for folder in ("there", "*.*") + (("ONE.TXT",) if target else ()):
                    os.mkdir(os.path.join(case, folder))
                code, out, err = run(arguments, cwd=case)
                self.assertEqual((code, out, err), (0, "", ""))
                landed = tree(os.path.join(case, target)) if target else tree(case)
                for name, data in files.items():
                    self.assertEqual(landed.get(name), data, name)
                if target:
                    self.assertEqual(set(landed), set(files))

    def test_a_long_target_with_blanks_is_taken_whole(self):
        target = os.path.join(self.dir, "with blank", *(["d" * 60] * 5), "end/")
        os.makedirs(target)
        self.assertGreater(len(target), 300)
        code, out, err = run([os.path.join(self.dir, "A.PAK"), target], cwd=self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        with open(os.path.join(target, "ONE.TXT"), "rb") as one:
            self.assertEqual(one.read(), b"one")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "ONE.TXT")))

    # The files are reached from the target's descriptor, a level at a time:
    # no path past the system's limit is ever handed to it, so a deep target
    # and a long member name below it are no trouble.
    def test_paths_past_the_systems_limit_below_the_target(self):
        target = self.dir
        while len(target) < 3900:
            target = os.path.join(target, "p" * 200)
        os.makedirs(target)
        names = [b"L" * 250, b"/".join([b"s" * 120] * 2) + b"/x"]
        self.write("LONG.PAK", archive(*(stored_member(name, name[-3:]) for name in names)))
        code, out, err = run(["-d", target, os.path.join(self.dir, "LONG.PAK")], cwd=self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        fd = os.open(target, os.O_RDONLY | os.O_DIRECTORY)
        try:
            self.assertEqual(sorted(os.listdir(fd)), ["L" * 250, "s" * 120])
        finally:
            os.close(fd)

    def test_exit_codes_and_messages(self):
        self.write("BAD.PAK", archive(stored_member(b"BAD.TXT", b"abc", crc=0)))
        self.write("SHORT.PAK", archive(stored_member(b"SHORT.TXT", b"abc", size=5)))
        self.write("EMPTY.PAK", archive(stored_member(b"EMPTY.TXT", b"", crc=0, size=5)))
        self.write("M8.PAK", archive(stored_member(b"M8", b"x", method=8)))
        self.write("OUT.PAK", archive(stored_member(b"../up", b"x"), stored_member(b"/abs", b"x")))
        self.write("CON.PAK", archive(stored_member(b"sub/aux.c", b"x")))
        self.write("GARBAGE.PAK", b"not an archive at all")
        self.write("\x1b[2J.PAK", archive(stored_member(b"X", b"x")))
        os.mkdir(os.path.join(self.dir, "out"))
        cases = [
            # arguments, exit code, standard error
            (["A.PAK", "out"], 0, ""),
            (["A.PAK", "out", "ONE.TXT"], 0, ""),
            (["BAD.PAK", "out"], 1, "gorax: BAD.TXT: its CRC-32 is 352441C2, not 00000000 as its header says; "
                                    "not written\n"),
            (["SHORT.PAK", "out"], 1, "gorax: SHORT.TXT: its size is 3, not 5 as its header says; not written\n"),
            (["EMPTY.PAK", "out"], 1, "gorax: EMPTY.TXT: its data is missing\n"),
            (["M8.PAK", "out"], 1, "gorax: M8: compression method 8 (deflated), which gorax cannot decode\n"),
            (["OUT.PAK", "out"], 1, "gorax: ../up: refusing to write outside the target directory\n"
                                    "gorax: /abs: refusing to write outside the target directory\n"),
            (["CON.PAK", "out"], 1, "gorax: sub/aux.c: refusing to write a file under the name of a DOS device\n"),
            (["A.PAK", "out", "NONE.*"], 1, "gorax: NONE.*: no member matches\n"),
            (["MISSING.PAK"], 1, "gorax: MISSING.PAK: No such file or directory\n"),
            (["out"], 1, "gorax: out: Is a directory\n"),
            (["GARBAGE.PAK"], 1, "gorax: GARBAGE.PAK: missing or invalid local file header; "
                                 "the rest of the archive is not read\n"),
            # The archive's name reaches the terminal escaped, as member names do.
            (["\x1b[2J.PAK", "out"], 0, ""),
            (["\x1b[2J.PAK", "out", "Y"], 1, "gorax: Y: no member matches\n"),
            (["\x1b[1m"], 1, "gorax: \\x1B[1m: No such file or directory\n"),
            # ".PAK", then ".pak", when nothing has the name as given.
            (["A", "out"], 0, ""),
        ]
        for arguments, exit_code, err in cases:
            with self.subTest(arguments):
                code, out, got = run(arguments, cwd=self.dir)
                self.assertEqual((code, out, got), (exit_code, "", err))
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "out"))), ["ONE.TXT", "TWO.TXT", "X"])

    # A read of the archive that fails: its message, exit code 1 (never the
    # error's number), and the member being written is not left half done.
    def test_a_read_error_is_reported_with_exit_code_1(self):
        data = os.urandom(300000)
        self.write("BIG.PAK", archive(stored_member(b"BIG.BIN", data)))
        # A directory read as a file fails on its first read.
        code, out, err = run(["-d", "out", "."], cwd=self.dir)
        self.assertEqual((code, out, err), (1, "", "gorax: .: Is a directory\n"))
        for device in ("/proc/self/mem",):
            code, out, err = run(["-d", "out", device], cwd=self.dir)
            self.assertEqual(code, 1)
            self.assertRegex(err, r"^gorax: /proc/self/mem: cannot be read: ")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "out")))

    def test_usage(self):
        code, out, err = run([], cwd=self.dir)
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err.splitlines()[0], "gorax: no archive given")
        self.assertIn("usage: gorax [-C] [-d DIRECTORY] [--] ARCHIVE", err)
        code, out, err = run(["--help"], cwd=self.dir)
        self.assertEqual((code, err), (0, ""))
        self.assertIn("usage: gorax [-C] [-d DIRECTORY] [--] ARCHIVE", out)

    # A file-size limit stops a write as a full disk does: the file is named,
    # the run ends, and the file that stood there stays as it was.
    def test_a_file_size_limit_stops_the_run_and_keeps_the_old_file(self):
        self.write("BIG.PAK", archive(stored_member(b"BIG.BIN", bytes(100000)), stored_member(b"NEXT", b"n")))
        os.mkdir(os.path.join(self.dir, "out"))
        self.write("out/BIG.BIN", b"the old one")
        code, out, err = run(["BIG.PAK", "out"], cwd=self.dir, limit_file_size=50000)
        self.assertEqual((code, out, err), (1, "", "gorax: out/BIG.BIN: not written: File too large\n"))
        self.assertEqual(tree(os.path.join(self.dir, "out")), {"BIG.BIN": b"the old one"})


if __name__ == "__main__":
    unittest.main()
