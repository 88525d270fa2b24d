"""The package's archives, read from the table the installer is compiled
with (install/package_archives.def), so that the distribution builder and
the tests know the same archives, in the same order, as the installer.

The file is a list of PACKAGE_ARCHIVE(...) rows of C tokens: a name, a
number, string literals and true/false. Comments are passed over."""

import ast
import os
import re
from typing import NamedTuple

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "install", "package_archives.def")

TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/|[A-Za-z_]\w*|\d+|[(),]|\s+', re.S)


class PackageArchive(NamedTuple):
    field: str
    offset: int
    archive: str
    message: str
    below: str
    redirection: str
    skipped_when_empty: bool
    stand_in_key: str
    stand_in_path: str


def _value(token: str):
    if token.startswith('"'):
        return ast.literal_eval(token)  # the table's escapes (\\ and \") read alike in C and Python
    if token.isdigit():
        return int(token)
    return {"true": True, "false": False}.get(token, token)


def read_rows(path: str = TABLE) -> list[PackageArchive]:
    with open(path, encoding="ascii") as table:
        text = table.read()
    tokens, at = [], 0
    while at < len(text):
        match = TOKEN.match(text, at)
        if not match:
            raise ValueError(f"{path}: cannot read {text[at:at + 20]!r}")
        at = match.end()
        token = match.group()
        if not token.isspace() and not token.startswith(("//", "/*")):
            tokens.append(token)
    rows, i = [], 0
    while i < len(tokens):
        if tokens[i] != "PACKAGE_ARCHIVE" or tokens[i + 1] != "(":
            raise ValueError(f"{path}: a row must be PACKAGE_ARCHIVE(...), not {tokens[i]!r}")
        values, i = [], i + 2
        while tokens[i] != ")":
            values.append(_value(tokens[i]))
            i += 1
            if tokens[i] == ",":
                i += 1
        i += 1
        if len(values) != len(PackageArchive._fields):
            raise ValueError(f"{path}: row {len(rows) + 1} has {len(values)} columns, not {len(PackageArchive._fields)}")
        rows.append(PackageArchive(*values))
    return rows
