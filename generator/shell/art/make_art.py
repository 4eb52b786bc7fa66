#!/usr/bin/env python3
"""Draws the generator's own pictures as PNG files: the three wave-form glyphs (16x16, black
ground, dark green axes, one period of the wave in bright green) and the program icon (48x48).
Run it after changing the drawing; the PNG files it writes are committed beside it."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)
DARK_GREEN = (0, 100, 0)
BRIGHT_GREEN = (0, 255, 0)


def write_png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if len(pixels[0][0]) == 4 else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def wave_value(kind, t):
    """One period over t in [0, 1): -1..1."""
    if kind == "sine":
        return math.sin(2 * math.pi * t)
    if kind == "square":
        return 1.0 if t < 0.5 else -1.0
    return 4 * t if t < 0.25 else (2 - 4 * t if t < 0.75 else 4 * t - 4)


def glyph(kind, size=16):
    img = [[BLACK for _ in range(size)] for _ in range(size)]
    mid = size // 2
    for i in range(size):
        img[mid][i] = DARK_GREEN  # time axis
        img[i][1] = DARK_GREEN    # level axis
    amp = mid - 2
    prev = None
    for x in range(2, size - 1):
        t = (x - 2) / (size - 3)
        y = round(mid - amp * wave_value(kind, t))
        if prev is not None and abs(y - prev) > 1:  # vertical edges of the square and steep parts
            for yy in range(min(y, prev), max(y, prev) + 1):
                img[yy][x] = BRIGHT_GREEN
        img[y][x] = BRIGHT_GREEN
        prev = y
    return img


def icon(size=48):
    """A dark rounded screen with a green sine over a speaker-grey frame."""
    img = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]
    r = 8
    for y in range(size):
        for x in range(size):
            cx = min(max(x, r), size - 1 - r)
            cy = min(max(y, r), size - 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                edge = x < 3 or y < 3 or x > size - 4 or y > size - 4
                img[y][x] = (120, 130, 140, 255) if edge else (10, 24, 16, 255)
    mid = size // 2
    for x in range(6, size - 6):
        img[mid][x] = (0, 100, 0, 255)
    for x in range(6, size - 6):
        t = (x - 6) / (size - 12)
        y = mid - (size / 2 - 10) * math.sin(2 * math.pi * t)
        for dy in (-1, 0, 1):
            yy = round(y) + dy
            img[yy][x] = (0, 255, 0, 255) if dy == 0 else (0, 190, 60, 255)
    return img


if __name__ == "__main__":
    for kind in ("sine", "square", "triangular"):
        write_png(os.path.join(HERE, kind + ".png"), glyph(kind))
    write_png(os.path.join(HERE, "tovinator.png"), icon())
