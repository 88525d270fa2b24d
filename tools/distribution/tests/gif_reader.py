"""A plain GIF reader for the tests of our writer: header, colour tables,
LZW codes, both row orders. Raises on anything it does not expect."""

import struct


def read_gif(data: bytes):
    """Returns (width, height, colour table in effect, pixels in display
    order, facts) where facts tells the table's fill: the largest table
    size reached before a clear code (4096 for a table filled to its last
    entry), and the clear codes read. A code other than the clear code or
    the end code while the table is full raises."""
    assert data[:3] == b"GIF", data[:6]
    _, _, flags = struct.unpack("<HHB", data[6:11])
    position = 13
    palette = None
    if flags & 0x80:
        count = 2 << (flags & 7)
        palette = [tuple(data[position + 3 * i : position + 3 * i + 3]) for i in range(count)]
        position += 3 * count
    assert data[position] == 0x2C, data[position]
    _, _, width, height, image_flags = struct.unpack("<HHHHB", data[position + 1 : position + 10])
    position += 10
    if image_flags & 0x80:
        count = 2 << (image_flags & 7)
        palette = [tuple(data[position + 3 * i : position + 3 * i + 3]) for i in range(count)]
        position += 3 * count
    min_code_size = data[position]
    position += 1
    stream = bytearray()
    while data[position]:
        length = data[position]
        stream += data[position + 1 : position + 1 + length]
        position += 1 + length
    assert data[position + 1 : position + 2] == b";", "no trailer after the image"

    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    bit = 0

    def code(width):
        nonlocal bit
        value = 0
        for i in range(width):
            byte = stream[(bit + i) // 8]
            value |= ((byte >> ((bit + i) % 8)) & 1) << i
        bit += width
        return value

    out = bytearray()
    width_bits = min_code_size + 1
    table = {}
    next_code = end + 1
    previous = None
    largest = 0
    clears = 0
    while True:
        c = code(width_bits)
        if c == clear:
            clears += 1
            largest = max(largest, next_code)
            table, next_code, width_bits, previous = {}, end + 1, min_code_size + 1, None
            continue
        if c == end:
            break
        def string(k):
            return bytes((k,)) if k < clear else table[k]
        if previous is None:
            entry = string(c)
        else:
            assert next_code < 4096, f"code {c} with the table full"
            if c < next_code and (c < clear or c in table):
                entry = string(c)
                table[next_code] = string(previous) + entry[:1]
            elif c == next_code:
                entry = string(previous) + string(previous)[:1]
                table[next_code] = entry
            else:
                raise AssertionError(f"code {c} above the next free entry {next_code}")
            next_code += 1
            if next_code >= (1 << width_bits) and width_bits < 12:
                width_bits += 1
        out += entry
        previous = c
    largest = max(largest, next_code)
    assert len(out) == width * height, (len(out), width * height)
    if image_flags & 0x40:
        rows = []
        for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
            rows += range(start, height, step)
        ordered = bytearray(len(out))
        for k, row in enumerate(rows):
            ordered[row * width : (row + 1) * width] = out[k * width : (k + 1) * width]
        out = ordered
    return width, height, palette, bytes(out), {"largest_table": largest, "clears": clears}
