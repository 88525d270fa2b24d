"""The real archives in the shared fixtures folder and what each member must become.

MEMBERS.tsv has one row per member, in archive order: archive, member name as
stored, method, flags, compressed size, size, CRC-32, sha256 of the content.
"""
import csv
import hashlib
import os
from dataclasses import dataclass

from tests.pak_members import local_headers

FIXTURES = os.environ.get(
    "DOS_FIXTURES",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "fixtures"))
ZIP_FIXTURES = os.path.join(FIXTURES, "zip")

# Methods the extractor decodes; anything else takes the unknown-method path.
DECODED_METHODS = {"stored", "shrunk", "reduced1", "reduced2", "reduced3", "reduced4"}


@dataclass
class Member:
    archive: str
    name: str
    method: str
    size: int
    crc32: str
    sha256: str

    @property
    def decoded(self):
        return self.method in DECODED_METHODS


def members_by_archive():
    """{archive file name: [Member, ...]} in archive order, every archive included."""
    archives = {name: [] for name in sorted(os.listdir(ZIP_FIXTURES)) if name.upper().endswith(".ZIP")}
    with open(os.path.join(ZIP_FIXTURES, "MEMBERS.tsv"), newline="") as table:
        for row in csv.DictReader(table, delimiter="\t"):
            archives[row["archive"]].append(Member(
                row["archive"], row["member"], row["method"], int(row["size"]), row["crc32"], row["sha256"]))
    return archives


def sha256_of(path):
    with open(path, "rb") as content:
        return hashlib.sha256(content.read()).hexdigest()


def local_header_times(archive_path):
    """{member name: (DOS date, DOS time)} from the local headers, front to back."""
    with open(archive_path, "rb") as archive:
        headers = local_headers(archive.read())
    return {header.name.decode("cp437"): (header.mod_date, header.mod_time) for header in headers}


def expected_unknown_method_lines(member_name):
    return ["Unknown compression method used on " + member_name, "Skipping " + member_name + " ..."]
