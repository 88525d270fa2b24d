"""A FAT floppy image for DOS tests that need a real DOS disk rather than a
mounted host folder (whose root lists "." and ".."): made with mkfs.fat,
filled and read back with mtools (Debian packages dosfstools and mtools).
DOSBox mounts it with `imgmount a C:\\NAME.IMG -t floppy`."""

import os
import subprocess
import tempfile


def make_floppy(path: str, files: dict[str, bytes]) -> None:
    """A 1.44 MB image holding `files` (DOS names, "\\" between directories)."""
    subprocess.run(["mkfs.fat", "-C", path, "1440"], check=True, capture_output=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in files.items():
            parts = name.split("\\")
            for depth in range(1, len(parts)):
                subprocess.run(["mmd", "-D", "s", "-i", path, "::/" + "/".join(parts[:depth])], capture_output=True)
            source = os.path.join(scratch, "data")
            with open(source, "wb") as out:
                out.write(data)
            subprocess.run(["mcopy", "-o", "-i", path, source, "::/" + "/".join(parts)], check=True, capture_output=True)


def floppy_files(path: str) -> dict[str, bytes]:
    """Every file on the image, by its DOS path ("SUB\\X.TXT"), with its bytes."""
    listing = subprocess.run(["mdir", "-i", path, "-b", "-/", "::/"], check=True, capture_output=True, text=True)
    files = {}
    for line in listing.stdout.splitlines():
        if not line.startswith("::/") or line.endswith("/"):
            continue
        data = subprocess.run(["mcopy", "-i", path, line, "-"], check=True, capture_output=True).stdout
        files[line[3:].replace("/", "\\")] = data
    return files
