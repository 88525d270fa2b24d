#!/usr/bin/env python3
"""Speed of the splash screens' GIF decoder against Pillow and giflib, and
the time SHOWGIF.EXE needs in DOSBox for a 640 x 480 picture.

    python3 -m bench.gif_speed --build build [--runs 21] [--dos-pictures 10] [--no-dos]

Host: every shared fixture picture (../shared/fixtures/gif) of class a or b
that has a reference and at least 4096 pixels, plus a 640 x 480 picture made
here with Pillow, each decoded `runs` times by our decoder (build/bench/
gif_decode_speed), by Pillow (Image.open + load, in this process) and by
giflib (bench/giflib_decode.c, compiled here against libgif-dev); medians
per file, the sum of the medians and the ratio ours / peer. Pillow and
libgif-dev are installed through scripts/install-packages.sh when missing;
a peer that is still missing is skipped with a notice.

DOSBox: one session showing the 640 x 480 picture `dos-pictures` times with
SHOWGIF /DUMP and one showing a 1 x 1 picture as often; the difference of
the two sessions' wall-clock times divided by the count is the time one
640 x 480 picture costs beyond the dump (which both sessions write). The
emulated machine runs with cycles=max on the dynamic core, so the figure
depends on the host.
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(os.environ.get("TAVERO_FIXTURES", os.path.join(TOP, "..", "shared", "fixtures")), "gif")


def ensure_peers():
    try:
        import PIL  # noqa: F401
        have_pil = True
    except ImportError:
        have_pil = False
    have_giflib = os.path.exists("/usr/include/gif_lib.h")
    if not (have_pil and have_giflib):
        print("installing the peers (python3-pil, libgif-dev) ...", flush=True)
        subprocess.run([os.path.join(TOP, "scripts", "install-packages.sh"), "python3-pil", "libgif-dev"])
    try:
        import PIL  # noqa: F401,F811
        have_pil = True
    except ImportError:
        # Debian's Pillow belongs to the system's Python; this may be another.
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and subprocess.run(
                [system, "-c", "import PIL"], capture_output=True).returncode == 0:
            os.execv(system, [system, "-m", "bench.gif_speed"] + sys.argv[1:])
        print("notice: Pillow is not available; its column is skipped")
    have_giflib = os.path.exists("/usr/include/gif_lib.h")
    if not have_giflib:
        print("notice: libgif-dev is not available; the giflib column is skipped")
    return have_pil, have_giflib


def fixture_pictures():
    pictures = []
    with open(os.path.join(FIXTURES, "PICTURES.tsv"), newline="") as table:
        for row in csv.DictReader(table, delimiter="\t"):
            if row["class"] not in ("a", "b"):
                continue
            path = os.path.join(FIXTURES, row["source"], row["file"])
            if not os.path.exists(path[:-4] + ".idx"):
                continue
            width, height = (int(v) for v in row["image_ltwh"].split(",")[2].split("x"))
            if width * height >= 4096:
                pictures.append(path)
    return pictures


def make_picture(path, have_pil):
    """A 640 x 480, 256-colour picture with real LZW runs (smooth areas and
    detail), the same bytes on every run."""
    if have_pil:
        from PIL import Image, ImageDraw

        image = Image.new("RGB", (640, 480))
        draw = ImageDraw.Draw(image)
        for y in range(480):
            draw.line([(0, y), (639, y)], fill=(y * 255 // 479, 90, 255 - y * 255 // 479))
        for k in range(40):
            x, y = (k * 97) % 600, (k * 53) % 440
            draw.ellipse([x, y, x + 40 + k, y + 30 + k], fill=((k * 41) % 256, (k * 73) % 256, (k * 19) % 256))
        for k in range(0, 640, 16):
            draw.line([(k, 0), (639 - k, 479)], fill=(255, 255, 255))
        image.quantize(256, dither=Image.Dither.NONE).save(path)
    else:
        from tools.distribution import gif_writer

        pixels = bytes((x // 8 + y // 8) & 0xFF for y in range(480) for x in range(640))
        palette = [(k, 255 - k, (k * 3) & 0xFF) for k in range(256)]
        gif_writer.write_gif(path, 640, 480, palette, pixels)


def run_timer(command):
    """Lines "<median us> <pixels> <file>" -> {file: median or None}."""
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = {}
    for line in output.splitlines():
        median, _, path = line.split(" ", 2)
        times[path] = None if median == "-" else float(median)
    return times


def pillow_times(paths, runs):
    from PIL import Image

    times = {}
    for path in paths:
        samples = []
        try:
            for _ in range(runs):
                start = time.perf_counter()
                with Image.open(path) as image:
                    image.load()
                samples.append((time.perf_counter() - start) * 1e6)
            times[path] = statistics.median(samples)
        except Exception:  # Pillow refuses a few of the odd ones
            times[path] = None
    return times


def host_benchmark(build, runs, work, have_pil, have_giflib):
    generated = os.path.join(work, "generated-640x480.gif")
    make_picture(generated, have_pil)
    paths = fixture_pictures() + [generated]
    ours = run_timer([os.path.join(build, "bench", "gif_decode_speed"), str(runs)] + paths)
    peers = {}
    if have_pil:
        peers["Pillow"] = pillow_times(paths, runs)
    if have_giflib:
        binary = os.path.join(work, "giflib_decode")
        subprocess.run(["cc", "-O2", "-o", binary, os.path.join(TOP, "bench", "giflib_decode.c"), "-lgif"],
                       check=True)
        peers["giflib"] = run_timer([binary, str(runs)] + paths)

    names = list(peers)
    print(f"\nhost decoding, median of {runs} runs, microseconds")
    print(f"{'picture':44} {'ours':>9}" + "".join(f" {name:>9}" for name in names))
    totals = {name: [0.0, 0.0] for name in names}  # ours, peer over files both decoded
    for path in paths:
        label = os.path.relpath(path, FIXTURES) if path != generated else "generated 640x480"
        row = f"{label[:44]:44} {ours[path]:9.1f}"
        for name in names:
            peer = peers[name].get(path)
            row += f" {peer:9.1f}" if peer is not None else f" {'-':>9}"
            if peer is not None:
                totals[name][0] += ours[path]
                totals[name][1] += peer
        print(row)
    for name in names:
        mine, theirs = totals[name]
        print(f"sum over the files {name} decoded: ours {mine / 1000:.2f} ms, {name} {theirs / 1000:.2f} ms, "
              f"ours / {name} = {mine / theirs:.2f}")
    print(f"generated 640x480: ours {ours[generated]:.0f} us" +
          "".join(f", {name} {peers[name][generated]:.0f} us" for name in names if peers[name].get(generated)))
    return generated


def dos_benchmark(build, picture, count):
    import dosbox
    from tools.distribution import gif_writer

    programs = os.path.join(build, "dos")
    timings = {}
    for label, source in (("640x480", picture), ("1x1", None)):
        samples = []
        for _ in range(3):
            with tempfile.TemporaryDirectory(prefix="gifbench-") as folder:
                shutil.copy(os.path.join(programs, "SHOWGIF.EXE"), folder)
                target = os.path.join(folder, "P.GIF")
                if source:
                    shutil.copy(source, target)
                else:
                    gif_writer.write_gif(target, 1, 1, [(0, 0, 0), (255, 255, 255)], b"\x01")
                line = "SHOWGIF.EXE /DUMP:D" + " P.GIF" * count
                start = time.perf_counter()
                result = dosbox.run_dos(folder, [line], os.path.join(programs, "DOSRUN.EXE"), timeout=600)[0]
                samples.append(time.perf_counter() - start)
                if result.exit_code != 0:
                    raise SystemExit(f"SHOWGIF ended with {result.exit_code}")
        timings[label] = statistics.median(samples)
    per_picture = (timings["640x480"] - timings["1x1"]) / count
    print(f"\nDOSBox (cycles=max, dynamic core), SHOWGIF /DUMP with {count} pictures, median of 3 sessions:")
    print(f"  640x480 session {timings['640x480']:.2f} s, 1x1 session {timings['1x1']:.2f} s")
    print(f"  one 640x480 picture beyond the dump: {per_picture * 1000:.0f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--dos-pictures", type=int, default=10)
    parser.add_argument("--no-dos", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    have_pil, have_giflib = ensure_peers()
    with tempfile.TemporaryDirectory(prefix="gifbench-") as work:
        picture = host_benchmark(build, args.runs, work, have_pil, have_giflib)
        if not args.no_dos:
            dos_benchmark(build, picture, args.dos_pictures)


if __name__ == "__main__":
    main()
