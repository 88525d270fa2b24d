"""The GIF reader of the tests: the builder's reader (tools/distribution/
gif_reader.py, which refuses what the splash screens would flag), giving
what the tests compare. A picture of our writer must end with the trailer."""

from tools.distribution import gif_reader


def read_gif(data: bytes):
    """Returns (width, height, colour table in effect, pixels in display
    order, facts) where facts tells the table's fill: the largest table
    size reached before a clear code (4096 for a table filled to its last
    entry), and the clear codes read. Raises GifError on anything the
    splash screens would flag, and on a missing trailer."""
    picture = gif_reader.read_gif(data)
    if not picture.trailer:
        raise gif_reader.GifError("no trailer after the image")
    return (picture.width, picture.height, picture.table, picture.pixels,
            {"largest_table": picture.largest_table, "clears": picture.clears})
