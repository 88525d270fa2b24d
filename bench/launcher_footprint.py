#!/usr/bin/env python3
"""The launcher's footprint and cost, measured in DOSBox.

Footprint: the largest free memory block CHILD.EXE sees when the shell
starts it, and when LAUNCH.EXE starts it through RunProgram with the program
swapped out to EMS, XMS or a file. The difference must be the resident area
(88 paragraphs and its memory control block) and LAUNCH's environment block
(with its MCB), nothing more.

Cost: the time of RUNS child runs through each medium (LAUNCH /R, one
RunProgram per run: resolution, swap-out, the child, read-back) against the
same runs started directly (TIMEIT, no swapping), in BIOS timer ticks of
1/18.2 s, so the difference per run is what swapping the program's image
out and back costs.

    python3 -m bench.launcher_footprint build [--runs 500]    (from the tree's top)
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import dosbox
from tests.dos.launcher_runs import reports

MEDIA = [("EMS", "0001"), ("XMS", "0002"), ("file", "0004")]
TICK_MS = 1000 / 18.2065


def run_session(folder: str, lines: list[str], timeout: int) -> None:
    with tempfile.TemporaryDirectory(prefix="dosbox-") as private:
        conf = os.path.join(private, "dosbox.conf")
        dosbox.write_config(conf, folder, "C", lines, setup=["SET TMP=C:\\SWAP"])
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=private)
        subprocess.run(["timeout", str(timeout), dosbox.dosbox_path(), "-conf", conf, "-noconsole", "-exit"],
                       cwd=private, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)


def ticks(folder: str, name: str) -> tuple[int, int]:
    with open(os.path.join(folder, name), encoding="ascii") as text:
        # LAUNCH's own RESULT line comes first when TIMEIT runs it.
        words = next(line for line in text.read().splitlines() if line.startswith("TICKS")).split()
    return int(words[1]), int(words[5])


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build directory (its dos/ holds LAUNCH.EXE, CHILD.EXE, TIMEIT.EXE)")
    parser.add_argument("--runs", type=int, default=2000)
    args = parser.parse_args()
    programs = os.path.join(args.build, "dos")
    with tempfile.TemporaryDirectory(prefix="launchbench-") as folder:
        for name in ("LAUNCH.EXE", "CHILD.EXE", "TIMEIT.EXE"):
            shutil.copy(os.path.join(programs, name), folder)
        os.mkdir(os.path.join(folder, "SWAP"))
        lines = ["CHILD.EXE REPORT"]
        lines += [f"LAUNCH.EXE /O:{options} CHILD.EXE REPORT > NUL" for _, options in MEDIA]
        lines.append(f"TIMEIT.EXE {args.runs} CHILD.EXE EXIT 0 > T0.TXT")
        lines += [f"TIMEIT.EXE 1 LAUNCH.EXE /O:{options} /R:{args.runs:X} CHILD.EXE EXIT 0 > T{n}.TXT"
                  for n, (_, options) in enumerate(MEDIA, start=1)]
        run_session(folder, lines, timeout=600)
        with open(os.path.join(folder, "CHILD.TXT"), encoding="cp437") as text:
            sections = reports(text.read().splitlines())
        direct_ticks, direct_failed = ticks(folder, "T0.TXT")

        direct = sections[0]["largest"]
        print(f"Largest free block seen by the child, in paragraphs (started by the shell: {direct:#06x} = {direct * 16} bytes)")
        print(f"{'medium':8} {'largest':>9} {'less':>6}  resident+MCB  environment+MCB  other")
        ok = True
        for (medium, _), section in zip(MEDIA, sections[1:]):
            psp = next(owner for _, owner, size, _ in section["blocks"] if size == 88)
            ours = [size for _, owner, size, _ in section["blocks"] if owner == psp]
            environment = sum(ours) - 88
            less = direct - section["largest"]
            other = less - 89 - (environment + 1)
            ok &= other == 0
            print(f"{medium:8} {section['largest']:#9x} {less:6}  {89:12}  {environment + 1:15}  {other:5}")

        print()
        with open(os.path.join(programs, "LAUNCH.map"), encoding="ascii") as link_map:
            paragraphs = next(int(line.split()[0], 16) for line in link_map if "ProgramParagraphs = " in line)
        stream = paragraphs - 88
        print(f"{args.runs} runs of CHILD.EXE EXIT 0 (BIOS ticks of {TICK_MS:.1f} ms); each run through LAUNCH")
        print(f"swaps out and reads back {stream} paragraphs ({stream * 16} bytes) of LAUNCH.EXE")
        print(f"{'started':12} {'ticks':>6} {'ms per run':>11} {'swap cost per run':>18}")
        direct_ms = direct_ticks * TICK_MS / args.runs
        print(f"{'directly':12} {direct_ticks:6} {direct_ms:11.2f} {'':>18}")
        for n, (medium, _) in enumerate(MEDIA, start=1):
            medium_ticks, failed = ticks(folder, f"T{n}.TXT")
            ok &= failed == 0
            per_run = medium_ticks * TICK_MS / args.runs
            print(f"{'via ' + medium:12} {medium_ticks:6} {per_run:11.2f} {per_run - direct_ms:15.2f} ms")
        ok &= direct_failed == 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
