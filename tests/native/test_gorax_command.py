"""The native gorax as a Linux command: arguments as the shell gives them,
a target with a trailing "/", paths that do not fit, symbolic links in the
target and as the target, paths whose real form is past the system's limit,
exit codes, messages on standard error, a full disk."""
import os
import resource
import signal
import subprocess
import tempfile
import unittest

from tests.pak_members import archive, stored_member

GORAX = os.environ.get("GORAX", "gorax")


REFUSED = "Refusing to write outside the target directory: "


def refusal_lines(*names):
    return [line for name in names for line in (REFUSED + name, f"Skipping {name} ...")]


def deep_directory(base, length):
    """Makes directories below `base`, one level at a time, until the real
    path of the deepest is `length` characters long, which may be past what
    a path given to the system can be. Answers an open descriptor of it and
    a short path that reaches it through symbolic links named J, each
    holding at most about 3000 characters of the way."""
    parts, remaining = [], length - len(base)
    while remaining > 0:
        size = min(200, remaining - 1)
        if remaining - (size + 1) == 1:
            size -= 1  # no part of nothing at the end
        parts.append("d" * size)
        remaining -= size + 1
    short, hop = base, []
    fd = os.open(base, os.O_RDONLY | os.O_DIRECTORY)
    hop_fd = os.dup(fd)
    for n, part in enumerate(parts):
        os.mkdir(part, dir_fd=fd)
        inner = os.open(part, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
        hop.append(part)
        if len("/".join(hop)) > 3000 or n == len(parts) - 1:
            os.symlink("/".join(hop), "J", dir_fd=hop_fd)
            short += "/J"
            os.close(hop_fd)
            hop_fd, hop = os.dup(fd), []
    os.close(hop_fd)
    return fd, short


def run(arguments, cwd, limit_file_size=None):
    def limits():
        if limit_file_size is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
    result = subprocess.run([GORAX] + arguments, cwd=cwd, capture_output=True, timeout=60, preexec_fn=limits)
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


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

    def test_a_long_target_with_blanks_is_taken_whole(self):
        target = os.path.join(self.dir, "with blank", *(["d" * 60] * 5), "end/")
        os.makedirs(target)
        self.assertGreater(len(target), 300)
        code, out, err = run([os.path.join(self.dir, "A.PAK"), target], cwd=self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        with open(os.path.join(target, "ONE.TXT"), "rb") as one:
            self.assertEqual(one.read(), b"one")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "ONE.TXT")))

    def test_an_output_path_that_does_not_fit_is_refused(self):
        # About 3900 characters of directories, then a name of 250: past what
        # a path can be. Nothing is cut short, the next member follows.
        target = self.dir
        while len(target) < 3900:
            target = os.path.join(target, "p" * 200)
        os.makedirs(target)
        long_name = b"L" * 250
        self.write("LONG.PAK", archive(stored_member(long_name, b"long"), stored_member(b"OK.TXT", b"ok")))
        code, out, err = run([os.path.join(self.dir, "LONG.PAK"), target], cwd=self.dir)
        self.assertEqual(code, 1)
        self.assertEqual(err.splitlines(), ["Output path too long: " + "L" * 250, "Skipping " + "L" * 250 + " ..."])
        with open(os.path.join(target, "OK.TXT"), "rb") as ok:
            self.assertEqual(ok.read(), b"ok")

    # A name in the target that is another name of a file elsewhere (a
    # symbolic or a hard link) is replaced by a new file: the file elsewhere
    # keeps its contents.
    def test_an_existing_name_is_replaced_never_written_through(self):
        os.mkdir(os.path.join(self.dir, "out"))
        outside = self.write("precious", b"keep me")
        member = os.path.join(self.dir, "out", "ONE.TXT")
        for what, make_link in [("symbolic link", os.symlink), ("hard link", os.link)]:
            with self.subTest(what):
                make_link(outside, member)
                code, _, err = run(["A.PAK", "out"], cwd=self.dir)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(self.read("precious"), b"keep me")
                self.assertEqual(os.stat(outside).st_nlink, 1)
                self.assertFalse(os.path.islink(member))
                self.assertEqual(self.read("out", "ONE.TXT"), b"one")
                os.unlink(member)

    def test_a_target_that_is_a_symbolic_link_to_a_directory(self):
        real = os.path.join(self.dir, "real")
        os.mkdir(real)
        os.symlink("real", os.path.join(self.dir, "lnk"))
        for target in ["lnk", "lnk/", os.path.join(self.dir, "lnk"), os.path.join(self.dir, "lnk") + "/"]:
            with self.subTest(target):
                code, out, err = run(["A.PAK", target], cwd=self.dir)
                self.assertEqual((code, out, err), (0, "", ""))
                self.assertEqual((self.read("real", "ONE.TXT"), self.read("real", "TWO.TXT")), (b"one", b"two"))
                for name in os.listdir(real):
                    os.unlink(os.path.join(real, name))

    # Where the real form of a path is past what the system resolves, no
    # check can tell where a member would land: it is refused, and nothing
    # is written, neither where the link leads nor in the target.
    def test_members_are_refused_where_a_true_name_cannot_be_found(self):
        self.write("LINKS.PAK", archive(stored_member(b"LINK/EVIL.TXT", b"evil"), stored_member(b"GOOD.TXT", b"g")))
        cases = [
            # what, length of the deep directory's real path, whether the target lies in it
            ("a link in the target to a directory whose real path fits, but not with the name", 4090, False),
            ("a link in the target to a directory whose real path is past the limit", 5000, False),
            ("a target whose real path is past the limit, given whole", 5000, "whole"),
            ("a target whose real path is past the limit, below the current directory", 5000, "below"),
        ]
        for n, (what, length, target_inside) in enumerate(cases):
            with self.subTest(what):
                case = os.path.join(self.dir, f"case{n}")
                os.mkdir(case)
                deep_fd, deep = deep_directory(case, length)
                outside = os.path.join(case, "outside")
                os.mkdir(outside)
                if target_inside:
                    os.mkdir("OUT", dir_fd=deep_fd)
                    os.symlink(outside, "OUT/LINK", dir_fd=deep_fd)
                    target_fd = os.open("OUT", os.O_RDONLY | os.O_DIRECTORY, dir_fd=deep_fd)
                    cwd, target = (case, deep + "/OUT") if target_inside == "whole" else (deep, "OUT")
                else:
                    target = os.path.join(case, "OUT")
                    os.mkdir(target)
                    os.symlink(deep, os.path.join(target, "LINK"))
                    target_fd = os.open(target, os.O_RDONLY | os.O_DIRECTORY)
                    cwd = case
                code, out, err = run([os.path.join(self.dir, "LINKS.PAK"), target], cwd=cwd)
                written = os.listdir(deep_fd) + os.listdir(outside) + os.listdir(target_fd)
                os.close(deep_fd)
                os.close(target_fd)
                if target_inside:
                    self.assertEqual(sorted(written), ["LINK", "OUT"])
                    self.assertEqual(err.splitlines(), refusal_lines("LINK/EVIL.TXT", "GOOD.TXT"))
                else:
                    self.assertEqual(sorted(written), ["GOOD.TXT", "LINK"])
                    self.assertEqual(err.splitlines(), refusal_lines("LINK/EVIL.TXT"))
                self.assertEqual((code, out), (1, ""))

    def test_exit_codes_and_where_the_words_go(self):
        self.write("BAD.PAK", archive(stored_member(b"BAD.TXT", b"abc", crc=0)))
        self.write("SHORT.PAK", archive(stored_member(b"SHORT.TXT", b"abc", size=5)))
        self.write("EMPTY.PAK", archive(stored_member(b"EMPTY.TXT", b"", crc=0, size=5)))
        os.mkdir(os.path.join(self.dir, "out"))
        cases = [
            # arguments, exit code, standard error
            (["A.PAK", "out"], 0, ""),
            (["A.PAK", "out", "ONE.TXT"], 0, ""),
            (["BAD.PAK", "out"], 1, "\nWARNING: File out\\BAD.TXT fails CRC check!\n"
                                    "   Stored CRC = 00000000h   Calculated CRC = 352441C2h\n"),
            (["SHORT.PAK", "out"], 1, "\nWARNING: File out\\SHORT.TXT is damaged: its size is 3, not 5!\n"),
            (["EMPTY.PAK", "out"], 1, "EMPTY.TXT is damaged: its data is missing\nSkipping EMPTY.TXT ...\n"),
            (["A.PAK", "out", "NONE.*"], 1, "gorax: no member matches the patterns given\n"),
            (["MISSING.PAK"], 1, "File Not Found\n"),
        ]
        for arguments, exit_code, err in cases:
            with self.subTest(arguments):
                code, out, got = run(arguments, cwd=self.dir)
                self.assertEqual((code, out, got), (exit_code, "", err))

    def test_usage(self):
        code, out, err = run([], cwd=self.dir)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("usage: gorax [--] ARCHIVE", err)
        code, out, err = run(["--help"], cwd=self.dir)
        self.assertEqual((code, err), (0, ""))
        self.assertIn("usage: gorax [--] ARCHIVE", out)

    def test_a_file_size_limit_reads_disk_full(self):
        self.write("BIG.PAK", archive(stored_member(b"BIG.BIN", bytes(100000)), stored_member(b"NEXT", b"n")))
        os.mkdir(os.path.join(self.dir, "out"))
        code, out, err = run(["BIG.PAK", "out"], cwd=self.dir, limit_file_size=50000)
        self.assertEqual((code, out, err), (1, "", "Disk Full\n"))
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "out", "BIG.BIN")), 50000)  # up to the limit
        self.assertFalse(os.path.exists(os.path.join(self.dir, "out", "NEXT")))


if __name__ == "__main__":
    unittest.main()
