"""GORAX.EXE's instructions per output byte for every method, on text and on
binary input, and SHOWGIF.EXE's instructions per pixel, in DOSBox at a fixed
cycle count.

    python3 -m bench.dos_speed [--build build] [--kilobytes 192] [--cycles 30000] [--ticks 100]
                               [--methods store,shrink,...] [--no-picture]

DOSBox's normal core with `cycles=fixed N` runs N cycles in each emulated
millisecond, one instruction a cycle (a repeated string instruction one for
each repetition), and the BIOS timer counts emulated time whatever the host's
load. TIMEIT.EXE (tests/dos/tools) runs a program R times and reports the
timer ticks (1/18.2 s) they took, so instructions = ticks x 54.9 ms x N; DOS's
own services are DOSBox's and cost next to none. Each archive holds one
member of the given size, made by pakmake from extract_speed.py's text or
binary input (the same bytes on every run); R runs on an archive with no
member (start-up, the command line, the end) are taken off, and what is left
is divided by R and the member's size. R is chosen for each archive from a
first short session so that its runs take about `--ticks` ticks: the
resolution is one tick, 1 % at 100.

The picture: SHOWGIF /DUMP on a 640 x 480, 256-colour picture made by Pillow
(bench/gif_speed.py's), less the same on a 1 x 1 picture, divided by the
pixels: the mode set and the frame read back into the dump cost both runs
alike, so what is left is decoding and drawing.

bench/dos_profile.py counts the same instructions exactly, per routine, under
an emulated DOS of our own.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

import dosbox
from bench.extract_speed import make_binary, make_text
from tests import pak_members

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

METHODS = ["store", "shrink", "reduce1", "reduce2", "reduce3", "reduce4"]
# 8.3 names: the method's letter and digit, then T(ext) or B(inary).
CODES = {"store": "ST", "shrink": "SH", "reduce1": "R1", "reduce2": "R2", "reduce3": "R3", "reduce4": "R4"}
INPUTS = {"T": ("text", make_text, 1), "B": ("binary", make_binary, 2)}
TICK_MS = 1000 / 18.2065
EMPTY_RUNS = 500


def timed_session(folder, jobs, cycles, timeout=1800):
    """Runs `jobs` (label, runs, program line) as TIMEIT lines in one DOSBox
    session and returns the ticks of each label."""
    lines = [f"TIMEIT.EXE {runs} {line} > {label}.TXT" for label, runs, line in jobs]
    config = {"cpu": {"core": "normal", "cycles": f"fixed {cycles}"}}
    with tempfile.TemporaryDirectory(prefix="dosbox-") as private:
        conf = os.path.join(private, "dosbox.conf")
        dosbox.write_config(conf, folder, "C", lines, config=config)
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=private)
        subprocess.run(["timeout", str(timeout), dosbox.dosbox_path(), "-conf", conf, "-noconsole", "-exit"],
                       cwd=private, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
    ticks = {}
    for label, runs, line in jobs:
        path = os.path.join(folder, f"{label}.TXT")
        with open(path, encoding="ascii", errors="replace") as text:
            words = next(row for row in text.read().splitlines() if row.startswith("TICKS")).split()
        os.remove(path)
        if int(words[5]) != 0:
            raise SystemExit(f"{line}: {words[5]} of {runs} runs failed (exit code not 0)")
        ticks[label] = int(words[1])
    return ticks


def calibrated(folder, jobs, cycles, target):
    """Each job (label, line) run often enough to take about `target` ticks:
    one short session with two runs each to find out how many."""
    first = timed_session(folder, [(label, 2, line) for label, line in jobs], cycles)
    runs = {label: max(2, math.ceil(target / max(first[label] / 2, 0.25))) for label, _ in jobs}
    ticks = timed_session(folder, [(label, runs[label], line) for label, line in jobs], cycles)
    return {label: (ticks[label], runs[label]) for label, _ in jobs}


def instructions(ticks, cycles):
    return ticks * TICK_MS * cycles


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--kilobytes", type=int, default=192, help="size of each member")
    parser.add_argument("--cycles", type=int, default=30000)
    parser.add_argument("--ticks", type=int, default=100, help="timer ticks each archive's runs should take")
    parser.add_argument("--methods", default=",".join(METHODS))
    parser.add_argument("--no-picture", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    pakmake = os.path.join(build, "tools", "pakmake")
    methods = args.methods.split(",")
    size = args.kilobytes * 1024
    with tempfile.TemporaryDirectory(prefix="gorax-dos-speed-") as folder:
        for name in ("GORAX.EXE", "SHOWGIF.EXE", "TIMEIT.EXE"):
            shutil.copy(os.path.join(build, "dos", name), folder)
        source = os.path.join(folder, "SRC")
        os.mkdir(source)
        for letter, (_, make, seed) in INPUTS.items():
            with open(os.path.join(source, f"{letter}.DAT"), "wb") as out:
                out.write(make(size, seed))
        jobs = []
        for method in methods:
            for letter in INPUTS:
                archive = CODES[method] + letter + ".PAK"
                subprocess.run([pakmake, "-m", method, os.path.join(folder, archive), f"{letter}.DAT"], cwd=source,
                               check=True, stdout=subprocess.DEVNULL)
                jobs.append((CODES[method] + letter, f"GORAX.EXE {archive} OUT"))
        shutil.rmtree(source)
        os.mkdir(os.path.join(folder, "OUT"))
        with open(os.path.join(folder, "EMPTY.PAK"), "wb") as out:
            out.write(pak_members.archive())
        empty = timed_session(folder, [("EMPTY", EMPTY_RUNS, "GORAX.EXE EMPTY.PAK OUT")], args.cycles)["EMPTY"]
        empty_per_run = instructions(empty, args.cycles) / EMPTY_RUNS
        results = calibrated(folder, jobs, args.cycles, args.ticks)

        print(f"GORAX.EXE in DOSBox, core=normal, cycles=fixed {args.cycles}: instructions per output byte "
              f"({size} bytes a member; a run on an empty archive, {empty_per_run:.0f} instructions, taken off)")
        print(f"{'method':10} {'text':>9} {'binary':>9}   (timer ticks / runs)")
        for method in methods:
            figures, detail = [], []
            for letter in INPUTS:
                ticks, runs = results[CODES[method] + letter]
                per_byte = (instructions(ticks, args.cycles) / runs - empty_per_run) / size
                figures.append(f"{per_byte:9.2f}")
                detail.append(f"{ticks}/{runs}")
            print(f"{method:10} {' '.join(figures)}   ({', '.join(detail)})")

        if not args.no_picture:
            picture_per_pixel(folder, args)
    return 0


def import_pillow():
    try:
        import PIL  # noqa: F401
        return True
    except ImportError:
        pass
    # Debian's python3-pil lives in the system interpreter's path.
    system_packages = "/usr/lib/python3/dist-packages"
    if not os.path.isdir(os.path.join(system_packages, "PIL")):
        return False
    sys.path.append(system_packages)
    try:
        import PIL  # noqa: F401,F811
        return True
    except ImportError:
        return False


def picture_per_pixel(folder, args):
    from bench.gif_speed import make_picture
    from tools.distribution import gif_writer

    have_pil = import_pillow()
    if not have_pil:
        print("notice: Pillow (python3-pil) is not available; the 640 x 480 picture is our own writer's")
    make_picture(os.path.join(folder, "BIG.GIF"), have_pil)
    gif_writer.write_gif(os.path.join(folder, "DOT.GIF"), 1, 1, [(0, 0, 0), (255, 255, 255)], b"\x01")
    results = calibrated(folder, [("BIG", "SHOWGIF.EXE /DUMP:D BIG.GIF"), ("DOT", "SHOWGIF.EXE /DUMP:D DOT.GIF")],
                         args.cycles, args.ticks)
    (big, big_runs), (dot, dot_runs) = results["BIG"], results["DOT"]
    per_pixel = (instructions(big, args.cycles) / big_runs - instructions(dot, args.cycles) / dot_runs) / (640 * 480)
    print(f"SHOWGIF.EXE /DUMP, 640 x 480 picture{' made by Pillow' if have_pil else ''}, less a 1 x 1 one: "
          f"{per_pixel:.2f} instructions per pixel ({big}/{big_runs}, {dot}/{dot_runs})")


if __name__ == "__main__":
    sys.exit(main())
