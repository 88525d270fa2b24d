"""`make dosbox`: DOSBox in a window with the distribution disk in drive A,
as the floppy image the build made (a copy in BUILD_DIR/demo/desktop/, since
DOSBox writes to the image it mounts and the installer unpacks INSTALL.DAT
onto it), a hard disk as drive C holding the file-sharing stand-in
(SHARE.COM, loaded: it tells programs that file sharing is loaded; it is not
on the floppy), and INSTALL ready to be typed at A:\\.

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
    floppy = os.path.join(work, "TAVERO.IMG")
    shutil.copyfile(os.path.join(build, "TAVERO.IMG"), floppy)
    shutil.copyfile(os.path.join(build, "dos", "SHARE.COM"), os.path.join(disk, "SHARE.COM"))
    conf = os.path.join(work, "dosbox.conf")
    config = {"sdl": {"output": "surface"}, "speaker": {"pcspeaker": "true"}, "mixer": {"nosound": "false"}}
    dosbox.write_config(conf, disk, "C", ["C:\\SHARE.COM", "A:", "echo.",
                                          "echo Type INSTALL (or INSTALL -NOVESA for text only) and press Enter."],
                        config, setup=[f'imgmount a "{floppy}" -t floppy'])
    # The window stays open after the installer: no "exit" at the end.
    with open(conf, encoding="cp437") as text:
        lines = text.read().rstrip("\n").split("\n")
    if lines and lines[-1] == "exit":
        lines.pop()
    with open(conf, "w", encoding="cp437") as text:
        text.write("\n".join(lines) + "\n")
    print(f"DOSBox with the floppy {floppy} in drive A and {disk} as drive C.")
    subprocess.run([dosbox.dosbox_path(), "-conf", conf], check=False)


if __name__ == "__main__":
    main()
