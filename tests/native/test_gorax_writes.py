"""What the native gorax writes, and where: links below the target refused
and named, never followed, also when another process swaps one in during
the run; the target itself a link; names with their case, the same name
twice, directory members; a member written whole or not at all, with the
file of its name kept otherwise, on a full disk too; the archive being read
never written over; the executable bits of members made on Unix."""
import ctypes
import os
import stat
import subprocess
import threading
import time
import unittest
import zipfile
import zlib

from tests import scratch
from tests.pak_members import archive, stored_member

GORAX = os.environ.get("GORAX", "gorax")


def run(arguments, cwd, umask=None):
    def setup():
        if umask is not None:
            os.umask(umask)
    result = subprocess.run([GORAX] + arguments, cwd=cwd, capture_output=True, timeout=120, stdin=subprocess.DEVNULL,
                            preexec_fn=setup)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


class Scratch(scratch.Scratch):
    prefix = "gorax-writes-"


class Links(Scratch):
    def test_a_link_below_the_target_is_refused_and_named(self):
        cases = [
            # what, entries to make below the case ("link": made a link to the
            # second item), member, the line, what must stay empty
            ("a link to a sibling folder of another case", [("T/L", "link", "../t")], b"L/X.TXT",
             "gorax: T/L/X.TXT: not written: T/L is a link in the path, which gorax never follows", "t"),
            ("a link deeper down, to a path from the root", [("T/a/L", "link", "{outside}")], b"a/L/b/X",
             "gorax: T/a/L/b/X: not written: T/a/L is a link in the path, which gorax never follows", "outside"),
            ("a link that stays inside the target", [("T/real", "dir", None), ("T/L", "link", "real")], b"L/X",
             "gorax: T/L/X: not written: T/L is a link in the path, which gorax never follows", "T/real"),
            ("a link to a file", [("T/F", "link", "{outside}/file")], b"F/X",
             "gorax: T/F/X: not written: T/F is a link in the path, which gorax never follows", "outside"),
            ("a file where a folder should be", [("T/f", "file", None)], b"f/X",
             "gorax: T/f/X: not written: T/f is not a directory", "outside"),
        ]
        for n, (what, entries, member, line, empty) in enumerate(cases):
            with self.subTest(what):
                case = self.path(f"case{n}")
                os.makedirs(os.path.join(case, "T"))
                os.makedirs(os.path.join(case, "t"))
                os.makedirs(os.path.join(case, "outside"))
                for name, kind, where in entries:
                    full = os.path.join(case, name)
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    if kind == "link":
                        os.symlink(where.format(outside=os.path.join(case, "outside")), full)
                    elif kind == "dir":
                        os.mkdir(full)
                    else:
                        with open(full, "wb"):
                            pass
                with open(os.path.join(case, "A.PAK"), "wb") as out:
                    out.write(archive(stored_member(member, b"evil"), stored_member(b"GOOD", b"good")))
                code, out, err = run(["-d", "T", "A.PAK"], cwd=case)
                self.assertEqual((code, out, err), (1, "", line + "\n"))
                with open(os.path.join(case, "T", "GOOD"), "rb") as good:
                    self.assertEqual(good.read(), b"good")  # the next member follows
                self.assertEqual([name for name in os.listdir(os.path.join(case, empty)) if name != "file"], [])

    # A name in the target that is another name of a file elsewhere (a
    # symbolic or a hard link) is replaced by a new file: the file elsewhere
    # keeps its contents.
    def test_an_existing_name_is_replaced_never_written_through(self):
        self.write("A.PAK", archive(stored_member(b"ONE.TXT", b"one")))
        os.mkdir(self.path("out"))
        outside = self.write("precious", b"keep me")
        member = self.path("out", "ONE.TXT")
        for what, make_link in [("symbolic link", os.symlink), ("hard link", os.link)]:
            with self.subTest(what):
                make_link(outside, member)
                code, _, err = run(["A.PAK", "out"], cwd=self.dir)
                self.assertEqual((code, err), (0, ""))
                with open(outside, "rb") as kept:
                    self.assertEqual(kept.read(), b"keep me")
                self.assertEqual(os.stat(outside).st_nlink, 1)
                self.assertEqual(scratch.tree(self.path("out")), {"ONE.TXT": b"one"})
                os.unlink(member)

    # The user named the target: a link there is taken, as given or with "/".
    def test_a_target_that_is_a_link_to_a_directory(self):
        self.write("A.PAK", archive(stored_member(b"ONE.TXT", b"one"), stored_member(b"sub/TWO.TXT", b"two")))
        os.mkdir(self.path("real"))
        os.symlink("real", self.path("lnk"))
        for arguments in (["A.PAK", "lnk"], ["A.PAK", "lnk/"], ["-d", "lnk", "A.PAK"], ["-d", self.path("lnk"), "A.PAK"]):
            with self.subTest(arguments):
                code, out, err = run(arguments, cwd=self.dir)
                self.assertEqual((code, out, err), (0, "", ""))
                self.assertEqual(scratch.tree(self.path("real")), {"ONE.TXT": b"one", "sub": "dir", "sub/TWO.TXT": b"two"})
                self.assertTrue(os.path.islink(self.path("lnk")))
                for name in ("sub/TWO.TXT", "sub", "ONE.TXT"):
                    (os.rmdir if name == "sub" else os.unlink)(self.path("real", name))

    # Another process swaps a folder inside the target for a link to
    # outside, and back, again and again while gorax writes members into
    # it. Whatever the timing, nothing lands outside: a member written while
    # the link stands fails, one written before or after lands in the folder.
    def test_a_folder_swapped_for_a_link_during_the_run_never_takes_a_write_outside(self):
        # Every other member lies beside the folder, so that each one in it
        # is reached by a walk of its own.
        members = [stored_member(b"sub/F%04d" % i if i % 2 else b"top%04d" % i, b"x" * 200) for i in range(3000)]
        self.write("MANY.PAK", archive(*members))
        outside = self.path("outside")
        os.mkdir(outside)
        target = self.path("T")
        stop = threading.Event()
        swaps = [0]

        # Folder and link change places in one step (renameat2's exchange),
        # so that the name is never missing: gorax always meets one or the other.
        libc = ctypes.CDLL(None, use_errno=True)
        exchange = 2  # RENAME_EXCHANGE

        def swap_once(a, b):
            if libc.renameat2(-100, a, -100, b, exchange) != 0:
                raise OSError(ctypes.get_errno(), "renameat2")

        def swap():
            folder, link = os.path.join(target, "sub").encode(), os.path.join(target, "sub.link").encode()
            while not stop.is_set():
                swap_once(folder, link)
                time.sleep(0.0003)
                swap_once(folder, link)
                swaps[0] += 1
                time.sleep(0.0003)

        failed_runs = 0
        for attempt in range(8):
            if os.path.exists(target):
                subprocess.run(["rm", "-rf", target], check=True)
            os.makedirs(os.path.join(target, "sub"))
            os.symlink(outside, os.path.join(target, "sub.link"))
            stop.clear()
            swapper = threading.Thread(target=swap)
            swapper.start()
            try:
                code, out, err = run(["-d", "T", "MANY.PAK"], cwd=self.dir)
            finally:
                stop.set()
                swapper.join()
            self.assertIn(code, (0, 1), err)
            self.assertEqual(os.listdir(outside), [], f"written outside in run {attempt}")
            for line in err.splitlines():
                self.assertRegex(line, r"^gorax: T/sub/F\d{4}: not written: T/sub is a link in the path")
            failed_runs += code == 1
            if failed_runs >= 3:
                break  # the swap met the run often enough
        self.assertGreater(swaps[0], 0)


class Names(Scratch):
    def test_names_with_their_case_directories_and_the_same_name_twice(self):
        self.write("A.PAK", archive(
            stored_member(b"xt_MARK.h", b"upper"), stored_member(b"xt_mark.h", b"lower"),
            stored_member(b"README.TXT", b"member"),
            stored_member(b"SUB\\FILE.TXT", b"a backslash is a byte of the name"),
            stored_member(b"docs/", b""), stored_member(b"empty/deep/", b""),
            stored_member(b"docs/a/./b.txt", b"b"),
            stored_member(b"twice", b"first"), stored_member(b"./twice", b"second")))
        os.mkdir(self.path("out"))
        self.write("out/readme.txt", b"the user's own")
        code, out, err = run(["A.PAK", "out/"], cwd=self.dir)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, "gorax: out/./twice: given twice in the archive: the later member replaces the earlier\n")
        self.assertEqual(scratch.tree(self.path("out")), {
            "xt_MARK.h": b"upper", "xt_mark.h": b"lower", "README.TXT": b"member", "readme.txt": b"the user's own",
            "SUB\\FILE.TXT": b"a backslash is a byte of the name", "docs": "dir", "docs/a": "dir",
            "docs/a/b.txt": b"b", "empty": "dir", "empty/deep": "dir", "twice": b"second"})

    # A tree as pakmake packs it, into a target that is not there yet: every
    # directory made, every file in place.
    def test_a_whole_tree_into_a_new_target(self):
        files = {f"git/contrib/{d}/README": b"readme %d" % n for n, d in enumerate(["a", "b", "c/d"])}
        files.update({"git/contrib/README": b"top", "sub/deeper/x": b"x"})
        members = [stored_member(name.encode(), data) for name, data in files.items()]
        self.write("DOC.PAK", archive(*members))
        code, out, err = run(["DOC.PAK", "new/out/"], cwd=self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        got = {name: data for name, data in scratch.tree(self.path("new/out")).items() if data != "dir"}
        self.assertEqual(got, {name: data for name, data in files.items()})
        code, out, err = run(["-d", "only", "DOC.PAK", "sub/deeper/*", "git/contrib/README"], cwd=self.dir)
        self.assertEqual((code, out, err), (0, "", ""))
        self.assertEqual({name for name, data in scratch.tree(self.path("only")).items() if data != "dir"},
                         {"sub/deeper/x", "git/contrib/README"})


class WholeOrNot(Scratch):
    def test_a_member_that_does_not_come_out_whole_leaves_the_old_file(self):
        long = bytes(range(256)) * 2000
        self.write("A.PAK", archive(
            stored_member(b"BADCRC", b"abc", crc=0), stored_member(b"SHORT", b"abc", size=5),
            stored_member(b"LONGBAD", long, crc=zlib.crc32(long) ^ 1), stored_member(b"GOOD", b"new"),
            stored_member(b"folder", b"a file where a folder stands")))
        old = {"BADCRC": b"old 1", "SHORT": b"old 2", "LONGBAD": b"old 3", "GOOD": b"old 4"}
        for name, data in old.items():
            self.write("out/" + name, data)
        os.mkdir(self.path("out/folder"))
        code, out, err = run(["A.PAK", "out"], cwd=self.dir)
        self.assertEqual(code, 1)
        self.assertEqual(err.splitlines(), [
            "gorax: BADCRC: its CRC-32 is 352441C2, not 00000000 as its header says; not written",
            "gorax: SHORT: its size is 3, not 5 as its header says; not written",
            "gorax: LONGBAD: its CRC-32 is %08X, not %08X as its header says; not written"
            % (zlib.crc32(long), zlib.crc32(long) ^ 1),
            "gorax: out/folder: not written: Is a directory"])
        # Nothing of a temporary name is left.
        self.assertEqual(scratch.tree(self.path("out")), dict(old, GOOD=b"new", folder="dir"))

    # Another process rewrites a long stored member's bytes in the archive
    # while gorax copies them. What gorax writes is what its CRC was taken
    # over: a run that ends with 0 has written the bytes the header's CRC is
    # of, and one that saw other bytes writes nothing.
    def test_a_stored_member_changed_during_the_run_is_written_as_checked_or_not_at_all(self):
        good, other = bytes(range(256)) * 16384, bytes(255 - b for b in range(256)) * 16384
        data = archive(stored_member(b"BIG.BIN", good))
        start = data.index(good)
        self.write("BIG.PAK", data)
        stop = threading.Event()

        def rewrite():
            with open(self.path("BIG.PAK"), "r+b") as file:
                flip = 0
                while not stop.is_set():
                    file.seek(start + (flip % 64) * 65536)
                    file.write((other if flip % 128 < 64 else good)[:65536])
                    file.flush()
                    flip += 1

        outcomes = set()
        for attempt in range(6):
            out_dir = self.path(f"out{attempt}")
            stop.clear()
            writer = threading.Thread(target=rewrite)
            writer.start()
            try:
                code, out, err = run(["-d", out_dir, "BIG.PAK"], cwd=self.dir)
            finally:
                stop.set()
                writer.join()
            written = scratch.tree(out_dir) if os.path.exists(out_dir) else {}
            if code == 0:
                self.assertEqual(written, {"BIG.BIN": good})
            else:
                self.assertEqual(written, {})
                self.assertRegex(err, r"^gorax: BIG.BIN: its CRC-32 is [0-9A-F]{8}, not ")
            outcomes.add(code)
        self.assertLessEqual(outcomes, {0, 1})

    # A small file system of its own, filled by the member: the file is
    # named, the run ends, and the file that stood there keeps its bytes.
    def test_a_full_disk_names_the_file_and_keeps_the_old_one(self):
        mount_point = self.path("small")
        os.mkdir(mount_point)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mount_point],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small file system here (root is needed): " + mounted.stderr.decode().strip())
        try:
            with open(os.path.join(mount_point, "BIG.BIN"), "wb") as old:
                old.write(b"the old one")
            self.write("BIG.PAK", archive(stored_member(b"SMALL", b"s"), stored_member(b"BIG.BIN", os.urandom(400000)),
                                          stored_member(b"NEXT", b"n")))
            code, out, err = run(["-d", mount_point, "BIG.PAK"], cwd=self.dir)
            self.assertEqual((code, out, err),
                             (1, "", f"gorax: {mount_point}/BIG.BIN: not written: No space left on device\n"))
            self.assertEqual(scratch.tree(mount_point), {"BIG.BIN": b"the old one", "SMALL": b"s"})
        finally:
            subprocess.run(["umount", mount_point], check=True)


class TheArchiveItself(Scratch):
    # Found by what the file is, not by how it is spelled: under its own
    # name in its folder, as another (hard) link to it, through "..".
    def test_the_archive_being_read_is_never_written_over(self):
        data = archive(stored_member(b"A.PAK", b"a member"), stored_member(b"LINKED", b"l"), stored_member(b"NEXT", b"n"))
        self.write("A.PAK", data)
        os.mkdir(self.path("out"))
        os.link(self.path("A.PAK"), self.path("out/LINKED"))
        cases = [
            # arguments, working directory, standard error
            (["A.PAK"], self.dir, "gorax: A.PAK: is the archive being read: not written over\n"),
            (["-d", "out", "A.PAK", "LINKED"], self.dir, "gorax: out/LINKED: is the archive being read: not written over\n"),
            (["-d", "..", "../A.PAK", "A.PAK"], self.path("out"),
             "gorax: ../A.PAK: is the archive being read: not written over\n"),
        ]
        for arguments, cwd, err in cases:
            with self.subTest(arguments):
                self.assertEqual(run(arguments, cwd=cwd), (1, "", err))
                with open(self.path("A.PAK"), "rb") as kept:
                    self.assertEqual(kept.read(), data)
        with open(self.path("NEXT"), "rb") as next_member:
            self.assertEqual(next_member.read(), b"n")  # the members after it follow


class UnixModes(Scratch):
    def test_members_made_on_unix_get_their_executable_bits(self):
        members = [
            # name, mode in the archive (None: made on DOS), creator system
            ("run.sh", 0o100755, 3),
            ("setuid", 0o104755, 3),
            ("sticky", 0o101777, 3),
            ("owner-only", 0o100700, 3),
            ("plain", 0o100644, 3),
            ("link", 0o120777, 3),
            ("dos-made", 0o100755, 0),
            ("no-mode", None, 3),
        ]
        with zipfile.ZipFile(self.path("U.ZIP"), "w", zipfile.ZIP_STORED) as made:
            for name, mode, system in members:
                info = zipfile.ZipInfo(name, (1995, 3, 9, 12, 0, 0))
                info.create_system = system
                info.external_attr = (mode << 16) if mode is not None else 0
                made.writestr(info, b"data of " + name.encode())
        for umask, expected in [
            (0o022, {"run.sh": 0o755, "setuid": 0o755, "sticky": 0o755, "owner-only": 0o744, "plain": 0o644,
                     "link": 0o644, "dos-made": 0o644, "no-mode": 0o644}),
            (0o077, {"run.sh": 0o700, "setuid": 0o700, "sticky": 0o700, "owner-only": 0o700, "plain": 0o600,
                     "link": 0o600, "dos-made": 0o600, "no-mode": 0o600}),
        ]:
            with self.subTest(umask=oct(umask)):
                out_dir = self.path("out%o" % umask)
                code, out, err = run(["-d", out_dir, "U.ZIP"], cwd=self.dir, umask=umask)
                self.assertEqual((code, out, err), (0, "", ""))
                modes = {name: stat.S_IMODE(os.lstat(os.path.join(out_dir, name)).st_mode) for name, _, _ in members}
                self.assertEqual(modes, expected)
                self.assertFalse(any(stat.S_ISLNK(os.lstat(os.path.join(out_dir, name)).st_mode) for name, _, _ in members))


if __name__ == "__main__":
    unittest.main()
