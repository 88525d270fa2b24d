"""The package files the installer copies, in its order, read from the table
it is compiled with (install/package_files.cpp: the string literals of
PackageFiles, PackageFileCount of them), so that the builder checks a
package folder against the installer itself."""

import os
import re

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "install", "package_files.cpp")
HEADER = os.path.join(os.path.dirname(SOURCE), "package_files.h")


def read_package_files(source: str = SOURCE, header: str = HEADER) -> list[str]:
    with open(source, encoding="ascii") as text:
        code = text.read()
    with open(header, encoding="ascii") as text:
        count = re.search(r"PackageFileCount\s*=\s*(\d+)", text.read())
    table = re.search(r"PackageFiles\[PackageFileCount\]\s*=\s*\{(.*?)\};", code, re.S)
    if not table or not count:
        raise ValueError(f"{source}: no table PackageFiles[PackageFileCount] (or no PackageFileCount in {header})")
    names = re.findall(r'"([^"\\]*)"', table.group(1))
    if len(names) != int(count.group(1)) or re.sub(r'"[^"\\]*"|[\s,]', "", table.group(1)):
        raise ValueError(f"{source}: PackageFiles is not {count.group(1)} plain string literals")
    return names


PACKAGE_FILES = read_package_files()
