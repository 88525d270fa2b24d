"""The installer's three pictures, drawn here from simple shapes: 640 x 480,
256 colours. Picture 1 is read row by row, picture 2 interlaced, picture 3
with a local colour table of its own."""

import math

WIDTH, HEIGHT = 640, 480


def _mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def _ramp(colours, count):
    """`count` colours running through the given ones at even steps."""
    result = []
    for i in range(count):
        t = i * (len(colours) - 1) / (count - 1)
        k = min(int(t), len(colours) - 2)
        result.append(_mix(colours[k], colours[k + 1], t - k))
    return result


def welcome():
    """A sky, a setting sun behind a big T, and fields below."""
    palette = _ramp([(10, 20, 90), (40, 150, 190), (250, 200, 160)], 128)
    palette += _ramp([(255, 250, 180), (255, 170, 40), (200, 60, 20)], 64)
    palette += _ramp([(30, 110, 40), (120, 190, 60)], 63)
    palette.append((255, 255, 255))
    horizon = 330
    pixels = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        base = y * WIDTH
        for x in range(WIDTH):
            if HEIGHT > y >= horizon:
                stripe = ((y - horizon) * 3 + (x - 320) * (y - horizon) // 160) // 12
                index = 192 + (stripe * 7) % 63
            else:
                distance = math.hypot(x - 320, y - horizon)
                if distance < 120:
                    index = 128 + min(63, int(distance * 64 / 120))
                else:
                    index = min(127, y * 128 // horizon)
            # The T: a bar and a stem, white.
            if (140 <= x < 500 and 60 <= y < 110) or (290 <= x < 350 and 110 <= y < 300):
                index = 255
            pixels[base + x] = index
    return palette, bytes(pixels)


def rings():
    """Coloured rings around the middle, a square frame round them."""
    palette = _ramp([(255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255), (255, 0, 0)], 255)
    palette.append((0, 0, 0))
    pixels = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        base = y * WIDTH
        for x in range(WIDTH):
            if x < 16 or x >= WIDTH - 16 or y < 16 or y >= HEIGHT - 16:
                index = 255
            else:
                index = int(math.hypot(x - 320, y - 240) * 1.5) % 255
            pixels[base + x] = index
    return palette, bytes(pixels)


def diamonds():
    """Diamonds in warm colours; the global table is grey and unused."""
    grey = [(i, i, i) for i in range(256)]
    local = _ramp([(60, 0, 40), (220, 40, 90), (255, 210, 120)], 256)
    pixels = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        base = y * WIDTH
        for x in range(WIDTH):
            dx, dy = abs((x % 80) - 40), abs((y % 80) - 40)
            pixels[base + x] = min(255, (dx + dy) * 4 + (x // 80 + y // 80) * 8) % 256
    return grey, local, bytes(pixels)
