#!/usr/bin/env python3
"""Compression of pakmake against the compressors of the period.

Every member of the real archives in the fixtures directory that was shrunk
or reduced (methods 1 to 5) is extracted with our gorax, compressed again by
pakmake at its smallest level (-9) twice, with the same method and with the
smallest of every method (-m best), each checked by extracting pakmake's
archive with gorax once more, and the compressed sizes are printed side by
side.

    python3 -m bench.compare_compression --build build [--fixtures DIR] [--jobs N] [--level 9]

Members that gorax cannot take out of a period archive (the imploded
ones) are left out and named; every shrunk or reduced member must come out
whole. The goal, at -9: no member larger than the period compressor made
it, and the total with the same methods at most 92% of its bytes. The total
of the smallest methods is given beside it; it is not held to the goal, as
the period's members were made with the method asked of it, not the best
one. The exit code is 0 when the goal is met, 1 when it is missed, 2 when
something else went wrong.
"""
import argparse
import concurrent.futures
import csv
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile

GOAL_PERCENT = 92.0
METHOD_NAMES = {0: "stored", 1: "shrunk", 2: "reduced1", 3: "reduced2", 4: "reduced3", 5: "reduced4"}
SKIPPING = re.compile(rb"^gorax: (.*): (?:compression method \d+ \(.*\)|encrypted), which gorax cannot decode$",
                      re.MULTILINE)

METHODS = {"shrunk": ("shrink", 1), "reduced1": ("reduce1", 2), "reduced2": ("reduce2", 3),
           "reduced3": ("reduce3", 4), "reduced4": ("reduce4", 5)}


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_gorax(gorax, archive_dir, archive_name, target_dir, skipped=None):
    """Extracts a whole archive. gorax names each member it cannot decode in
    a line "gorax: NAME: ..., which gorax cannot decode" and then ends with
    exit code 1; those names are
    added to `skipped` when it is given, and a run that skipped members is
    an error when it is not."""
    # Run beside the archive, with its bare name.
    os.makedirs(target_dir, exist_ok=True)
    result = subprocess.run([gorax, archive_name, target_dir], cwd=archive_dir,
                            stdin=subprocess.DEVNULL, capture_output=True)
    names = [m.group(1).decode("latin-1") for m in SKIPPING.finditer(result.stderr)]
    if result.returncode == 0 and not names:
        return
    if result.returncode == 1 and names and skipped is not None:
        skipped.update((archive_name, name) for name in names)
        return
    raise RuntimeError("gorax %s failed with exit code %d: %s"
                       % (archive_name, result.returncode, result.stderr.decode("latin-1").strip()))


def first_member(archive_path):
    """Method and compressed size from the first local header."""
    with open(archive_path, "rb") as f:
        header = f.read(30)
    signature, _, _, method, _, _, _, compressed, size, _, _ = struct.unpack("<IHHHHHIIIHH", header)
    if signature != 0x04034B50:
        raise RuntimeError("%s: no local header" % archive_path)
    return method, compressed, size


def recompress(pakmake, gorax, work, row, method_word, level):
    """Compresses one member with METHOD_WORD, or with the smallest of every
    method when it is None; returns the method written and its compressed
    size."""
    source_dir = os.path.join(work, "period", row["archive"])
    mine_dir = os.path.join(work, "mine", method_word or "best", row["archive"],
                            hashlib.md5(row["member"].encode()).hexdigest()[:8])
    os.makedirs(mine_dir, exist_ok=True)
    archive = os.path.join(mine_dir, "OURS.PAK")
    choice = ["-m", method_word or "best", "-%d" % level]
    result = subprocess.run([pakmake] + choice + [archive, row["member"]], cwd=source_dir,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("pakmake failed on %s: %s" % (row["member"], result.stderr.strip()))
    method, compressed, size = first_member(archive)
    wanted = METHODS[row["method"]][1] if method_word else method
    if method != wanted or size != int(row["size"]):
        raise RuntimeError("pakmake wrote method %d, size %d for %s" % (method, size, row["member"]))
    back = os.path.join(mine_dir, "back")
    run_gorax(gorax, mine_dir, "OURS.PAK", back)
    if sha256_of(os.path.join(back, row["member"])) != row["sha256"]:
        raise RuntimeError("%s/%s: pakmake's %s member does not extract to the original"
                           % (row["archive"], row["member"], method_word or "chosen"))
    return method, compressed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="build directory holding gorax and tools/pakmake")
    parser.add_argument("--fixtures", default=os.path.join(here, "..", "..", "shared", "fixtures", "zip"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--level", type=int, default=9, help="pakmake's level, 1 to 9 (the goal holds at 9)")
    args = parser.parse_args()
    gorax = os.path.abspath(os.path.join(args.build, "gorax"))
    pakmake = os.path.abspath(os.path.join(args.build, "tools", "pakmake"))
    fixtures = os.path.abspath(args.fixtures)
    for tool in (gorax, pakmake):
        if not os.access(tool, os.X_OK):
            print("missing %s (build the gorax and pakmake targets first)" % tool, file=sys.stderr)
            return 2

    with open(os.path.join(fixtures, "MEMBERS.tsv"), newline="") as f:
        listed = list(csv.DictReader(f, delimiter="\t"))
    rows = [r for r in listed if r["method"] in METHODS]

    skipped = set()
    with tempfile.TemporaryDirectory(prefix="pak-compare-") as work:
        for archive in sorted({r["archive"] for r in rows}):
            run_gorax(gorax, fixtures, archive, os.path.join(work, "period", archive), skipped)
        for r in rows:
            extracted = os.path.join(work, "period", r["archive"], r["member"])
            if (r["archive"], r["member"]) in skipped or sha256_of(extracted) != r["sha256"]:
                print("gorax did not extract %s/%s correctly" % (r["archive"], r["member"]), file=sys.stderr)
                return 2
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            same = pool.map(lambda r: recompress(pakmake, gorax, work, r, METHODS[r["method"]][0], args.level), rows)
            chosen = pool.map(lambda r: recompress(pakmake, gorax, work, r, None, args.level), rows)
            ours = [(s[1], c) for s, c in zip(list(same), list(chosen))]

    print("%-13s %-13s %-9s %10s %10s %10s %8s %10s %-8s %8s"
          % ("archive", "member", "method", "size", "period", "pakmake", "ours", "chosen", "as", "ours"))
    by_method = {}
    larger = []
    for r, (mine, (chosen_method, chosen)) in zip(rows, ours):
        period = int(r["compressed"])
        totals = by_method.setdefault(r["method"], [0, 0, 0, 0])
        totals[0] += 1
        totals[1] += period
        totals[2] += mine
        totals[3] += chosen
        mark = "  LARGER" if max(mine, chosen) > period else ""
        if mark:
            larger.append(r)
        print("%-13s %-13s %-9s %10s %10d %10d %7.2f%% %10d %-8s %7.2f%%%s"
              % (r["archive"], r["member"], r["method"], r["size"], period, mine, 100.0 * mine / period,
                 chosen, METHOD_NAMES.get(chosen_method, str(chosen_method)), 100.0 * chosen / period, mark))
    print()
    total_period = sum(t[1] for t in by_method.values())
    total_ours = sum(t[2] for t in by_method.values())
    total_chosen = sum(t[3] for t in by_method.values())
    for method in METHODS:
        if method in by_method:
            count, period, mine, chosen = by_method[method]
            print("%-27s %-9s %10s %10d %10d %7.2f%% %10d %-8s %7.2f%%"
                  % ("%d members" % count, method, "", period, mine, 100.0 * mine / period,
                     chosen, "", 100.0 * chosen / period))
    same_percent = 100.0 * total_ours / total_period
    percent = 100.0 * total_chosen / total_period
    print("%-27s %-9s %10s %10d %10d %7.2f%% %10d %-8s %7.2f%%"
          % ("total, %d members" % len(rows), "", "", total_period, total_ours, same_percent,
             total_chosen, "", percent))
    for archive, member in sorted(skipped):
        method = next((r["method"] for r in listed if r["archive"] == archive and r["member"] == member), "?")
        print("left out: %s/%s (%s: gorax skips it)" % (archive, member, method))
    met = not larger and same_percent <= GOAL_PERCENT
    print("pakmake -%d, same methods: %.2f%% of the period's bytes; the smallest of every method: %.2f%%"
          % (args.level, same_percent, percent))
    print("goal (no member larger, the same methods at most %g%% of the period's bytes): %s"
          % (GOAL_PERCENT, "met" if met else "MISSED"))
    return 0 if met else 1


def run_reporting_errors(main_function):
    """The exit code of main_function, or 2 after printing the error of a
    run that went wrong (a RuntimeError); the benchmarks share it."""
    try:
        return main_function()
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(run_reporting_errors(main))
