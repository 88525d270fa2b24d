#!/usr/bin/env python3
"""Packing speed and memory of pakmake against zip on a real tree.

    python3 -m bench.pack_speed --build build [--tree DIR] [--rounds 3] [--levels 1,6,9]
                                [--zip-levels 1,6,9] [--work DIR]

Archives a whole tree (the machine's /usr/include unless --tree is given)
with pakmake at each of the levels (`-6` is its default: for each file the
smaller of stored and shrunk) and with `zip -r` at each of the zip levels,
the runs in turn, round after round, so that a change in the machine's
speed meets them alike. Each run writes a fresh archive. For every run the
wall time and the child's peak memory (its maximum resident set, from
wait4) are taken; the times are medians over the rounds, each ratio the
median of the rounds' ratios, the memory the largest seen.

The goals: pakmake's default at most 1.0 x the wall time of `zip -r -6`,
pakmake -1 at most 0.5 x, and pakmake's peak memory at most 256 MB at every
level. The figures depend on the cores: pakmake compresses on every core,
zip on one; the number of cores is printed with them. The exit code is 0
when the goals are met, 1 when one is missed, 2 when something else went
wrong (zip missing: scripts/install-packages.sh installs it).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench.compare_compression import run_reporting_errors

GOALS = {"default / zip -6": 1.0, "-1 / zip -6": 0.5}
MEMORY_GOAL_MB = 256
DEFAULT_LEVEL = 6


def timed(command, cwd):
    """Wall seconds and the child's peak resident set in MB."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            errors.seek(0)
            raise RuntimeError("%s failed with exit code %d: %s" % (" ".join(command), child.returncode,
                                                                     errors.read().decode("utf-8", "replace").strip()))
    return seconds, usage.ru_maxrss / 1024.0


def tree_size(tree):
    files, total = 0, 0
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                files += 1
                total += os.path.getsize(path)
    return files, total


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"), help="build directory holding tools/pakmake")
    parser.add_argument("--tree", default="/usr/include", help="the tree to archive")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--levels", default="1,6,9", help="pakmake's levels")
    parser.add_argument("--zip-levels", default="1,6,9", help="zip's levels")
    parser.add_argument("--work", help="where the archives go (default: a temporary directory)")
    args = parser.parse_args()
    pakmake = os.path.abspath(os.path.join(args.build, "tools", "pakmake"))
    zip_program = shutil.which("zip")
    if not os.access(pakmake, os.X_OK):
        print("missing %s (build the pakmake target first)" % pakmake, file=sys.stderr)
        return 2
    if zip_program is None:
        print("zip is not installed (scripts/install-packages.sh installs it)", file=sys.stderr)
        return 2
    tree = os.path.abspath(args.tree)
    if not os.path.isdir(tree):
        print("no directory %s" % tree, file=sys.stderr)
        return 2
    levels = [int(level) for level in args.levels.split(",")]
    zip_levels = [int(level) for level in args.zip_levels.split(",")]
    files, total = tree_size(tree)
    cores = os.cpu_count() or 1
    print("tree %s: %d files, %.1f MB; %d cores; %d rounds" % (tree, files, total / 1e6, cores, args.rounds))

    def name(tool, level):
        return "pakmake -%d%s" % (level, " (default)" if level == DEFAULT_LEVEL else "") if tool == "pakmake" \
            else "zip -r -%d" % level

    runs = [("pakmake", level) for level in levels] + [("zip", level) for level in zip_levels]
    times = {run: [] for run in runs}
    memory = {run: 0.0 for run in runs}
    sizes = {}
    with tempfile.TemporaryDirectory(prefix="pack-speed-", dir=args.work) as work:
        parent, base = os.path.split(tree)
        for _ in range(args.rounds):
            for tool, level in runs:
                archive = os.path.join(work, "%s%d.%s" % (tool, level, "pak" if tool == "pakmake" else "zip"))
                if os.path.exists(archive):
                    os.unlink(archive)
                if tool == "pakmake":
                    command = [pakmake, "-q", "-%d" % level, archive, base]
                else:
                    command = [zip_program, "-q", "-r", "-%d" % level, archive, base]
                seconds, peak = timed(command, parent or "/")
                times[(tool, level)].append(seconds)
                memory[(tool, level)] = max(memory[(tool, level)], peak)
                sizes[(tool, level)] = os.path.getsize(archive)

    print()
    print("%-22s %10s %10s %12s %8s" % ("run", "seconds", "MB/s", "archive MB", "peak MB"))
    for run in runs:
        median = statistics.median(times[run])
        print("%-22s %10.3f %10.1f %12.2f %8.1f" % (name(*run), median, total / median / 1e6, sizes[run] / 1e6,
                                                      memory[run]))
    ratios = {}
    if ("zip", 6) in times:
        for level, label in ((DEFAULT_LEVEL, "default / zip -6"), (1, "-1 / zip -6")):
            if ("pakmake", level) in times:
                rounds = [mine / theirs for mine, theirs in zip(times[("pakmake", level)], times[("zip", 6)])]
                ratios[label] = statistics.median(rounds)
    print()
    met = True
    for label, ratio in ratios.items():
        goal = GOALS[label]
        met = met and ratio <= goal
        print("pakmake %s: %.2f (goal <= %.1f, %d cores)" % (label, ratio, goal, cores))
    peak = max(memory[run] for run in runs if run[0] == "pakmake")
    met = met and peak <= MEMORY_GOAL_MB
    print("pakmake's peak memory: %.1f MB (goal <= %d MB)" % (peak, MEMORY_GOAL_MB))
    for level in levels:
        if ("zip", 6) in sizes:
            print("pakmake -%d's archive: %.1f%% of zip -6's" % (level, 100.0 * sizes[("pakmake", level)]
                                                               / sizes[("zip", 6)]))
    print("goals: %s" % ("met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(run_reporting_errors(main))
