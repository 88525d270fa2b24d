"""GORAX.EXE's decoding loops, in assembly of their own, against the
portable loops they follow: GORAXREF.EXE is GORAX built with the portable
loops. Both run in one DOSBox session on the same archives, each into a
directory of its own, and must leave the same files, the same screen and
the same exit code; where the data came from pakmake, the files must also
be its input.

The archives go where the loops branch: long strings and clears of the
code table, the codes of unknown length that clears leave behind, strings
and copies across the output buffer's end, copies from the window before
it, members cut short by their data or by their size, broken streams that
end the run, and members after a member given up on."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest
import zlib

import dosbox

from tests.pak_members import archive, stored_member

METHODS = ["shrink", "reduce1", "reduce2", "reduce3", "reduce4"]
SHRUNK, REDUCED4 = 1, 5


def text(size, seed):
    rng = random.Random(seed)
    words = ["".join(rng.choice("etaoinshrdlucmfwyp") for _ in range(rng.randint(1, 9))) for _ in range(800)]
    out = bytearray()
    while len(out) < size:
        out += (" ".join(rng.choices(words, k=rng.randint(3, 12))) + ".\r\n").encode()
    return bytes(out[:size])


def binary(size, seed):
    """Zero stretches, small numbers, repeats at varied distances, noise."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        kind = rng.random()
        if kind < 0.2:
            out += bytes(rng.randint(1, 300))
        elif kind < 0.45:
            out += bytes(rng.randrange(16) for _ in range(rng.randint(4, 64)))
        elif kind < 0.8 and len(out) > 5000:
            start = len(out) - rng.randint(1, 4000)
            out += out[start:start + rng.randint(3, 400)]
        else:
            out += rng.randbytes(rng.randint(8, 256))
    return bytes(out[:size])


class Bits:
    """Values of any width, the first bit in bit 0, as both methods pack them."""

    def __init__(self):
        self.out, self.value, self.count = bytearray(), 0, 0

    def put(self, value, width):
        self.value |= (value & ((1 << width) - 1)) << self.count
        self.count += width
        while self.count >= 8:
            self.out.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def bytes(self):
        return bytes(self.out) + (bytes([self.value]) if self.count else b"")


class CodeTable:
    """The code table as the decoder keeps it, to choose codes with: the
    prefix of each assigned code, the child counts, the free list of the
    last partial clear."""

    def __init__(self):
        self.prefix = {}                  # assigned code -> prefix
        self.children = [0] * 8192
        self.free = list(range(257, 8192))
        self.next_free = 0

    def add(self, previous):
        if self.next_free < len(self.free):
            code = self.free[self.next_free]
            self.next_free += 1
            self.prefix[code] = previous
            self.children[previous] += 1

    def clear(self):
        leaves = [code for code in range(257, 8192) if self.children[code] == 0]
        for code in reversed(leaves):
            if code in self.prefix:
                self.children[self.prefix.pop(code)] -= 1
        self.free, self.next_free = leaves, 0

    def sound(self, code):
        """Whether the code's chain reaches a byte (not a free code, no loop)."""
        for _ in range(8192):
            if code < 257:
                return True
            if code not in self.prefix:
                return False
            code = self.prefix[code]
        return False


def shrunk_stream(seed):
    """Codes as an encoder might write them, chosen on a model of the table:
    widenings, partial clears now and then (the codes they free used again,
    the previous code among them, so that entries are made on free codes),
    the code about to be assigned over and over (strings past 255 bytes),
    and at the end now and then a code no encoder writes. A subcode other
    than 1 or 2 is never written: GORAX would wait for a key."""
    rng = random.Random(seed)
    table, bits, width = CodeTable(), Bits(), 9
    previous = rng.randrange(256)
    bits.put(previous, width)
    assigned = []
    grow = rng.choice([0.02, 0.3, 0.9])
    clears = rng.choice([0.0005, 0.005, 0.03])
    for _ in range(rng.choice([3000, 12000, 30000])):
        upcoming = table.free[table.next_free] if table.next_free < len(table.free) else None
        if upcoming is not None and upcoming >= 1 << width and width < 13:
            bits.put(256, width)
            bits.put(1, width)
            width += 1
            continue
        if rng.random() < clears:
            bits.put(256, width)
            bits.put(2, width)
            table.clear()
            continue
        roll = rng.random()
        if roll < grow and upcoming is not None and table.sound(previous):
            code = upcoming
        elif roll < (1 + grow) / 2:
            code = rng.randrange(256)
        else:
            choices = [c for c in assigned[-rng.choice([4, 100, 3000]):] if c in table.prefix and c < 1 << width]
            code = rng.choice(choices) if choices else rng.randrange(256)
            if not table.sound(code):
                code = rng.randrange(256)
        if code == 256:
            code = 65
        bits.put(code, width)
        table.add(previous)
        if code in table.prefix:
            assigned.append(code)
        previous = code
    if rng.random() < 0.3:  # a code whose chain meets a free code, or a free one
        bits.put(rng.randrange(257, 1 << width), width)
    return bits.bytes()


def reduced_stream(seed):
    """Follower sets of every size, then a byte stream that is mostly
    copies: often an index past its set, now and then a stream that runs to
    the member's size."""
    rng = random.Random(seed)
    bits = Bits()
    for _ in range(256):
        count = rng.choice([0, 0, 1, 2, 3, 7, 16, 32])
        bits.put(count, 6)
        for _ in range(count):
            bits.put(rng.choice([0x90, 0, 255, rng.randrange(256)]), 8)
    for _ in range(rng.choice([200, 3000, 20000])):
        bits.put(rng.getrandbits(9), rng.choice([1, 2, 5, 9]))
    return bits.bytes()


def pakmake(folder, method, files):
    """An archive of `files` (name: data) by pakmake."""
    source = os.path.join(folder, "SOURCE")
    os.mkdir(source)
    for name, data in files.items():
        with open(os.path.join(source, name), "wb") as out:
            out.write(data)
    subprocess.run([os.environ["PAKMAKE"], "-m", method, "OUT.PAK", *files], cwd=source, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(source, "OUT.PAK"), "rb") as made:
        data = made.read()
    shutil.rmtree(source)
    return data


def members_of(data):
    """The members of an archive, each as its local header, name and data."""
    members, at = [], 0
    while data[at:at + 4] == b"PK\x03\x04":
        compressed, name_length, extra_length = (int.from_bytes(data[at + 18:at + 22], "little"),
                                                 int.from_bytes(data[at + 26:at + 28], "little"),
                                                 int.from_bytes(data[at + 28:at + 30], "little"))
        end = at + 30 + name_length + extra_length + compressed
        members.append(data[at:end])
        at = end
    return members


def with_size(member, size):
    """A member whose header claims another size."""
    return member[:22] + size.to_bytes(4, "little") + member[26:]


def cut(member, keep):
    """A member whose data ends after `keep` bytes, though its header claims them all."""
    header_and_name = 30 + int.from_bytes(member[26:28], "little") + int.from_bytes(member[28:30], "little")
    return member[:header_and_name + keep]


class DecoderLoopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="gorax-loops-")
        folder = cls.work.name
        for program in ("GORAX.EXE", "GORAXREF.EXE"):
            shutil.copy(dosbox.program(program), folder)
        inputs = {"TEXT.TXT": text(48 * 1024, 1), "BINARY.BIN": binary(48 * 1024, 2),
                  "ZEROS.BIN": bytes(40 * 1024), "SHORT.TXT": b"abracadabra"}
        cls.expected = {}  # archive -> {file: data} the files must hold
        archives = {}
        for n, method in enumerate(METHODS):
            archives[f"M{n}.PAK"] = pakmake(folder, method, inputs)
            cls.expected[f"M{n}.PAK"] = inputs
        text_members = {method: members_of(archives[f"M{n}.PAK"])[0] for n, method in enumerate(METHODS)}
        zero_members = {method: members_of(archives[f"M{n}.PAK"])[2] for n, method in enumerate(METHODS)}
        short = members_of(archives["M0.PAK"])[3]
        # A member ended by a size inside a copy or a string, one that must
        # come out whole after it, and one cut short by the archive's end.
        for n, method in enumerate(METHODS):
            archives[f"C{n}.PAK"] = (with_size(zero_members[method], 1000 + 61 * n) + short
                                     + cut(text_members[method], 3000 + 517 * n))
            cls.expected[f"C{n}.PAK"] = {"SHORT.TXT": inputs["SHORT.TXT"]}
        for seed in range(8):
            archives[f"S{seed}.PAK"] = archive(
                stored_member(b"CODES", shrunk_stream(seed), crc=0, size=1 << 20, method=SHRUNK), short)
        for seed in range(6):
            archives[f"R{seed}.PAK"] = archive(
                stored_member(b"STREAM", reduced_stream(seed), crc=0, size=50000, method=REDUCED4 - seed % 4),
                short)
        # 257 is freed by the clear while it is the previous code, and is
        # handed out again as the child of itself: its chain never ends.
        loop = Bits()
        for code in (65, 66, 257, 256, 2, 67, 257):
            loop.put(code, 9)
        archives["LOOP.PAK"] = archive(stored_member(b"LOOP", loop.bytes(), crc=0, size=10, method=SHRUNK))
        # The first code is free (300): the code about to be assigned then
        # leads into it, and a free code has no string to follow.
        broken = Bits()
        for code in (300, 257):
            broken.put(code, 9)
        archives["BROKEN.PAK"] = archive(stored_member(b"BROKEN", broken.bytes(), crc=0, size=10, method=SHRUNK))
        cls.runs = {}
        commands = []
        for name, data in archives.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
            for program, suffix in (("GORAX", "A"), ("GORAXREF", "B")):
                os.mkdir(os.path.join(folder, name[:-4] + suffix))
                commands.append(f"{program}.EXE {name} {name[:-4] + suffix}")
        results = dosbox.run_dos(folder, commands, dosbox.program("DOSRUN.EXE"), timeout=600)
        for n, name in enumerate(archives):
            cls.runs[name] = [(os.path.join(folder, name[:-4] + suffix), results[2 * n + i])
                              for i, suffix in enumerate("AB")]

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @staticmethod
    def files_in(directory):
        files = {}
        for name in sorted(os.listdir(directory)):
            with open(os.path.join(directory, name), "rb") as written:
                files[name] = written.read()
        return files

    def test_both_loops_leave_the_same_files_screen_and_exit_code(self):
        for name, ((ours, run), (reference, reference_run)) in self.runs.items():
            with self.subTest(name):
                # The messages name the target directory, which differs.
                reference_lines = [line.replace(name[:-4] + "B\\", name[:-4] + "A\\") for line in reference_run.lines()]
                self.assertEqual(run.lines(), reference_lines)
                self.assertEqual(run.exit_code, reference_run.exit_code)
                files = self.files_in(ours)
                self.assertEqual({k: zlib.crc32(v) for k, v in files.items()},
                                 {k: zlib.crc32(v) for k, v in self.files_in(reference).items()})

    def test_pakmade_members_come_out_as_they_went_in(self):
        for name, expected in self.expected.items():
            (ours, run), _ = self.runs[name]
            with self.subTest(name):
                files = self.files_in(ours)
                for file, data in expected.items():
                    self.assertEqual(files.get(file), data, file)
                if name.startswith("M"):
                    self.assertEqual((run.exit_code, run.lines()), (0, []))

    def test_the_streams_reach_the_loops_paths(self):
        # The crafted streams end in each of the ways a stream can end.
        endings = set()
        for name, ((_, run), _) in self.runs.items():
            screen = "\n".join(run.lines())
            if "Stack Overflow (8192)!" in screen:
                endings.add("loop")
            elif "Invalid code encountered!" in screen:
                endings.add("invalid")
            elif "fails CRC check" in screen or "is damaged" in screen:
                endings.add("damaged")
        self.assertEqual(endings, {"loop", "invalid", "damaged"})


if __name__ == "__main__":
    unittest.main()
