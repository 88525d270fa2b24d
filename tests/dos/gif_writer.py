"""Writes plain GIF files for the DOS scenarios and the benchmark.

The code stream holds only literal codes: a clear code comes again before
the decoder's table would make the codes one bit wider, so every code has
the minimum code size + 1 bits. Any GIF reader decodes such a file.
"""

import struct


def _colour_table_bits(entries: int) -> int:
    bits = 0
    while (2 << bits) < entries:
        bits += 1
    return bits


def _table_bytes(palette: list[tuple[int, int, int]]) -> bytes:
    size = 2 << _colour_table_bits(len(palette))
    padded = list(palette) + [(0, 0, 0)] * (size - len(palette))
    return b"".join(bytes(entry) for entry in padded)


def literal_code_stream(pixels: bytes, min_code_size: int) -> bytes:
    """The image data: minimum code size byte, sub-blocks, terminator."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    per_clear = max(1, (1 << min_code_size) - 2)
    codes = []
    for start in range(0, len(pixels), per_clear):
        codes.append(clear)
        codes.extend(pixels[start : start + per_clear])
    codes.append(end)
    accumulator = bits = 0
    packed = bytearray()
    for code in codes:
        accumulator |= code << bits
        bits += width
        while bits >= 8:
            packed.append(accumulator & 0xFF)
            accumulator >>= 8
            bits -= 8
    if bits:
        packed.append(accumulator & 0xFF)
    data = bytearray([min_code_size])
    for start in range(0, len(packed), 255):
        block = packed[start : start + 255]
        data.append(len(block))
        data += block
    data.append(0)
    return bytes(data)


def interlaced_order(height: int) -> list[int]:
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows.extend(range(start, height, step))
    return rows


def gif_bytes(
    width: int,
    height: int,
    pixels: bytes,
    global_palette: list[tuple[int, int, int]] | None = None,
    local_palette: list[tuple[int, int, int]] | None = None,
    interlaced: bool = False,
    min_code_size: int = 8,
    before_image: bytes = b"",
) -> bytes:
    """A GIF89a file with one image; `pixels` in display order."""
    screen_flags = 0
    if global_palette:
        screen_flags = 0x80 | 0x70 | _colour_table_bits(len(global_palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, screen_flags, 0, 0)
    if global_palette:
        out += _table_bytes(global_palette)
    out += before_image
    image_flags = 0x40 if interlaced else 0
    if local_palette:
        image_flags |= 0x80 | _colour_table_bits(len(local_palette))
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, image_flags)
    if local_palette:
        out += _table_bytes(local_palette)
    if interlaced:
        pixels = b"".join(pixels[y * width : (y + 1) * width] for y in interlaced_order(height))
    out += literal_code_stream(pixels, min_code_size)
    out += b";"
    return bytes(out)


# A graphic control extension, as nearly every GIF since 1989 has one.
GRAPHIC_CONTROL = b"\x21\xf9\x04\x00\x00\x00\x00\x00"
