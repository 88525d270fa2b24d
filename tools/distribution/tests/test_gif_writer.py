"""Our GIF writer, read back by a plain reader of the format: every pixel
comes back in display order, in both row orders, with either colour table,
and the code table is started afresh before it fills, or, when asked, at
once after its last entry is filled."""

import random
import unittest

from tools.distribution import gif_writer, pictures
from tools.distribution.tests.gif_reader import read_gif


def grey(count):
    return [(i * 255 // max(1, count - 1),) * 3 for i in range(count)]


def noise(count, colours, seed):
    generator = random.Random(seed)
    return bytes(generator.randrange(colours) for _ in range(count))


# name, width, height, colours, pixels, interlaced
CASES = [
    ("one pixel", 1, 1, 2, b"\x01", False),
    ("two colours, one row", 7, 1, 2, bytes([0, 1, 1, 0, 1, 1, 1]), False),
    ("a run of one colour", 300, 3, 4, bytes(900), False),
    ("the string just added comes next", 12, 1, 2, b"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", False),
    ("widths up to 12 bits and restarts", 320, 200, 256, noise(64000, 256, 1), False),
    ("restart in a few colours", 640, 100, 16, noise(64000, 16, 2), False),
    ("interlaced, every short height", 5, 9, 8, noise(45, 8, 3), True),
    ("interlaced, one row", 9, 1, 8, noise(9, 8, 4), True),
    ("interlaced, tall", 33, 100, 64, noise(3300, 64, 5), True),
    ("three colours pad the table to four", 4, 4, 3, noise(16, 3, 6), False),
]


class GifWriterTest(unittest.TestCase):
    def test_pixels_come_back(self):
        for name, width, height, colours, pixels, interlaced in CASES:
            with self.subTest(name):
                palette = grey(colours)
                data = gif_writer.gif_bytes(width, height, palette, pixels, interlaced=interlaced)
                w, h, table, back, facts = read_gif(data)
                self.assertEqual((w, h), (width, height))
                self.assertEqual(table[:colours], palette)
                self.assertEqual(back, pixels)
                self.assertLess(facts["largest_table"], 4096)

    def test_a_filled_table_is_cleared_by_the_very_next_code(self):
        for name, width, height, colours, pixels, interlaced in CASES:
            with self.subTest(name):
                data = gif_writer.gif_bytes(width, height, grey(colours), pixels, interlaced=interlaced,
                                            fill_table=True)
                _, _, _, back, facts = read_gif(data)  # raises on a code sent with the table full
                self.assertEqual(back, pixels)
                if len(pixels) >= 64000:
                    self.assertEqual(facts["largest_table"], 4096)

    def test_local_table_replaces_the_global_one(self):
        local = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)]
        pixels = bytes([3, 2, 1, 0, 0, 1])
        data = gif_writer.gif_bytes(3, 2, grey(2), pixels, local_palette=local)
        _, _, table, back, _ = read_gif(data)
        self.assertEqual(table, local)
        self.assertEqual(back, pixels)

    def test_bad_pictures_are_refused(self):
        with self.assertRaises(ValueError):
            gif_writer.gif_bytes(2, 2, grey(2), b"\x00\x01\x00")  # too few pixels
        with self.assertRaises(ValueError):
            gif_writer.gif_bytes(2, 1, grey(2), b"\x00\x02")  # no colour 2
        with self.assertRaises(ValueError):
            gif_writer.gif_bytes(1, 1, grey(1), b"\x00")  # a table holds at least 2


class PicturesTest(unittest.TestCase):
    def test_three_full_screen_pictures(self):
        palette, pixels = pictures.welcome()
        self.assertEqual((len(palette), len(pixels)), (256, 640 * 480))
        palette, pixels = pictures.rings()
        self.assertEqual((len(palette), len(pixels)), (256, 640 * 480))
        grey_table, local, pixels = pictures.diamonds()
        self.assertEqual((len(grey_table), len(local), len(pixels)), (256, 256, 640 * 480))
        data = gif_writer.gif_bytes(640, 480, grey_table, pixels, local_palette=local)
        _, _, table, back, _ = read_gif(data)
        self.assertEqual((table, back), (local, pixels))
        self.assertLess(len(data), len(pixels) // 2)  # LZW really packs them


if __name__ == "__main__":
    unittest.main()
