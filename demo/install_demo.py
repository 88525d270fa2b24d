"""The main job: a whole installation of Tavero from the distribution disk
the build made, the floppy image TAVERO.IMG in drive A, onto the hard disk
C, in headless DOSBox, as an operator would go through it.

    python3 -m demo.install_demo [BUILD_DIR]    (from the tree's top)

KEYFEED.COM types the keys and records the screen at every key wait; each
screen is printed in ANSI colour as the installation goes, the pictures are
written as picture1.png to picture3.png, and at the end come the installed
tree and the memory the configuration utility had while the installer was
swapped out. Everything is written below BUILD_DIR/demo/install/, the copy of
the floppy that DOSBox writes to as well.
"""
import os
import shutil
import struct
import sys
import threading
import time

import dosbox
from tools.distribution.floppy_image import free_space

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

# Picture 1, the default directory, the prompt before CONFIG, CONFIG's own
# screen (left with Esc), the prompt before the first run, the first run's
# waiting-for-call screen (Esc), the prompt before the archives, the closing
# notes, pictures 2 and 3.
KEYS = "Space Enter Space Esc Space Esc Space Space Space Space"
WHAT = [
    "picture 1", "the directory prompt: Enter takes C:\\TAVERO", "the 49 files copied; before the configuration utility",
    "the configuration utility (a stand-in) waits for Esc", "before the first run",
    "the first run (a stand-in) waits for a call", "before the package archives", "the closing notes",
    "picture 2", "picture 3",
]


def watch(folder, base, done, shown):
    """Prints each record once the next one (or the end) is there."""
    number = 1
    while True:
        current = os.path.join(folder, f"{base}.{number:03d}")
        following = os.path.join(folder, f"{base}.{number + 1:03d}")
        end = os.path.join(folder, f"{base}.END")
        if os.path.exists(current) and (os.path.exists(following) or os.path.exists(end)):
            time.sleep(0.05)
            with open(current, "rb") as record_file:
                record = dosbox.parse_record(record_file.read(), number)
            show(record, folder, 1 + sum(earlier.frame is not None for earlier in shown))
            shown.append(record)
            number += 1
            continue
        if done.is_set() and not os.path.exists(current):
            return
        time.sleep(0.1)


def show(record, folder, picture_number):
    """One screen; a picture goes to pictureN.png, N its number in the sequence."""
    what = WHAT[record.number - 1] if record.number <= len(WHAT) else "after the keys"
    print(f"\n== screen {record.number}: {what} (mode {record.mode:02X}h, waiting for key {record.keys_given + 1})")
    if record.frame is not None:
        picture = os.path.join(folder, "..", f"picture{picture_number}.png")
        dosbox.write_png(picture, record.frame, record.palette)
        print(f"   a 640 x 480 picture in VESA mode 101h, written to {os.path.abspath(picture)}")
    else:
        print(record.ansi())
    sys.stdout.flush()


def tree(root):
    lines = []
    for directory, subdirectories, files in os.walk(root):
        subdirectories.sort()
        depth = os.path.relpath(directory, root).count(os.sep) + (directory != root)
        name = os.path.basename(directory) if directory != root else "C:\\TAVERO"
        lines.append("    " * max(0, depth - 1) + (name + "\\" if directory != root else name))
        for file_name in sorted(files):
            size = os.path.getsize(os.path.join(directory, file_name))
            lines.append("    " * depth + f"{file_name:<13}{size:>7} bytes")
    return "\n".join(lines)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    os.environ.setdefault("DOS_PROGRAMS", os.path.join(build, "dos"))
    work = os.path.join(build, "demo", "install")
    if os.path.isdir(work):
        shutil.rmtree(work)
    folder = os.path.join(work, "C")
    os.makedirs(folder)
    floppy = os.path.join(work, "TAVERO.IMG")
    shutil.copyfile(os.path.join(build, "TAVERO.IMG"), floppy)
    print("The distribution disk, a copy of build/TAVERO.IMG, in drive A; DOSBox runs A:\\INSTALL there, "
          "KEYFEED.COM types:")
    print(f"    {KEYS}")
    print("and answers the file-sharing check as loaded (DOSBox has no SHARE).")

    done, shown, outcome = threading.Event(), [], []

    def run():
        try:
            outcome.extend(dosbox.run_scenarios(
                folder, [dosbox.Scenario("DEMO", "INSTALL.EXE", KEYS, share=True, directory="A:\\")], timeout=600,
                setup=[f'imgmount a "{floppy}" -t floppy']))
        finally:
            done.set()

    runner = threading.Thread(target=run)
    runner.start()
    watch(folder, "DEMO", done, shown)
    runner.join()
    if not outcome:
        sys.exit("DOSBox did not finish the installation")
    end = outcome[0].end
    print(f"\nINSTALL.EXE ended with exit code {end.exit_code} after {end.keys_given} of {end.keys} keys.")
    installed = os.path.join(folder, "TAVERO")
    print("\nThe installed tree:\n" + tree(installed))
    with open(os.path.join(installed, "CONFIG.1"), "rb") as record_file:
        free, psp, _, parent_environment = struct.unpack_from("<HHHH", record_file.read(), 100)
    print(f"\nThe configuration utility had a largest free block of {free * 16} bytes ({free} paragraphs) "
          f"while it ran: the installer kept back its 88-paragraph resident area, that area's control "
          f"block and its environment ({parent_environment} paragraphs and a control block).")
    floppy_free, _, _ = free_space(floppy)
    print(f"\nThe floppy in A: has {floppy_free:,} bytes free now, INSTALL.DAT's files unpacked at its root.")
    pictures = sorted((name for name in os.listdir(work) if name.endswith(".png")), key=lambda n: int(n[7:-4]))
    print("\nThe pictures it showed: " + ", ".join(os.path.join(work, name) for name in pictures))
    sys.exit(0 if end.exit_code == 0 else 1)


if __name__ == "__main__":
    main()
