"""Writes small archives of stored members from Python, for cases that need
an exact name, date or CRC in a member header: each member is a local header,
its name and its data; the member list ends with a central-directory
signature, where the extractor stops reading."""

import struct
import zlib

LOCAL_HEADER = b"PK\x03\x04"
CENTRAL_HEADER = b"PK\x01\x02"
DOS_DATE_1990_06_15 = (1990 - 1980) << 9 | 6 << 5 | 15
DOS_TIME_12_34_56 = 12 << 11 | 34 << 5 | 56 // 2


def stored_member(name: bytes, data: bytes, crc: int | None = None,
                  date: int = DOS_DATE_1990_06_15, time: int = DOS_TIME_12_34_56) -> bytes:
    """One stored member; `crc` defaults to the right CRC-32 of `data`."""
    if crc is None:
        crc = zlib.crc32(data)
    header = struct.pack("<4sHHHHHIIIHH", LOCAL_HEADER, 10, 0, 0, time, date, crc,
                         len(data), len(data), len(name), 0)
    return header + name + data


def stored_archive(members: list[tuple]) -> bytes:
    """Members given as stored_member's arguments, (name, data) or (name,
    data, crc), then the central-directory signature (and the rest of an
    empty central header)."""
    return b"".join(stored_member(*member) for member in members) + CENTRAL_HEADER + bytes(42)
