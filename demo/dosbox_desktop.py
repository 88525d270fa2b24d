"""`make dosbox`: DOSBox in a window, the distribution disk the build made
mounted as drive C (a copy in BUILD_DIR/demo/desktop/, so the build's own
stays as it is), the file-sharing stand-in loaded (SHARE.COM, at the root of
drive C, not on the disk: it tells programs that file sharing is loaded), and
INSTALL ready to be typed at the prompt.

    python3 -m demo.dosbox_desktop [BUILD_DIR]    (from the tree's top)
"""
import os
import shutil
import subprocess
import sys

import dosbox

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    work = os.path.join(build, "demo", "desktop")
    if os.path.isdir(work):
        shutil.rmtree(work)
    disk = os.path.join(work, "C")
    os.makedirs(disk)
    shutil.copytree(os.path.join(build, "dist"), os.path.join(disk, "DIST"))
    shutil.copyfile(os.path.join(build, "dos", "SHARE.COM"), os.path.join(disk, "SHARE.COM"))
    conf = os.path.join(work, "dosbox.conf")
    config = {"sdl": {"output": "surface"}, "speaker": {"pcspeaker": "true"}, "mixer": {"nosound": "false"}}
    dosbox.write_config(conf, disk, "C", ["C:\\SHARE.COM", "cd \\DIST", "echo.",
                                          "echo Type INSTALL (or INSTALL -NOVESA for text only) and press Enter."],
                        config)
    # The window stays open after the installer: no "exit" at the end.
    with open(conf, encoding="cp437") as text:
        lines = text.read().rstrip("\n").split("\n")
    if lines and lines[-1] == "exit":
        lines.pop()
    with open(conf, "w", encoding="cp437") as text:
        text.write("\n".join(lines) + "\n")
    print(f"DOSBox with {disk} as drive C: the installer is in C:\\DIST.")
    subprocess.run([dosbox.dosbox_path(), "-conf", conf], check=False)


if __name__ == "__main__":
    main()
