"""GORAX.EXE's speed in DOSBox at a fixed cycle count, per method, so that
later changes can be compared (bytes of output per second of emulated time).

    python3 -m bench.dos_speed [--build build] [--kilobytes 384] [--cycles 30000] [--runs 3]

Makes the same text and binary inputs as extract_speed.py (half each), one
archive per method with pakmake, and runs GORAX.EXE on each in a DOSBox
session of its own with `cycles=fixed N` and the normal core. The time of a
session with an empty archive (DOSBox's start and end) is taken off; the
shortest of `runs` sessions counts. Wall-clock figures: run it on an idle
machine.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dosbox
from bench.extract_speed import make_binary, make_text
from tests import pak_members

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

METHODS = ["store", "shrink", "reduce1", "reduce2", "reduce3", "reduce4"]


def session_seconds(folder, archive, dosrun, cycles):
    config = {"cpu": {"core": "normal", "cycles": f"fixed {cycles}"}}
    shutil.rmtree(os.path.join(folder, "OUT"), ignore_errors=True)
    os.mkdir(os.path.join(folder, "OUT"))
    start = time.perf_counter()
    [result] = dosbox.run_dos(folder, [f"GORAX.EXE {archive} OUT"], dosrun, timeout=600, config=config)
    elapsed = time.perf_counter() - start
    if result.exit_code != 0 or result.lines():
        raise RuntimeError(f"GORAX.EXE {archive}: exit {result.exit_code}, {result.lines()}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--kilobytes", type=int, default=384, help="output size per archive")
    parser.add_argument("--cycles", type=int, default=30000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    dosrun = os.path.join(build, "dos", "DOSRUN.EXE")
    pakmake = os.path.join(build, "tools", "pakmake")
    size = args.kilobytes * 1024 // 2
    with tempfile.TemporaryDirectory(prefix="gorax-dos-speed-") as folder:
        shutil.copy(os.path.join(build, "dos", "GORAX.EXE"), folder)
        source = os.path.join(folder, "SRC")
        os.mkdir(source)
        inputs = {"TEXT.TXT": make_text(size, 1), "BINARY.BIN": make_binary(size, 2)}
        for name, data in inputs.items():
            with open(os.path.join(source, name), "wb") as out:
                out.write(data)
        for method in METHODS:
            subprocess.run([pakmake, "-m", method, os.path.join(folder, method[:1].upper() + method[-1].upper()
                            + ".PAK"), *inputs], cwd=source, check=True, stdout=subprocess.DEVNULL)
        shutil.rmtree(source)
        with open(os.path.join(folder, "EMPTY.PAK"), "wb") as out:
            out.write(pak_members.archive())
        base = min(session_seconds(folder, "EMPTY.PAK", dosrun, args.cycles) for _ in range(args.runs))
        total = sum(len(d) for d in inputs.values())
        print(f"GORAX.EXE in DOSBox, cycles=fixed {args.cycles}, core=normal; {total} bytes out per archive; "
              f"empty session {base:.2f} s taken off")
        for method in METHODS:
            archive = method[:1].upper() + method[-1].upper() + ".PAK"
            seconds = min(session_seconds(folder, archive, dosrun, args.cycles) for _ in range(args.runs)) - base
            print(f"  {method:8s} {seconds:7.2f} s  {total / seconds:9.0f} bytes/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
