"""Shows GORAX.EXE at work in headless DOSBox.

Makes sample archives with pakmake (one per method, and one with the best
method per member), an archive with a few things wrong in it, runs GORAX.EXE
on each in DOSBox the way the installer does ("GORAX archive dir\\"), and
prints what the DOS screen showed and what landed on the disk.

    python3 -m demo.gorax_demo [BUILD_DIR]    (from the tree's top)
"""
import hashlib
import os
import shutil
import subprocess
import sys

import dosbox
from tests.pak_members import archive, stored_member

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

# pakmake's method and the 8.3 name it gets on the DOS disk.
METHODS = {"store": "STORE", "shrink": "SHRINK", "reduce1": "RED1", "reduce2": "RED2",
           "reduce3": "RED3", "reduce4": "RED4", "best": "BEST"}


def sample_files(folder):
    """A few files of the kinds a package of the time carried."""
    files = {}
    with open(os.path.join(TOP, "README.md"), "rb") as readme:
        files["README.TXT"] = readme.read().replace(b"\n", b"\r\n")
    source = b"".join(open(os.path.join(TOP, "extractor", name), "rb").read()
                      for name in sorted(os.listdir(os.path.join(TOP, "extractor")))
                      if name.endswith((".cpp", ".h")))
    files["SOURCE.TXT"] = source
    files["TABLE.BIN"] = bytes((i * i) % 251 for i in range(40000))
    files["RUNS.DAT"] = b"\x90" * 3000 + b"A" * 5000 + bytes(range(256)) * 8
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)
    return files


def troubled_archive(path):
    """Stored members: one with a wrong CRC-32, one with a method GORAX does
    not know, one whose name climbs out of the target directory, one fine."""
    with open(path, "wb") as out:
        out.write(archive(
            stored_member(b"BADCRC.TXT", b"abc", crc=0),
            stored_member(b"NEWER.DOC", b"deflated data", method=8),
            stored_member(b"..\\AUTOEXEC.BAT", b"@echo gotcha\r\n"),
            stored_member(b"FINE.TXT", b"all is well\r\n")))


def show(title, result):
    print(f"--- {title}: exit code {result.exit_code}")
    text = result.screen_text()
    print("    screen: " + ("(nothing: GORAX is silent when all goes well)" if not text else ""))
    for row in text.split("\n") if text else []:
        print("    | " + row)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    gorax = os.path.join(build, "dos", "GORAX.EXE")
    dosrun = os.path.join(build, "dos", "DOSRUN.EXE")
    pakmake = os.path.join(build, "tools", "pakmake")
    work = os.path.join(build, "demo")  # everything the demo makes stays in the build directory
    shutil.rmtree(work, ignore_errors=True)
    source = os.path.join(work, "src")
    disk = os.path.join(work, "disk")
    os.makedirs(source)
    os.makedirs(disk)

    files = sample_files(source)
    print(f"GORAX.EXE: {os.path.getsize(gorax)} bytes")
    print("Sample files: " + ", ".join(f"{name} ({len(data)} bytes)" for name, data in files.items()))
    commands = []
    for method, short in METHODS.items():
        archive = short + ".PAK"
        made = subprocess.run([pakmake, "-m", method, os.path.join(disk, archive), *files], cwd=source,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if made.returncode != 0:
            sys.exit(f"pakmake -m {method} failed (exit code {made.returncode}): {made.stderr.strip()}")
        target = "O_" + short
        os.makedirs(os.path.join(disk, target))
        commands.append(f"GORAX.EXE {archive} {target}\\")
    troubled_archive(os.path.join(disk, "TROUBLE.PAK"))
    os.makedirs(os.path.join(disk, "O_TROUB", "SUB"))
    commands.append("GORAX.EXE TROUBLE O_TROUB\\SUB\\")
    commands.append("GORAX.EXE MISSING.PAK")
    shutil.copyfile(gorax, os.path.join(disk, "GORAX.EXE"))

    results = dosbox.run_dos(disk, commands, dosrun, timeout=300)
    for command, result in zip(commands, results):
        show(command, result)
        target = command.split()[2].rstrip("\\") if len(command.split()) > 2 else None
        if not target:
            continue
        folder = os.path.join(disk, *target.split("\\"))
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                continue
            with open(path, "rb") as written:
                data = written.read()
            original = files.get(name)
            verdict = "" if original is None else ("  same as the original" if data == original else "  DIFFERENT")
            print(f"    {target}\\{name}: {len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()[:16]}{verdict}")
    escaped = os.path.exists(os.path.join(disk, "O_TROUB", "AUTOEXEC.BAT"))
    print("--- ..\\AUTOEXEC.BAT written outside the target: " + ("YES (fault!)" if escaped else "no"))


if __name__ == "__main__":
    main()
