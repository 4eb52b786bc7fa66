#!/usr/bin/env python3
"""Draws the generator's own pictures as PNG files: the wave-form glyphs (16x16, black ground, dark
green axes, one period of the wave or a stretch of the noise in bright green) and the program icon
(48x48). Run it after changing the drawing; the PNG files it writes are committed beside it (the
noises are drawn from fixed seeds, so the same files come out every time)."""

import math
import os
import random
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


def noise_trace(kind, points):
    """A stretch of noise, -1..1, one value per column."""
    rng = random.Random({"white": 3, "pink": 7, "brown": 11, "pinkperiodic": 7, "bandnoise": 5}[kind])
    if kind == "white":
        return [max(-1.0, min(1.0, rng.gauss(0.0, 0.5))) for _ in range(points)]
    if kind == "brown":
        v, out = 0.0, []
        for _ in range(points):
            v = max(-1.0, min(1.0, 0.85 * v + rng.uniform(-0.6, 0.6)))
            out.append(v)
        return out
    if kind == "bandnoise":  # a tone whose amplitude wanders
        return [(0.7 + 0.3 * math.cos(2 * math.pi * i / 9.0)) * math.sin(2 * math.pi * i / 6.5) for i in range(points)]
    if kind == "pinkperiodic":  # one stretch, and the same again
        first = [rng.uniform(-0.9, 0.9) for _ in range(points // 2)]
        return (first + first + first)[:points]
    # Pink: a slow and a fast part.
    slow = [rng.uniform(-1, 1) for _ in range(points // 3 + 2)]
    out = []
    for i in range(points):
        a = slow[i // 3] + (slow[i // 3 + 1] - slow[i // 3]) * (i % 3) / 3
        out.append(max(-1.0, min(1.0, 0.6 * a + 0.4 * rng.uniform(-1, 1))))
    return out


def wave_value(kind, t):
    """One period over t in [0, 1): -1..1."""
    if kind == "sine":
        return math.sin(2 * math.pi * t)
    if kind == "square":
        return 1.0 if t < 0.5 else -1.0
    if kind == "sawtooth":  # rising through 0, falling back at half the period
        return 2 * t if t < 0.5 else 2 * t - 2
    return 4 * t if t < 0.25 else (2 - 4 * t if t < 0.75 else 4 * t - 4)


def glyph(kind, size=16):
    img = [[BLACK for _ in range(size)] for _ in range(size)]
    mid = size // 2
    for i in range(size):
        img[mid][i] = DARK_GREEN  # time axis
        img[i][1] = DARK_GREEN    # level axis
    amp = mid - 2
    prev = None
    noise = noise_trace(kind, size - 3) if kind in NOISES else None
    for x in range(2, size - 1):
        t = (x - 2) / (size - 3)
        y = round(mid - amp * (noise[x - 2] if noise else wave_value(kind, t)))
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


NOISES = ("white", "pink", "brown", "pinkperiodic", "bandnoise")

if __name__ == "__main__":
    for kind in ("sine", "square", "triangular") + NOISES + ("sawtooth",):
        write_png(os.path.join(HERE, kind + ".png"), glyph(kind))
    write_png(os.path.join(HERE, "tovinator.png"), icon())
