"""Writes GIF pictures: 8-bit indices, LZW codes of up to 12 bits, optional
interlaced row order and local colour table. Only what our pictures need:
one image per file, no extensions.

    write_gif(path, width, height, palette, pixels, interlaced=False, local_palette=None, fill_table=False)

`palette` is a list of (red, green, blue) triples (2 to 256 of them; the
table is padded to a power of two), `pixels` a bytes-like object of width *
height colour indices, row by row from the top. `fill_table` writes the code
stream as most encoders do: the reader's table fills up to its last entry
(4095) and the clear code is the very next code.
"""

import struct

MAX_CODE_BITS = 12
TABLE_SIZE = 1 << MAX_CODE_BITS
# Our pictures start the table afresh a little before it fills: the clear
# code comes once the reader's next free entry reaches this.
TABLE_RESTART = 4092


def _table_exponent(count: int) -> int:
    exponent = 0
    while (2 << exponent) < count:
        exponent += 1
    return exponent


def _colour_table(palette, exponent: int) -> bytes:
    entries = 2 << exponent
    table = bytearray()
    for red, green, blue in palette:
        table += bytes((red, green, blue))
    table += bytes(3 * (entries - len(palette)))
    return bytes(table)


def _interlaced_rows(height: int):
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        yield from range(start, height, step)


class _BitPacker:
    def __init__(self):
        self.data = bytearray()
        self.bits = 0
        self.count = 0

    def put(self, code: int, width: int):
        self.bits |= code << self.count
        self.count += width
        while self.count >= 8:
            self.data.append(self.bits & 0xFF)
            self.bits >>= 8
            self.count -= 8

    def finish(self) -> bytes:
        if self.count:
            self.data.append(self.bits & 0xFF)
        return bytes(self.data)


def lzw_encode(indices: bytes, min_code_size: int, fill_table: bool = False) -> bytes:
    """The LZW code stream (not yet cut into sub-blocks) of the indices."""
    restart = TABLE_SIZE if fill_table else TABLE_RESTART
    clear = 1 << min_code_size
    end = clear + 1
    out = _BitPacker()
    width = min_code_size + 1
    table = {}
    next_code = end + 1
    out.put(clear, width)
    current = None
    for pixel in indices:
        if current is None:
            current = pixel
            continue
        key = (current, pixel)
        found = table.get(key)
        if found is not None:
            current = found
            continue
        out.put(current, width)
        table[key] = next_code
        next_code += 1
        if next_code > (1 << width) and width < MAX_CODE_BITS:
            width += 1
        # The reader makes each entry one code later than we do: its next
        # free entry is one below ours.
        if next_code - 1 >= restart:
            out.put(clear, width)
            table.clear()
            next_code = end + 1
            width = min_code_size + 1
        current = pixel
    if current is not None:
        out.put(current, width)
        # The reader adds one more entry for this code; its width must follow.
        if next_code + 1 > (1 << width) and width < MAX_CODE_BITS:
            width += 1
    out.put(end, width)
    return out.finish()


def _sub_blocks(data: bytes) -> bytes:
    blocks = bytearray()
    for start in range(0, len(data), 255):
        piece = data[start : start + 255]
        blocks.append(len(piece))
        blocks += piece
    blocks.append(0)
    return bytes(blocks)


def gif_bytes(width, height, palette, pixels, interlaced=False, local_palette=None, fill_table=False) -> bytes:
    if len(pixels) != width * height:
        raise ValueError(f"{len(pixels)} pixels for a {width} x {height} picture")
    if not 2 <= len(palette) <= 256 or (local_palette is not None and not 2 <= len(local_palette) <= 256):
        raise ValueError("a colour table holds 2 to 256 colours")
    in_effect = local_palette if local_palette is not None else palette
    if max(pixels, default=0) >= len(in_effect):
        raise ValueError("a pixel names a colour the table does not hold")
    exponent = _table_exponent(len(palette))
    header = b"GIF87a" + struct.pack("<HHBBB", width, height, 0x80 | (7 << 4) | exponent, 0, 0)
    header += _colour_table(palette, exponent)
    flags = 0x40 if interlaced else 0
    local = b""
    if local_palette is not None:
        local_exponent = _table_exponent(len(local_palette))
        flags |= 0x80 | local_exponent
        local = _colour_table(local_palette, local_exponent)
    descriptor = b"," + struct.pack("<HHHHB", 0, 0, width, height, flags) + local
    if interlaced:
        order = bytearray()
        for row in _interlaced_rows(height):
            order += pixels[row * width : (row + 1) * width]
        pixels = bytes(order)
    min_code_size = max(2, _table_exponent(len(in_effect)) + 1)
    image = bytes((min_code_size,)) + _sub_blocks(lzw_encode(bytes(pixels), min_code_size, fill_table))
    return header + descriptor + image + b";"


def write_gif(path, width, height, palette, pixels, interlaced=False, local_palette=None, fill_table=False) -> None:
    data = gif_bytes(width, height, palette, pixels, interlaced, local_palette, fill_table)
    with open(path, "wb") as picture:
        picture.write(data)
