"""Builds the distribution disk from a package folder (package_folder.py says
its layout): the installer and the extractor, INSTALL.DAT with the package
files, the package's archives, the three pictures and DCREATE.BAT in a
folder (the build's dist/), and the same disk as a 1.44 MB floppy image.

    python3 -m tools.distribution.make_distribution --package DIR --pakmake PATH --programs DIR
            --out DIR --parts DIR --image PATH [--method NAME=METHOD ...]    (from the tree's top)

`--programs` is the folder of the built DOS programs (INSTALL.EXE and
GORAX.EXE go on the disk). `--parts` gets what went into each archive, one
folder per archive under its name on the disk, so that tests and the image
writer know the tree an installation must leave. `--method` gives an
archive (NAME as in archives/NAME) a pakmake method other than best.

Before it writes anything the package folder is judged whole; then the disk,
its parts and its image are made beside OUT, PARTS and IMAGE, the image is
checked to hold the disk and, with it, INSTALL.DAT's files unpacked at its
root as the installer unpacks them; only then are the three swapped in. A
refusal prints one line per fault, leaves the disk there was as it was, and
ends with exit code 1. At the end it prints the room left on the floppy.
"""

import argparse
import os
import shutil
import subprocess
import sys

from tools.distribution import floppy_image, package_folder

DISK_PROGRAMS = ("INSTALL.EXE", "GORAX.EXE")
DEFAULT_METHOD = "best"


Refused = package_folder.Refused


def scratch_of(path: str) -> str:
    return path.rstrip("/") + ".new"


def remove(path: str) -> None:
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def lay_out(package: package_folder.Package, pakmake: str, programs: str, out: str, parts: str,
            methods: dict[str, str]) -> None:
    """The disk in `out` and its archives' files in `parts`, both new."""
    pakmake = os.path.abspath(pakmake)  # it runs in each archive's folder
    os.makedirs(out)
    os.makedirs(parts)
    for archive in package.archives:
        folder = os.path.join(parts, archive.disk_name)
        os.mkdir(folder)
        for name, source in archive.members:
            shutil.copy2(source, os.path.join(folder, name))
        method = methods.get(archive.disk_name.rpartition(".")[0].lower(), DEFAULT_METHOD)
        members = [name for name, _ in archive.members]
        run = subprocess.run(
            [pakmake, "-m", method, "-9", "--dos", os.path.abspath(os.path.join(out, archive.disk_name))] + members,
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
        )
        if run.returncode != 0:
            said = run.stderr.strip().splitlines()
            raise Refused([f"{archive.disk_name}: pakmake ended with {run.returncode}: {said[-1] if said else ''}"])
    for name, data in package.pictures:
        with open(os.path.join(out, name), "wb") as picture:
            picture.write(data)
    shutil.copyfile(package.first_run, os.path.join(out, "DCREATE.BAT"))
    for program in DISK_PROGRAMS:
        shutil.copyfile(os.path.join(programs, program), os.path.join(out, program))


def swap_in(made: list[tuple[str, str]]) -> None:
    """Each (new, final) pair: the new one takes the final one's place."""
    for new, final in made:
        old = final.rstrip("/") + ".old"
        remove(old)
        if os.path.lexists(final):
            os.rename(final, old)
        os.rename(new, final)
        remove(old)


def build(package_dir: str, pakmake: str, programs: str, out: str, parts: str, image: str,
          methods: dict[str, str] | None = None) -> None:
    """Raises Refused (the disk there was stays as it was) or lays it all out."""
    methods = {name.lower(): method for name, method in (methods or {}).items()}
    package = package_folder.check(package_dir)
    missing = [os.path.join(programs, name) for name in DISK_PROGRAMS if not os.path.isfile(os.path.join(programs, name))]
    known = {archive.disk_name.rpartition(".")[0].lower() for archive in package.archives[1:]}
    faults = [f"{path}: missing: build the DOS programs first" for path in missing]
    faults += [f"--method {name}: no archive of that name" for name in methods if name not in known]
    if faults:
        raise Refused(faults)
    made = [(scratch_of(out), out), (scratch_of(parts), parts), (scratch_of(image), image)]
    for new, _ in made:
        remove(new)
    try:
        lay_out(package, pakmake, programs, made[0][0], made[1][0], methods)
        try:
            floppy_image.write_image(made[0][0], os.path.join(made[1][0], "INSTALL.DAT"), made[2][0])
        except floppy_image.NoRoom as refusal:
            raise Refused([f"{image}: {refusal}"])
        swap_in(made)
    finally:
        for new, _ in made:
            remove(new)


def run(package_dir: str, pakmake: str, programs: str, out: str, parts: str, image: str,
        methods: dict[str, str] | None = None) -> None:
    """build(), then the room left printed; a refusal's lines go to
    standard error and end the program with exit code 1."""
    try:
        build(package_dir, pakmake, programs, out, parts, image, methods)
    except package_folder.Refused as refusal:
        for line in refusal.lines:
            print(f"make_distribution: {line}", file=sys.stderr)
        sys.exit(1)
    print(f"{out}/: the distribution disk from {package_dir}/")
    print(floppy_image.describe(image, os.path.join(parts, "INSTALL.DAT")))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--package", "--pakmake", "--programs", "--out", "--parts", "--image"):
        parser.add_argument(option, required=True)
    parser.add_argument("--method", action="append", default=[], metavar="NAME=METHOD",
                        help="the pakmake method of archive NAME (default best)")
    arguments = parser.parse_args()
    methods = {}
    for given in arguments.method:
        name, equals, method = given.partition("=")
        if not equals or not name or not method:
            parser.error(f"--method {given}: NAME=METHOD")
        methods[name] = method
    run(arguments.package, arguments.pakmake, arguments.programs, arguments.out, arguments.parts,
        arguments.image, methods)


if __name__ == "__main__":
    main()
