"""gorax on several workers is gorax on one: each case is extracted twice,
into two copies of the same scratch folder, once with one worker
(GORAX_WORKERS=1) and once with four and no size below which one worker
does it all (GORAX_PARALLEL_BYTES=0), and the two runs must leave the same
tree (files with their bytes and modes, folders, links) and give the same
standard output, standard error and exit code. The cases are the ones where
workers could differ: lines of many members in their order, the same name
twice, a file and a folder of one name, names that differ in case, links in
the path, the archive itself, a run that ends early in the middle of the
list (no later member and no folder of one may be left), an archive cut
short or not regular. Then: the workers are there, and a signal ends them
with the main process, leaving no temporary file."""
import os
import resource
import shutil
import signal
import subprocess
import time
import unittest
import zipfile
import zlib

from tests import scratch
from tests.pak_members import CENTRAL_HEADER, archive, member_text, shrunk_codes, stored_member

GORAX = os.environ.get("GORAX", "gorax")
PAKMAKE = os.environ.get("PAKMAKE", "pakmake")

ONE_WORKER = {"GORAX_WORKERS": "1"}
FOUR_WORKERS = {"GORAX_WORKERS": "4", "GORAX_PARALLEL_BYTES": "0"}


def environment(workers):
    """This run's settings alone, whatever the tests were started with."""
    inherited = {name: value for name, value in os.environ.items() if not name.startswith("GORAX_")}
    return dict(inherited, **workers)


def run(arguments, cwd, workers):
    result = subprocess.run([GORAX] + arguments, cwd=cwd, capture_output=True, timeout=120, stdin=subprocess.DEVNULL,
                            start_new_session=True, env=environment(workers))
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


def temporaries(folder):
    return [os.path.join(root, name) for root, dirs, files in os.walk(folder) for name in files
            if name.startswith(".gorax-")]


# The code width rises past 13 bits: data damaged past decoding, which ends
# the run.
PAST_DECODING = [(65, 9)] + [pair for width in (9, 10, 11, 12, 13) for pair in ((256, width), (1, width))]
# Code 256 followed by 3: said, and passed over.
BAD_CONTROL = [(256, 9), (3, 9)]


def shrunk(name, codes):
    return stored_member(name, shrunk_codes(codes), method=1, crc=0, size=100)


def encrypted(name, data):
    member = bytearray(stored_member(name, data))
    member[6] |= 1  # the flags' encryption bit
    return bytes(member)


def unix_archive(path, members):
    """A ZIP of stored members made on Unix: (name, data, mode)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as made:
        for name, data, mode in members:
            info = zipfile.ZipInfo(name, (1995, 3, 9, 12, 0, 0))
            info.create_system = 3
            info.external_attr = mode << 16
            made.writestr(info, data)


class Scratch(scratch.Scratch):
    prefix = "gorax-workers-"


class OneAndFour(Scratch):
    """Each case: its folder is made (`prepare`), copied, and extracted in
    both copies; the trees and what the runs gave must be the same."""

    def both(self, name, prepare, arguments, target="out"):
        results = {}
        for label, workers in (("one", ONE_WORKER), ("four", FOUR_WORKERS)):
            case = self.path(name, label)
            os.makedirs(case)
            prepare(case)
            code, out, err = run(arguments, case, workers)
            results[label] = (code, out, err, scratch.tree_with_modes(os.path.join(case, target)) if os.path.exists(
                os.path.join(case, target)) else None)
            self.assertEqual(temporaries(case), [])
        self.assertEqual(results["four"], results["one"])
        return results["one"]

    def archive_of(self, members, name="A.PAK"):
        data = archive(*members)

        def prepare(case):
            with open(os.path.join(case, name), "wb") as out:
                out.write(data)
        return prepare

    def test_members_of_every_method_in_folders(self):
        source = self.path("source")
        for n in range(40):
            folder = os.path.join(source, "d%d" % (n % 5), "e%d" % (n % 3))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "f%02d.txt" % n), "wb") as out:
                out.write(member_text(200 + 997 * n, n))
        made = {}
        for method in ("store", "shrink", "reduce1", "reduce4"):
            archive_path = self.path("%s.PAK" % method)
            subprocess.run([PAKMAKE, "-m", method, archive_path, "."], cwd=source, check=True, capture_output=True)
            with open(archive_path, "rb") as packed:
                made[method] = packed.read()
        for method, data in made.items():
            with self.subTest(method):
                def prepare(case):
                    with open(os.path.join(case, "A.PAK"), "wb") as out:
                        out.write(data)
                code, out, err, files = self.both(method, prepare, ["-d", "out", "A.PAK"])
                self.assertEqual((code, out, err), (0, "", ""))
                self.assertEqual(len([entry for entry in files.values() if entry != "dir"]), 40)

    def test_names_that_meet(self):
        cases = [
            ("the same name twice, and spelled otherwise",
             [stored_member(b"twice", b"first"), stored_member(b"d/x", b"x1"), stored_member(b"./twice", b"second"),
              stored_member(b"d/./x", b"x2"), stored_member(b"twice", b"third")]),
            ("a file, then a folder of its name",
             [stored_member(b"a", b"file a"), stored_member(b"a/b", b"in a"), stored_member(b"a/", b""),
              stored_member(b"z", b"z")]),
            ("a folder, then a file of its name",
             [stored_member(b"b/c", b"in b"), stored_member(b"b", b"file b"), stored_member(b"e/", b""),
              stored_member(b"e", b"file e")]),
            ("names that differ in case only",
             [stored_member(b"xt_MARK.h", b"upper"), stored_member(b"xt_mark.h", b"lower"),
              stored_member(b"Dir/f", b"D"), stored_member(b"dir/f", b"d"), stored_member(b"DIR", b"a file")]),
            ("folders made by directory members and by files",
             [stored_member(b"docs/", b""), stored_member(b"empty/deep/", b""), stored_member(b"docs/a/./b.txt", b"b"),
              stored_member(b"docs/a/c.txt", b"c")]),
        ]
        for n, (what, members) in enumerate(cases):
            with self.subTest(what):
                self.both("names%d" % n, self.archive_of(members), ["A.PAK", "out/"])

    def test_lines_of_damaged_members_in_their_order(self):
        members = []
        for n in range(30):
            members += [
                stored_member(b"GOOD%02d" % n, b"good %d" % n),
                stored_member(b"sub%d/BADCRC%02d" % (n % 4, n), b"abc", crc=n),
                stored_member(b"SHORT%02d" % n, b"abc", size=5),
                stored_member(b"NODATA%02d" % n, b"", crc=0, size=5),
                stored_member(b"M8-%02d" % n, b"packed", method=8),
                encrypted(b"SECRET%02d" % n, b"scrambled") if n % 2 else
                shrunk(b"CTRL%02d.TXT" % n, [(65, 9)] + BAD_CONTROL + [(66, 9)]),
            ]
        code, out, err, _ = self.both("damaged", self.archive_of(members), ["-d", "out", "A.PAK"])
        self.assertEqual(code, 1)
        self.assertEqual(len(err.splitlines()), 30 * 5 + 15, err)

    def test_links_in_the_path_and_the_archive_itself(self):
        members = [stored_member(b"L/X", b"through a link"), stored_member(b"f/X", b"below a file"),
                   stored_member(b"A.PAK", b"the archive's name"), stored_member(b"ok/1", b"1"),
                   stored_member(b"L", b"over the link"), stored_member(b"ok/2", b"2")]
        data = archive(*members)

        def prepare(case):
            os.mkdir(os.path.join(case, "outside"))
            os.symlink("outside", os.path.join(case, "L"))
            with open(os.path.join(case, "f"), "wb") as out:
                out.write(b"a file")
            with open(os.path.join(case, "A.PAK"), "wb") as out:
                out.write(data)
        code, out, err, files = self.both("links", prepare, ["A.PAK"], target=".")
        self.assertEqual(code, 1)
        self.assertEqual(files["outside"], "dir")
        self.assertEqual(files["A.PAK"], (data, files["A.PAK"][1]))

    def test_patterns_and_unix_modes(self):
        def prepare(case):
            unix_archive(os.path.join(case, "U.ZIP"), [
                ("bin/run.sh", b"#!/bin/sh\n", 0o100755), ("bin/data", b"data", 0o100644),
                ("doc/README", b"readme", 0o100600), ("doc/setuid", b"s", 0o104755)])
        for n, arguments in enumerate((["-d", "out", "U.ZIP"], ["-d", "out", "U.ZIP", "bin/*", "nothing*"],
                                       ["-C", "-d", "out", "U.ZIP", "DOC/*"])):
            with self.subTest(arguments):
                self.both("modes%d" % n, prepare, arguments)

    # Where one worker's run ends early, no member after that point, and no
    # folder made for one, is left by the workers.
    def test_a_run_that_ends_early_leaves_what_one_worker_leaves(self):
        later = [stored_member(b"later%d/f%d" % (n, n), b"after the end %d" % n) for n in range(12)]
        first = [stored_member(b"first/a", b"a"), stored_member(b"first/b", b"b")]
        overflowing = shrunk(b"MANY-LINES.TXT", [(65, 9)] + BAD_CONTROL * 1500 + PAST_DECODING[1:])
        cut = archive(*first, stored_member(b"cut/c", b"c" * 5000), *later)
        cut = cut[:cut.index(b"c" * 5000) + 2000]
        descriptor = bytearray(stored_member(b"streamed", b"data"))
        descriptor[6] |= 8  # a data descriptor follows; the sizes stay in the header
        descriptor[18:26] = bytes(8)  # ... but are 0
        cases = [
            ("data damaged past decoding", archive(*first, shrunk(b"BROKEN.TXT", PAST_DECODING), *later)),
            ("past decoding after more lines than a worker holds", archive(*first, overflowing, *later)),
            ("a header that is not one", archive(*first, b"PK\x03\x05" + bytes(40), *later)),
            ("the archive cut in the middle of a member", cut),
            ("sizes only after the data", archive(*first, bytes(descriptor), *later)),
            ("no central directory", archive(*first, *later)[:-len(CENTRAL_HEADER) - 42]),
            ("a name too long", archive(*first, stored_member(b"n" * 255, b"x")[:26] + b"\x00\x01" +
                                        stored_member(b"n" * 255, b"x")[28:], *later)),
        ]
        for n, (what, data) in enumerate(cases):
            with self.subTest(what):
                def prepare(case, data=data):
                    with open(os.path.join(case, "A.PAK"), "wb") as out:
                        out.write(data)
                code, out, err, files = self.both("early%d" % n, prepare, ["-d", "out", "A.PAK"])
                self.assertEqual(code, 1)
                if n < 3:  # the run ends before the later members
                    self.assertFalse([name for name in files if name.startswith("later")], err)

    # A full target folder of many members: the size limit a file may have
    # stops the run at one member, as a full disk does.
    def test_a_file_size_limit_stops_at_the_same_member(self):
        members = [stored_member(b"d%d/small%03d" % (n % 3, n), b"s" * 100) for n in range(60)]
        members.insert(30, stored_member(b"d9/BIG", b"B" * 200000))
        data = archive(*members)
        results = {}
        for label, workers in (("one", ONE_WORKER), ("four", FOUR_WORKERS)):
            case = self.path("limit", label)
            os.makedirs(case)
            with open(os.path.join(case, "A.PAK"), "wb") as out:
                out.write(data)

            def limits():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))
            result = subprocess.run([GORAX, "-d", "out", "A.PAK"], cwd=case, capture_output=True, timeout=60,
                                    preexec_fn=limits, env=environment(workers))
            results[label] = (result.returncode, result.stderr, scratch.tree_with_modes(os.path.join(case, "out")))
        self.assertEqual(results["four"], results["one"])
        self.assertEqual(results["one"][:2], (1, b"gorax: out/d9/BIG: not written: File too large\n"))


class TheWorkers(Scratch):
    """The workers are there while the main process writes the lines of
    the members in turn: lines enough to fill the pipe of standard error,
    which the test reads only once it has looked for them."""

    def start(self, members, workers=FOUR_WORKERS):
        self.write("MANY.PAK", archive(*members))
        return subprocess.Popen([GORAX, "-d", "out", "MANY.PAK"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                env=environment(workers))

    def children(self, pid):
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as listed:
                return [int(child) for child in listed.read().split()]
        except FileNotFoundError:
            return []

    def wait_for(self, ready, what):
        for _ in range(2000):
            if ready():
                return
            time.sleep(0.005)
        self.fail("never " + what)

    @staticmethod
    def members():
        # Every other member has a bad CRC: a line each, far more than a
        # pipe holds; the rest are good, each in one of 8 folders.
        return [stored_member(b"d%d/F%05d" % (n % 8, n), b"x" * 300, crc=0 if n % 2 else None) for n in range(6000)]

    def test_four_workers_run_beside_the_main_process(self):
        process = self.start(self.members())
        self.wait_for(lambda: len(self.children(process.pid)) == 4, "saw 4 workers")
        _, err = process.communicate(timeout=120)
        self.assertEqual(process.returncode, 1)
        lines = err.decode().splitlines()
        self.assertEqual(lines, ["gorax: d%d/F%05d: its CRC-32 is %08X, not 00000000 as its header says; not written"
                                 % (n % 8, n, zlib.crc32(b"x" * 300)) for n in range(1, 6000, 2)])
        self.assertEqual(len(os.listdir(self.path("out", "d0"))), 750)
        self.assertEqual(temporaries(self.path("out")), [])

    # As many workers as cores, unless told (the tests' GORAX_WORKERS), and
    # one below 4 MiB of packed members or 4 KiB a member on average. The
    # first member says more than a pipe holds: once its first line is
    # there, the run is under way and waits for the test.
    def test_one_worker_when_told_or_below_the_sizes(self):
        loud = shrunk(b"LOUD.TXT", [(65, 9)] + BAD_CONTROL * 1500 + [(66, 9)])
        blob = os.urandom(30000)
        cases = [
            # what, workers, members, workers seen
            ("told", ONE_WORKER, self.members(), 0),
            ("above both sizes", {"GORAX_WORKERS": "4"}, [stored_member(b"B%03d" % n, blob) for n in range(200)], 4),
            ("below 4 MiB", {"GORAX_WORKERS": "4"}, [stored_member(b"B%03d" % n, blob) for n in range(100)], 0),
            ("below 4 KiB a member", {"GORAX_WORKERS": "4"},
             [stored_member(b"S%05d" % n, blob[:300]) for n in range(20000)], 0),
            ("the cores", {}, [stored_member(b"B%03d" % n, blob) for n in range(200)],
             min(len(os.sched_getaffinity(0)), 64)),
        ]
        for what, workers, members, seen in cases:
            with self.subTest(what):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                process = self.start([loud] + members, workers)
                process.stderr.read(1)
                self.assertEqual(len(self.children(process.pid)), 0 if seen < 2 else seen)
                process.communicate(timeout=120)
                self.assertEqual(process.returncode, 1)

    # Each says more than a pipe holds: -t on standard error (its first
    # member), -l on standard output (a line a member).
    def test_listing_and_testing_take_one_process(self):
        loud = shrunk(b"LOUD.TXT", [(65, 9)] + BAD_CONTROL * 1500 + [(66, 9)])
        members = [stored_member(b"d%d/B%04d" % (n % 8, n), b"b" * 5000) for n in range(2000)]
        self.write("MANY.PAK", archive(loud, *members))
        for option, said in (("-t", "stderr"), ("-l", "stdout")):
            with self.subTest(option):
                process = subprocess.Popen([GORAX, option, "MANY.PAK"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                                           env=environment(FOUR_WORKERS))
                getattr(process, said).read(1)
                self.assertEqual(self.children(process.pid), [])
                process.communicate(timeout=120)

    # Two members of 40 MB each, on two workers: no process of the run
    # holds a member, or the archive, in memory.
    def test_memory_stays_bounded(self):
        big = bytes(40 << 20)
        self.write("BIG.PAK", archive(stored_member(b"one", big), stored_member(b"two", big)))
        measure = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True); "
                   "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
        result = subprocess.run(["python3", "-c", measure, GORAX, "-d", "out", "BIG.PAK"], cwd=self.dir,
                                capture_output=True, check=True, env=environment(FOUR_WORKERS))
        self.assertLess(int(result.stdout), 32 << 10, "kilobytes of the largest process")
        self.assertEqual(os.path.getsize(self.path("out", "two")), 40 << 20)

    # SIGTERM to the main process, or SIGINT to the whole group as Ctrl-C
    # sends it: the workers end with it, and no temporary file is left,
    # though the workers had files waiting for their names.
    def test_a_signal_ends_the_workers_and_leaves_no_temporary_file(self):
        for number, to_group in ((signal.SIGTERM, False), (signal.SIGINT, True)):
            with self.subTest(signal=number):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                process = self.start(self.members())
                self.wait_for(lambda: len(self.children(process.pid)) == 4 and temporaries(self.path("out")),
                              "saw workers with files waiting")
                workers = self.children(process.pid)
                if to_group:
                    os.killpg(process.pid, number)
                else:
                    process.send_signal(number)
                process.communicate(timeout=60)
                self.assertEqual(process.returncode, -number)
                self.wait_for(lambda: not any(self.alive(pid) for pid in workers), "saw the workers end")
                self.assertEqual(temporaries(self.path("out")), [])

    @staticmethod
    def alive(pid):
        try:
            with open("/proc/%d/stat" % pid) as status:
                return status.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            return False


if __name__ == "__main__":
    unittest.main()
