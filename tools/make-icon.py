#!/usr/bin/env python3
"""Draws the game icon assets/icon_v11.png (744 x 744): a rift ring over a night sky in a rounded tile.

Only the standard library: every pixel is computed from distances, and the PNG is written with zlib and
struct, so the same script always gives the same file.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 744
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icon_v11.png")


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rounded_tile(x, y):
    """Coverage of the rounded square tile (corner radius 150, 1 px soft edge)."""
    half, radius = SIZE / 2.0 - 6.0, 150.0
    qx = abs(x - SIZE / 2.0) - (half - radius)
    qy = abs(y - SIZE / 2.0) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return 1.0 - smoothstep(-1.0, 1.0, outside)


def star(x, y):
    """A few fixed stars from a small integer hash of the pixel's cell."""
    cx, cy = int(x) // 24, int(y) // 24
    h = (cx * 73856093 ^ cy * 19349663) & 0xFFFFFF
    if h % 17 != 0:
        return 0.0
    sx = cx * 24 + (h >> 4) % 24
    sy = cy * 24 + (h >> 9) % 24
    d = math.hypot(x - sx, y - sy)
    return (1.0 - smoothstep(0.0, 1.6 + (h % 3) * 0.5, d)) * 0.8


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    cover = rounded_tile(x, y)
    if cover <= 0.0:
        return (0, 0, 0, 0)
    dx, dy = (x - SIZE / 2.0) / (SIZE / 2.0), (y - SIZE / 2.0) / (SIZE / 2.0)
    r = math.hypot(dx, dy)
    sky = mix((0.03, 0.10, 0.14), (0.01, 0.04, 0.07), min(1.0, r))
    colour = mix(sky, (1.0, 1.0, 1.0), star(x, y) * smoothstep(0.58, 0.75, r))
    # The rift: a glowing disc inside the ring.
    glow = math.exp(-7.0 * r * r)
    colour = mix(colour, (0.10, 0.55, 0.42), 0.55 * glow)
    # The ring with a bright arc, like the loading ring.
    band = 1.0 - smoothstep(0.035, 0.06, abs(r - 0.56))
    angle = (math.atan2(dy, dx) + 2.2 + 2.0 * math.pi) % (2.0 * math.pi) / (2.0 * math.pi)
    arc = smoothstep(0.05, 0.7, angle) * (1.0 - smoothstep(0.82, 0.99, angle))
    halo = 0.35 * math.exp(-18.0 * abs(r - 0.56))
    colour = mix(colour, (0.12, 0.95, 0.52), min(1.0, band * (0.35 + 0.65 * arc) + halo * arc))
    # A standing crystal at the centre: a diamond with a light face and a dark face.
    diamond = abs(dx) / 0.16 + abs(dy + 0.02) / 0.34
    inside = 1.0 - smoothstep(0.97, 1.03, diamond)
    face = (0.84, 0.97, 0.90) if dx < 0 else (0.45, 0.85, 0.70)
    colour = mix(colour, face, inside)
    return tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in colour) + (int(round(cover * 255)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            row.extend(pixel(px, py))
        rows.append(row)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
