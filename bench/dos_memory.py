"""How much DOS memory GORAX.EXE really takes, measured in DOSBox.

MEMLEFT.EXE runs GORAX with only N paragraphs left in the largest free
block. For each kind of archive the smallest N that still works is found by
sweeping N ever more finely; the differences between the thresholds are what
GORAX obtains from DOS on top of its own block:

  load     GORAX is loaded at all (its block after start-up, plus what DOS
           needs to start it)
  stored   the two I/O buffers are obtained (a stored member extracts)
  shrunk   the unshrink tables are obtained as well
  reduced  the unreduce tables are obtained as well

    python3 -m bench.dos_memory [BUILD_DIR]    (from the tree's top)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import dosbox

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def program_paragraphs(path):
    """What DOS must give the program and what its start-up keeps: the PSP,
    the load image and the header's minimum extra memory, in paragraphs."""
    with open(path, "rb") as exe:
        _, last, pages, _, header, minimum = struct.unpack("<2sHHHHH", exe.read(12))
    image = (pages * 512 - (512 - last if last else 0)) // 16 - header
    return 16 + image + minimum


def works(kind, result):
    text = result.screen_text()
    if result.exit_code is None or result.exit_code == 255:
        return False  # MEMLEFT could not load GORAX
    if kind == "load":
        return True
    return "Not enough memory" not in text


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    dos = os.path.join(build, "dos")
    with tempfile.TemporaryDirectory(prefix="gorax-memory-") as folder:
        for program in ("GORAX.EXE", "MEMLEFT.EXE"):
            shutil.copy(os.path.join(dos, program), folder)
        sample = os.path.join(folder, "SAMPLE.TXT")
        with open(sample, "wb") as out:
            out.write(b"".join(open(os.path.join(TOP, "README.md"), "rb").read() for _ in range(4)))
        pakmake = os.path.join(build, "tools", "pakmake")
        for kind, method in (("stored", "store"), ("shrunk", "shrink"), ("reduced", "reduce4")):
            subprocess.run([pakmake, "-m", method, kind.upper()[:7] + ".PAK", "SAMPLE.TXT"], cwd=folder,
                           check=True, stdout=subprocess.DEVNULL)
        os.remove(sample)
        archives = {"load": "NONE.PAK", "stored": "STORED.PAK", "shrunk": "SHRUNK.PAK", "reduced": "REDUCED.PAK"}

        thresholds = {}
        for kind, archive in archives.items():
            low, high = 0, 16000  # low fails, high works
            step = 1000
            while high - low > 1:
                probes = list(range(low + step, high, step)) or [low + 1]
                commands = [f"MEMLEFT.EXE {n} GORAX.EXE {archive}" for n in probes]
                results = dosbox.run_dos(folder, commands, os.path.join(dos, "DOSRUN.EXE"), timeout=300)
                for n, result in zip(probes, results):
                    if works(kind, result):
                        high = min(high, n)
                    else:
                        low = max(low, n)
                step = max(1, step // 20)
            thresholds[kind] = high

    block = program_paragraphs(os.path.join(dos, "GORAX.EXE"))
    print(f"GORAX.EXE keeps {block} paragraphs ({block * 16} bytes) after start-up")
    print("smallest free paragraphs that work:")
    for kind, paragraphs in thresholds.items():
        print(f"  {kind:8s} {paragraphs:6d} paragraphs ({paragraphs * 16} bytes)")
    # Above the program's own block, what a run needs also holds the copy of
    # the environment that DOS makes for the child; the table figures, as
    # differences of two runs, hold nothing but the tables and their MCBs.
    beyond = thresholds["stored"] - block
    print(f"beyond its block, for the I/O buffers (and the child's environment copy): {beyond} paragraphs")
    for kind in ("shrunk", "reduced"):
        tables = thresholds[kind] - thresholds["stored"]
        print(f"{kind} member: tables {tables} paragraphs ({tables * 16} bytes, one MCB paragraph per block "
              f"included); beyond its block while extracting one: {tables + beyond} paragraphs")

if __name__ == "__main__":
    main()
