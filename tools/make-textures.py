#!/usr/bin/env python3
"""Writes the game's generated images: the 4 x 4 material atlas and the character design sheet.

    python3 tools/make-textures.py [project folder]

Standard library only (PNG through zlib), and deterministic: the same script writes the same bytes.

assets/textures/material_atlas.png: 512 x 512, sixteen 128 px tiles, tile i in column i % 4 and row i // 4.
Every tile repeats seamlessly (the shader wraps it with fract()). The shader samples the detail no deeper
than level 4.5 and the tile's mean at level 6; at 512 px a tile is still 2 x 2 texels at level 6, so the
centre sample there is exactly the tile's mean. Tiles are light and only mildly coloured because builders
tint them.

assets/references/CharacterDesign.png: 1222 x 1287, the explorer's front and back views at 180 px per metre
with the feet on row 522 (front centred on column 80, back on column 279), and the male and female faces in
the regions the face material reads.
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------------------------------------
# PNG


def write_png(path, width, height, rows):
    """rows: one bytes object of width * 3 RGB bytes per row, top row first."""
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter: simple and deterministic
        raw.extend(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def byte(v):
    return max(0, min(255, int(round(v * 255.0))))


# --------------------------------------------------------------------------------------------------------
# Noise that repeats within a tile


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF)


def smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(u, v, period, seed, period_v=None):
    """Value noise over [0, 1)^2 with `period` lattice cells across u (and `period_v` down v, the same when
    not given), repeating at 1. Stretched grain takes fewer cells along one axis rather than a scaled
    coordinate, which would break the repeat."""
    period_v = period if period_v is None else period_v
    x = u * period
    y = v * period_v
    ix = int(math.floor(x))
    iy = int(math.floor(y))
    fx = smooth(x - ix)
    fy = smooth(y - iy)
    x0 = ix % period
    y0 = iy % period_v
    x1 = (ix + 1) % period
    y1 = (iy + 1) % period_v
    a = hash2(x0, y0, seed)
    b = hash2(x1, y0, seed)
    c = hash2(x0, y1, seed)
    d = hash2(x1, y1, seed)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fbm(u, v, base_period, seed, octaves=4):
    total = 0.0
    amplitude = 0.5
    norm = 0.0
    period = base_period
    for i in range(octaves):
        total += amplitude * value_noise(u, v, period, seed + 17 * i)
        norm += amplitude
        amplitude *= 0.5
        period *= 2
    return total / norm


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, k):
    return tuple(x * k for x in c)


# --------------------------------------------------------------------------------------------------------
# Atlas tiles: each a function of (u, v) in [0, 1) to an RGB triple in 0..1


def foliage(u, v):
    n = fbm(u, v, 4, 11)
    leaves = value_noise(u, v, 32, 12)
    c = mix((0.36, 0.56, 0.27), (0.62, 0.80, 0.44), n)
    return scale(c, 0.82 + 0.3 * leaves)


def grass(u, v):
    blades = value_noise(u, v, 16, 21, 64)
    n = fbm(u, v, 4, 22)
    return scale(mix((0.48, 0.62, 0.32), (0.66, 0.76, 0.45), n), 0.85 + 0.25 * blades)


def stone(u, v):
    n = fbm(u, v, 4, 31, 5)
    crack = abs(value_noise(u, v, 8, 32) - 0.5)
    c = mix((0.55, 0.55, 0.53), (0.76, 0.75, 0.72), n)
    return scale(c, 0.75 + 0.25 * min(1.0, crack * 8.0))


def bark(u, v):
    ridges = value_noise(u, v, 16, 41, 2)
    n = fbm(u, v, 4, 42)
    groove = 0.65 + 0.35 * smooth(min(1.0, abs(math.sin(u * math.pi * 12.0 + 3.0 * n)) * 1.6))
    return scale(mix((0.50, 0.39, 0.29), (0.70, 0.58, 0.45), ridges), groove)


def wood(u, v):
    board = int(v * 4)  # four boards per tile
    fv = v * 4 - board
    grain = value_noise((u + 0.37 * board) % 1.0, fv * 0.25 + 0.25 * board, 16, 51)
    rings = 0.5 + 0.5 * math.sin(u * math.pi * 2.0 * 6 + grain * 5.0)
    c = mix((0.66, 0.50, 0.34), (0.82, 0.67, 0.48), 0.6 * rings + 0.4 * grain)
    if fv < 0.04 or fv > 0.96:
        c = scale(c, 0.55)
    return c


def upholstery(u, v):
    pebble = value_noise(u, v, 64, 61)
    n = fbm(u, v, 4, 62)
    c = mix((0.62, 0.47, 0.36), (0.76, 0.60, 0.47), n)
    c = scale(c, 0.9 + 0.15 * pebble)
    # Stitched seams around a quilted panel.
    for edge in (u, v):
        if 0.06 < edge < 0.075 or 0.925 < edge < 0.94:
            if int(((v if edge is u else u) * 64)) % 2 == 0:
                c = scale(c, 0.72)
    return c


def canvas(u, v):
    x = int(u * 128)
    y = int(v * 128)
    weave = 0.92 if (x // 2 + y // 2) % 2 == 0 else 1.04
    n = fbm(u, v, 4, 71)
    return scale(mix((0.64, 0.62, 0.52), (0.76, 0.74, 0.64), n), weave)


def metal(u, v):
    streak = value_noise(u, v, 8, 81, 128)
    n = fbm(u, v, 2, 82)
    c = scale(mix((0.62, 0.64, 0.66), (0.80, 0.82, 0.84), n), 0.9 + 0.15 * streak)
    for cx, cy in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9)):
        if (u - cx) ** 2 + (v - cy) ** 2 < 0.0009:
            c = scale(c, 1.18 if v < cy else 0.7)
    return c


def running_bond(u, v, rows, columns):
    """Courses of pieces, every other course shifted by half a piece: the course, the place across it in
    pieces and the height within it (0..1)."""
    row = int(v * rows)
    across = u * columns + (0.5 if row % 2 else 0.0)
    return row, across, v * rows - row


def masonry(u, v):
    row, across, fv = running_bond(u, v, 4, 2)
    fu = across % 1.0
    n = fbm(u, v, 4, 91)
    block = hash2(int(across) % 2, row, 92)
    c = mix((0.72, 0.69, 0.62), (0.86, 0.83, 0.76), 0.5 * n + 0.5 * block)
    if fv < 0.05 or fv > 0.95 or fu < 0.025 or fu > 0.975:
        c = (0.58, 0.56, 0.52)
    return c


def roof_tiles(u, v):
    _, across, fv = running_bond(u, v, 8, 8)
    fu = across % 1.0
    edge = math.sqrt((fu - 0.5) ** 2 * 4 + (1.0 - fv) ** 2)
    shade = 0.7 + 0.3 * fv
    if edge > 1.0:
        shade *= 0.8
    n = fbm(u, v, 4, 101)
    return scale(mix((0.72, 0.50, 0.40), (0.86, 0.64, 0.52), n), shade)


def fabric(u, v):
    stripe = int(v * 16) % 4
    base = [(0.86, 0.80, 0.68), (0.78, 0.68, 0.56), (0.86, 0.80, 0.68), (0.70, 0.60, 0.50)][stripe]
    x = int(u * 128)
    y = int(v * 128)
    weave = 0.94 if (x + y) % 3 == 0 else 1.02
    return scale(base, weave * (0.94 + 0.08 * fbm(u, v, 4, 111)))


def plaster(u, v):
    n = fbm(u, v, 4, 121, 5)
    return mix((0.80, 0.78, 0.73), (0.90, 0.88, 0.83), n)


def metal_panels(u, v):
    n = fbm(u, v, 2, 131)
    c = mix((0.66, 0.70, 0.74), (0.80, 0.83, 0.86), n)
    fu = (u * 2) % 1.0
    fv = (v * 2) % 1.0
    if fu < 0.015 or fv < 0.015:
        c = scale(c, 0.6)
    elif fu < 0.03 or fv < 0.03:
        c = scale(c, 1.12)
    return c


def red_weave(u, v):
    x = int(u * 128)
    y = int(v * 128)
    weave = 0.9 if (x // 2) % 2 == (y // 2) % 2 else 1.06
    return scale(mix((0.74, 0.56, 0.50), (0.86, 0.68, 0.60), fbm(u, v, 4, 141)), weave)


def flowers(u, v):
    n = fbm(u, v, 4, 151)
    c = mix((0.88, 0.82, 0.60), (0.97, 0.92, 0.72), n)
    # Blossoms on a 4 x 4 grid, shifted per cell, each five petals round a warm heart.
    cx = int(u * 4)
    cy = int(v * 4)
    ox = (cx + 0.3 + 0.4 * hash2(cx, cy, 152)) / 4.0
    oy = (cy + 0.3 + 0.4 * hash2(cx, cy, 153)) / 4.0
    dx = (u - ox) * 4
    dy = (v - oy) * 4
    r = math.sqrt(dx * dx + dy * dy)
    petal = 0.22 + 0.1 * math.cos(5.0 * math.atan2(dy, dx))
    if r < 0.07:
        c = (0.86, 0.58, 0.22)
    elif r < petal:
        c = (1.0, 0.97, 0.90)
    return c


def hair(u, v):
    strands = value_noise(u, v, 128, 161, 8)
    n = fbm(u, v, 4, 162)
    return scale(mix((0.56, 0.45, 0.36), (0.72, 0.60, 0.48), n), 0.8 + 0.3 * strands)


TILES = [
    foliage, grass, stone, bark,
    wood, upholstery, canvas, metal,
    masonry, roof_tiles, fabric, plaster,
    metal_panels, red_weave, flowers, hair,
]

ATLAS_SIZE = 512
TILE = ATLAS_SIZE // 4


def make_atlas():
    rows = []
    for y in range(ATLAS_SIZE):
        row = bytearray()
        tile_row = y // TILE
        v = (y % TILE + 0.5) / TILE
        for x in range(ATLAS_SIZE):
            tile = TILES[tile_row * 4 + x // TILE]
            u = (x % TILE + 0.5) / TILE
            r, g, b = tile(u, v)
            row += bytes((byte(r), byte(g), byte(b)))
        rows.append(bytes(row))
    return rows


# --------------------------------------------------------------------------------------------------------
# Character design sheet

SHEET_W = 1222
SHEET_H = 1287
PAPER = (0.94, 0.93, 0.90)
PX_PER_M = 180.0
FEET_ROW = 522.0


class Canvas:
    def __init__(self, width, height, color):
        self.width = width
        self.height = height
        self.pixels = bytearray(bytes((byte(color[0]), byte(color[1]), byte(color[2]))) * (width * height))

    def span(self, y, x0, x1, color):
        if y < 0 or y >= self.height:
            return
        x0 = max(0, int(round(x0)))
        x1 = min(self.width, int(round(x1)))
        if x1 <= x0:
            return
        offset = (y * self.width + x0) * 3
        self.pixels[offset:offset + (x1 - x0) * 3] = bytes((byte(color[0]), byte(color[1]), byte(color[2]))) * (x1 - x0)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(int(round(y0)), int(round(y1))):
            self.span(y, x0, x1, color)

    def ellipse(self, cx, cy, rx, ry, color, shade=0.0):
        """Filled; shade darkens towards the lower edge by that fraction."""
        for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
            t = (y + 0.5 - cy) / ry
            if abs(t) >= 1.0:
                continue
            half = rx * math.sqrt(1.0 - t * t)
            self.span(y, cx - half, cx + half, scale(color, 1.0 - shade * max(0.0, t)))

    def trapezoid(self, y0, y1, cx0, half0, cx1, half1, color):
        """Rows y0..y1, centre and half-width moving linearly from the first pair to the second."""
        for y in range(int(round(y0)), int(round(y1))):
            t = (y + 0.5 - y0) / max(1.0, (y1 - y0))
            cx = cx0 + (cx1 - cx0) * t
            half = half0 + (half1 - half0) * t
            self.span(y, cx - half, cx + half, color)

    def rows(self):
        stride = self.width * 3
        return [bytes(self.pixels[y * stride:(y + 1) * stride]) for y in range(self.height)]


def row_of(height_m):
    return FEET_ROW - PX_PER_M * height_m


TUNIC = (0.40, 0.33, 0.24)
TUNIC_SEAM = (0.30, 0.24, 0.17)
TROUSERS = (0.29, 0.28, 0.22)
LEATHER = (0.24, 0.15, 0.09)
SKIN = (0.86, 0.65, 0.51)
HAIR = (0.30, 0.20, 0.14)


def figure(c, cx, back):
    """The explorer in the garments the sheet shows, standing on the feet row, centred on column cx."""
    m = PX_PER_M
    # Legs and boots.
    for side in (-1, 1):
        c.trapezoid(row_of(0.98), row_of(0.12), cx + side * 0.095 * m, 0.085 * m, cx + side * 0.11 * m, 0.06 * m,
                    TROUSERS)
        c.trapezoid(row_of(0.30), row_of(0.0), cx + side * 0.11 * m, 0.065 * m, cx + side * 0.115 * m, 0.07 * m,
                    LEATHER)
    # Arms, then the tunic over them at the shoulders.
    for side in (-1, 1):
        c.trapezoid(row_of(1.46), row_of(0.92), cx + side * 0.24 * m, 0.055 * m, cx + side * 0.28 * m, 0.045 * m,
                    TUNIC_SEAM)
        c.ellipse(cx + side * 0.285 * m, row_of(0.86), 0.045 * m, 0.06 * m, LEATHER)
    c.trapezoid(row_of(1.50), row_of(1.00), cx, 0.22 * m, cx, 0.18 * m, TUNIC)
    c.trapezoid(row_of(1.00), row_of(0.80), cx, 0.18 * m, cx, 0.205 * m, TUNIC)
    # Belt, and the seams that give the cloth some drawing.
    c.rect(cx - 0.19 * m, row_of(1.03), cx + 0.19 * m, row_of(0.97), LEATHER)
    if not back:
        c.rect(cx - 0.006 * m, row_of(1.46), cx + 0.006 * m, row_of(1.03), TUNIC_SEAM)
        c.rect(cx - 0.03 * m, row_of(1.02), cx + 0.03 * m, row_of(0.98), (0.62, 0.52, 0.30))
    else:
        c.trapezoid(row_of(1.48), row_of(1.20), cx, 0.14 * m, cx, 0.12 * m, TUNIC_SEAM)
    c.rect(cx - 0.205 * m, row_of(0.83), cx + 0.205 * m, row_of(0.80), TUNIC_SEAM)
    # Neck, head and hair.
    c.rect(cx - 0.05 * m, row_of(1.58), cx + 0.05 * m, row_of(1.48), SKIN)
    if back:
        c.ellipse(cx, row_of(1.69), 0.105 * m, 0.13 * m, HAIR)
    else:
        c.ellipse(cx, row_of(1.69), 0.1 * m, 0.125 * m, SKIN)
        c.ellipse(cx, row_of(1.78), 0.105 * m, 0.055 * m, HAIR)


def face(c, x0, y0, w, h, female):
    """A face filling the region: skin oval, hair, brows, eyes, nose and mouth in warm tones (the face
    material keeps only warm colours and shows a plain skin tone elsewhere)."""
    cx = x0 + w / 2.0
    c.rect(x0, y0, x0 + w, y0 + h, (0.80, 0.60, 0.46))
    if female:
        c.ellipse(cx, y0 + 0.42 * h, 0.56 * w, 0.50 * h, HAIR)
    c.ellipse(cx, y0 + 0.53 * h, 0.44 * w, 0.46 * h, SKIN, shade=0.12)
    c.ellipse(cx, y0 + 0.10 * h, 0.48 * w, 0.16 * h if not female else 0.2 * h, HAIR)
    for side in (-1, 1):
        ex = cx + side * 0.19 * w
        ey = y0 + 0.47 * h
        c.rect(ex - 0.11 * w, ey - 0.085 * h, ex + 0.11 * w, ey - 0.06 * h, (0.36, 0.23, 0.15))
        c.ellipse(ex, ey, 0.09 * w, 0.035 * h, (0.96, 0.90, 0.84))
        c.ellipse(ex, ey, 0.035 * w, 0.033 * h, (0.35, 0.21, 0.12))
        c.ellipse(ex, ey, 0.015 * w, 0.015 * h, (0.12, 0.06, 0.03))
        c.ellipse(cx + side * 0.27 * w, y0 + 0.64 * h, 0.08 * w, 0.04 * h, (0.90, 0.58, 0.48))
    c.trapezoid(y0 + 0.50 * h, y0 + 0.66 * h, cx, 0.02 * w, cx, 0.06 * w, (0.78, 0.55, 0.42))
    lips = (0.76, 0.38, 0.34) if female else (0.70, 0.42, 0.35)
    c.ellipse(cx, y0 + 0.77 * h, 0.14 * w, 0.028 * h, lips)


def frame(c, x0, y0, x1, y1, color, width=2):
    c.rect(x0 - width, y0 - width, x1 + width, y0, color)
    c.rect(x0 - width, y1, x1 + width, y1 + width, color)
    c.rect(x0 - width, y0, x0, y1, color)
    c.rect(x1, y0, x1 + width, y1, color)


MALE_FACE = (0.455, 0.1554, 0.091, 0.110)
FEMALE_FACE = (0.455, 0.468, 0.090, 0.112)


def face_region(region):
    ox, oy, w, h = region
    return ox * SHEET_W, oy * SHEET_H, w * SHEET_W, h * SHEET_H


def make_sheet():
    c = Canvas(SHEET_W, SHEET_H, PAPER)
    ink = (0.55, 0.56, 0.60)
    c.rect(0, FEET_ROW + 1, 380, FEET_ROW + 3, ink)  # ground line under both views
    figure(c, 80.0, back=False)
    figure(c, 279.0, back=True)
    for region, female in ((MALE_FACE, False), (FEMALE_FACE, True)):
        x, y, w, h = face_region(region)
        frame(c, x - 6, y - 6, x + w + 6, y + h + 6, ink)
        face(c, x, y, w, h, female)
    return c.rows()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    write_png(os.path.join(root, "assets", "textures", "material_atlas.png"), ATLAS_SIZE, ATLAS_SIZE, make_atlas())
    write_png(os.path.join(root, "assets", "references", "CharacterDesign.png"), SHEET_W, SHEET_H, make_sheet())


if __name__ == "__main__":
    main()
