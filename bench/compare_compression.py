#!/usr/bin/env python3
"""Compression of pakmake against the compressors of the period.

Every member of the real archives in the fixtures directory that was shrunk
or reduced (methods 1 to 5) is extracted with our gorax, compressed again by
pakmake with the same method, checked by extracting pakmake's archive with
gorax once more, and the two compressed sizes are printed side by side.

    bench/compare_compression.py --build build [--fixtures DIR] [--jobs N]

The goal: no member larger than the period compressor made it, and the
total at least 3% smaller. The exit code is 0 when the goal is met, 1 when
it is missed, 2 when something else went wrong.
"""
import argparse
import concurrent.futures
import csv
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

METHODS = {"shrunk": ("shrink", 1), "reduced1": ("reduce1", 2), "reduced2": ("reduce2", 3),
           "reduced3": ("reduce3", 4), "reduced4": ("reduce4", 5)}


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_gorax(gorax, archive_dir, archive_name, target_dir):
    # gorax upper-cases the archive name, as its DOS original does, so it is
    # run beside the archive with the bare (upper-case) name.
    os.makedirs(target_dir, exist_ok=True)
    result = subprocess.run([gorax, archive_name, target_dir], cwd=archive_dir,
                            stdin=subprocess.DEVNULL, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("gorax %s failed with exit code %d" % (archive_name, result.returncode))


def first_member(archive_path):
    """Method and compressed size from the first local header."""
    with open(archive_path, "rb") as f:
        header = f.read(30)
    signature, _, _, method, _, _, _, compressed, size, _, _ = struct.unpack("<IHHHHHIIIHH", header)
    if signature != 0x04034B50:
        raise RuntimeError("%s: no local header" % archive_path)
    return method, compressed, size


def recompress(pakmake, gorax, work, row):
    source_dir = os.path.join(work, "period", row["archive"])
    method_word, method_number = METHODS[row["method"]]
    mine_dir = os.path.join(work, "mine", row["archive"], hashlib.md5(row["member"].encode()).hexdigest()[:8])
    os.makedirs(mine_dir, exist_ok=True)
    archive = os.path.join(mine_dir, "OURS.PAK")
    result = subprocess.run([pakmake, "-m", method_word, archive, row["member"]], cwd=source_dir,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("pakmake failed on %s: %s" % (row["member"], result.stderr.strip()))
    method, compressed, size = first_member(archive)
    if method != method_number or size != int(row["size"]):
        raise RuntimeError("pakmake wrote method %d, size %d for %s" % (method, size, row["member"]))
    back = os.path.join(mine_dir, "back")
    run_gorax(gorax, mine_dir, "OURS.PAK", back)
    if sha256_of(os.path.join(back, row["member"])) != row["sha256"]:
        raise RuntimeError("%s/%s: pakmake's %s member does not extract to the original"
                           % (row["archive"], row["member"], method_word))
    return compressed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="build directory holding gorax and tools/pakmake")
    parser.add_argument("--fixtures", default=os.path.join(here, "..", "..", "shared", "fixtures", "zip"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    gorax = os.path.abspath(os.path.join(args.build, "gorax"))
    pakmake = os.path.abspath(os.path.join(args.build, "tools", "pakmake"))
    fixtures = os.path.abspath(args.fixtures)
    for tool in (gorax, pakmake):
        if not os.access(tool, os.X_OK):
            print("missing %s (build the gorax and pakmake targets first)" % tool, file=sys.stderr)
            return 2

    with open(os.path.join(fixtures, "MEMBERS.tsv"), newline="") as f:
        rows = [r for r in csv.DictReader(f, delimiter="\t") if r["method"] in METHODS]

    with tempfile.TemporaryDirectory(prefix="pak-compare-") as work:
        for archive in sorted({r["archive"] for r in rows}):
            run_gorax(gorax, fixtures, archive, os.path.join(work, "period", archive))
        for r in rows:
            extracted = os.path.join(work, "period", r["archive"], r["member"])
            if sha256_of(extracted) != r["sha256"]:
                print("gorax did not extract %s/%s correctly" % (r["archive"], r["member"]), file=sys.stderr)
                return 2
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            ours = list(pool.map(lambda r: recompress(pakmake, gorax, work, r), rows))

    print("%-13s %-13s %-9s %10s %10s %10s %8s" % ("archive", "member", "method", "size", "period", "pakmake", "change"))
    total_period = total_ours = 0
    larger = []
    for r, mine in zip(rows, ours):
        period = int(r["compressed"])
        total_period += period
        total_ours += mine
        change = 100.0 * (mine - period) / period
        mark = "  LARGER" if mine > period else ""
        if mine > period:
            larger.append(r)
        print("%-13s %-13s %-9s %10s %10d %10d %+7.2f%%%s"
              % (r["archive"], r["member"], r["method"], r["size"], period, mine, change, mark))
    change = 100.0 * (total_ours - total_period) / total_period
    print("%-13s %-13s %-9s %10s %10d %10d %+7.2f%%" % ("total", "%d members" % len(rows), "", "",
                                                         total_period, total_ours, change))
    met = not larger and change <= -3.0
    print("goal (no member larger, total at least 3%% smaller): %s" % ("met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
