#!/usr/bin/env python3
"""Speed of the splash screens' GIF decoder against giflib and Pillow, per
size class, and SHOWGIF.EXE's instructions per pixel on DOS, in one run.

    python3 -m bench.gif_speed --build build [--runs 21] [--rounds 5] [--no-dos] [--dosbox CYCLES]

Host: every shared fixture picture (../shared/fixtures/gif) of class a or b
that has a reference, plus a 640 x 480 picture made here with Pillow, each
decoded `runs` times by our decoder (build/bench/gif_decode_speed), by
giflib (bench/giflib_decode.c, compiled here against libgif-dev) and by
Pillow (Image.open + load, in this process): the median per file. The three
take turns for `rounds` rounds; per size class and round, the sum of our
medians over the files a peer decoded, divided by the peer's sum, is the
ratio, and the median of the rounds' ratios is quoted (with their range).
Size classes by the image's pixels: under 4096, 4096 to 65535, 65536 to
307199, and 640 x 480 (307200) and larger. Pillow and libgif-dev are
installed through scripts/install-packages.sh when missing; a peer that is
still missing is skipped with a notice.

DOS: SHOWGIF /DUMP on the 640 x 480 picture under the DOS instruction
profiler (bench/dos_profile_video.py): the exact instructions per pixel of
decoding and drawing, as DOSBox's normal core counts cycles, and where they
went. With --dosbox CYCLES the same in DOSBox itself (core=normal,
cycles=fixed CYCLES, one instruction a cycle): sessions showing the picture
four times and a 1 x 1 picture as often, the difference of the shortest of
three sessions each as emulated time, times the cycles per millisecond.
That needs a host that keeps up with the cycle count: on the team's machine
it does at 10000, not above about 20000 (the figure then comes out too high).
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

SIZE_CLASSES = [
    ("under 4096 pixels", 0, 4096),
    ("4096 to 65535", 4096, 65536),
    ("65536 to 307199", 65536, 307200),
    ("640 x 480 and larger", 307200, None),
]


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
            if os.path.exists(path[:-4] + ".idx"):
                pictures.append(path)
    return pictures


def make_picture(path, have_pil=True):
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
    """Lines "<median us> <pixels> <file>" -> {file: (median or None, pixels)}."""
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = {}
    for line in output.splitlines():
        median, pixels, path = line.split(" ", 2)
        times[path] = (None if median == "-" else float(median), int(pixels))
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
            times[path] = (statistics.median(samples), 0)
        except Exception:  # Pillow refuses a few of the odd ones
            times[path] = (None, 0)
    return times


def class_of(pixels):
    for name, low, high in SIZE_CLASSES:
        if pixels >= low and (high is None or pixels < high):
            return name
    raise ValueError(pixels)


def host_benchmark(build, runs, rounds, work, have_pil, have_giflib):
    generated = os.path.join(work, "generated-640x480.gif")
    make_picture(generated, have_pil)
    paths = fixture_pictures() + [generated]
    timers = {"ours": [os.path.join(build, "bench", "gif_decode_speed"), str(runs)] + paths}
    if have_giflib:
        binary = os.path.join(work, "giflib_decode")
        subprocess.run(["cc", "-O2", "-o", binary, os.path.join(TOP, "bench", "giflib_decode.c"), "-lgif"],
                       check=True)
        timers["giflib"] = [binary, str(runs)] + paths
    peers = [name for name in timers if name != "ours"] + (["Pillow"] if have_pil else [])

    samples = {name: [] for name in ["ours"] + peers}  # per round: {path: (median, pixels)}
    for _ in range(rounds):
        for name, command in timers.items():
            samples[name].append(run_timer(command))
        if have_pil:
            samples["Pillow"].append(pillow_times(paths, runs))
    pixels = {path: samples["ours"][0][path][1] for path in paths}

    def median_time(name, path):
        values = [round_[path][0] for round_ in samples[name]]
        return None if None in values else statistics.median(values)

    print(f"\nhost decoding, microseconds: the median of {runs} decodes, the median over {rounds} rounds")
    print(f"{'picture':44} {'pixels':>9} {'ours':>9}" + "".join(f" {name:>9}" for name in peers))
    for path in paths:
        label = os.path.relpath(path, FIXTURES) if path != generated else "generated 640x480"
        row = f"{label[:44]:44} {pixels[path]:9d} {median_time('ours', path):9.1f}"
        for name in peers:
            value = median_time(name, path)
            row += f" {value:9.1f}" if value is not None else f" {'-':>9}"
        print(row)

    print("\nours / peer per size class: the sum of our medians over the files the peer decoded, "
          "divided by its sum; median of the rounds (lowest - highest)")
    print(f"{'size class':24} {'files':>5}" + "".join(f" {'ours / ' + name:>26}" for name in peers))
    results = {}
    for name_class, _, _ in SIZE_CLASSES:
        members = [path for path in paths if class_of(pixels[path]) == name_class]
        row = f"{name_class:24} {len(members):5d}"
        for name in peers:
            ratios = []
            for ours_round, peer_round in zip(samples["ours"], samples[name]):
                both = [p for p in members if peer_round[p][0] is not None and ours_round[p][0] is not None]
                if both:
                    ratios.append(sum(ours_round[p][0] for p in both) / sum(peer_round[p][0] for p in both))
            if ratios:
                results[(name_class, name)] = statistics.median(ratios)
                row += f" {statistics.median(ratios):12.2f} ({min(ratios):.2f} - {max(ratios):.2f})"
            else:
                row += f" {'-':>26}"
        print(row)
    mine = median_time("ours", generated)
    print(f"generated 640x480: ours {mine:.0f} us" +
          "".join(f", {name} {median_time(name, generated):.0f} us" for name in peers
                  if median_time(name, generated) is not None))
    return generated, results


def dos_profile(build, picture, top):
    from bench.dos_profile_video import showgif_per_pixel

    print("\nSHOWGIF.EXE on DOS, under the instruction profiler (DOSBox's normal core's count):")
    per_pixel, _, _ = showgif_per_pixel(build, picture, top=top)
    print(f"SHOWGIF.EXE, decode and draw of the 640 x 480 picture: {per_pixel:.2f} instructions a pixel")
    return per_pixel


def dosbox_per_pixel(build, picture, cycles, count=4):
    import dosbox
    from tools.distribution import gif_writer

    programs = os.path.join(build, "dos")
    config = {"cpu": {"core": "normal", "cycles": f"fixed {cycles}"}}
    timings = {}
    for label in ("640x480", "1x1"):
        samples = []
        for _ in range(3):
            with tempfile.TemporaryDirectory(prefix="gifbench-") as folder:
                shutil.copy(os.path.join(programs, "SHOWGIF.EXE"), folder)
                target = os.path.join(folder, "P.GIF")
                if label == "640x480":
                    shutil.copy(picture, target)
                else:
                    gif_writer.write_gif(target, 1, 1, [(0, 0, 0), (255, 255, 255)], b"\x01")
                line = "SHOWGIF.EXE /DUMP:D" + " P.GIF" * count
                start = time.perf_counter()
                result = dosbox.run_dos(folder, [line], os.path.join(programs, "DOSRUN.EXE"), timeout=600,
                                        config=config)[0]
                samples.append(time.perf_counter() - start)
                if result.exit_code != 0:
                    raise SystemExit(f"SHOWGIF ended with {result.exit_code}")
        timings[label] = min(samples)
    per_picture = (timings["640x480"] - timings["1x1"]) / count
    per_pixel = per_picture * 1000 * cycles / (640 * 480)
    print(f"\nDOSBox (core=normal, cycles=fixed {cycles}), SHOWGIF /DUMP with {count} pictures, shortest of 3 "
          f"sessions: 640x480 {timings['640x480']:.2f} s, 1x1 {timings['1x1']:.2f} s; "
          f"{per_picture * 1000:.0f} ms a picture, {per_pixel:.1f} instructions a pixel")
    return per_pixel


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-dos", action="store_true")
    parser.add_argument("--top", type=int, default=8, help="routines of SHOWGIF's profile listed")
    parser.add_argument("--dosbox", type=int, metavar="CYCLES", help="also measure in DOSBox at this cycle count")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    have_pil, have_giflib = ensure_peers()
    with tempfile.TemporaryDirectory(prefix="gifbench-") as work:
        picture, _ = host_benchmark(build, args.runs, args.rounds, work, have_pil, have_giflib)
        if not args.no_dos:
            dos_profile(build, picture, args.top)
            if args.dosbox:
                dosbox_per_pixel(build, picture, args.dosbox)


if __name__ == "__main__":
    main()
