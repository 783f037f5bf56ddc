#!/usr/bin/env python3
"""Writes the dromedary's body mesh:

    python3 tools/make-camel.py [project folder]

assets/models/camel_body_v37.glb: binary glTF 2.0, one static mesh "CamelBody" on one node without a transform,
in the model's frame (root at ground level, facing -z, +x on the right, y up, metres). It is the trunk, hump,
neck and head as smooth ellipsoids; the game adds the legs, face details, saddle and tail at fixed measures,
so the body is shaped to them: its underside meets the leg pivots 1.51 m up at x +-0.35, z +-0.77, the hump's
top carries the saddle seat at 2.75 m, the head holds the eyes at 3.08 m and ends where the muzzle starts about
2.1 m ahead of the centre.

Standard library only, and deterministic: the same script writes the same bytes.
"""

import json
import math
import os
import struct
import sys

SEGMENTS = 20
RINGS = 12

# (centre, radii, pitch about x in radians): the pieces of the body.
PIECES = [
    ((0.0, 2.02, 0.0), (0.47, 0.46, 1.02), 0.0),     # trunk
    ((0.0, 1.78, -0.62), (0.40, 0.30, 0.36), 0.0),   # chest over the front legs
    ((0.0, 1.80, 0.66), (0.40, 0.30, 0.40), 0.0),    # haunches over the rear legs
    ((0.0, 2.42, 0.04), (0.36, 0.33, 0.52), 0.0),    # hump, its top at 2.75 m
    ((0.0, 2.20, -1.02), (0.20, 0.44, 0.24), 0.75),  # lower neck, leaning forward
    ((0.0, 2.62, -1.42), (0.15, 0.40, 0.17), 0.25),  # upper neck
    ((0.0, 2.98, -1.68), (0.17, 0.15, 0.30), 0.0),   # head, eyes at 3.08 m
    ((0.0, 2.90, -1.92), (0.12, 0.12, 0.18), 0.15),  # jaw toward the muzzle
]


def ellipsoid(centre, radii, pitch):
    """Vertices (position, normal, uv) and triangles of one pitched ellipsoid."""
    c, s = math.cos(pitch), math.sin(pitch)
    vertices, triangles = [], []
    for j in range(RINGS + 1):
        phi = math.pi * j / RINGS
        for i in range(SEGMENTS + 1):
            theta = 2.0 * math.pi * i / SEGMENTS
            unit = (math.sin(phi) * math.sin(theta), math.cos(phi), math.sin(phi) * math.cos(theta))
            p = [unit[k] * radii[k] for k in range(3)]
            n = [unit[k] / radii[k] for k in range(3)]
            p = (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)
            n = (n[0], n[1] * c - n[2] * s, n[1] * s + n[2] * c)
            length = math.sqrt(sum(v * v for v in n)) or 1.0
            vertices.append(([round(p[k] + centre[k], 6) for k in range(3)],
                             [round(v / length, 6) for v in n],
                             [round(i / SEGMENTS, 6), round(j / RINGS, 6)]))
    row = SEGMENTS + 1
    for j in range(RINGS):
        for i in range(SEGMENTS):
            a, b = j * row + i, j * row + i + 1
            d, e = a + row, b + row
            triangles += [(a, d, b), (b, d, e)]
    return vertices, triangles


def build():
    vertices, triangles = [], []
    for piece in PIECES:
        vs, ts = ellipsoid(*piece)
        base = len(vertices)
        vertices += vs
        triangles += [tuple(base + v for v in t) for t in ts]
    return vertices, triangles


def pack(fmt, values):
    return struct.pack("<%d%s" % (len(values), fmt), *values)


def write_glb(path):
    vertices, triangles = build()
    positions = [c for v in vertices for c in v[0]]
    normals = [c for v in vertices for c in v[1]]
    uvs = [c for v in vertices for c in v[2]]
    indices = [i for t in triangles for i in t]
    chunks = [pack("f", positions), pack("f", normals), pack("f", uvs), pack("I", indices)]
    views, offset = [], 0
    for chunk, target in zip(chunks, (34962, 34962, 34962, 34963)):
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(chunk), "target": target})
        offset += len(chunk)
    binary = b"".join(chunks)
    count = len(vertices)
    bounds = ([min(v[0][k] for v in vertices) for k in range(3)], [max(v[0][k] for v in vertices) for k in range(3)])
    doc = {
        "asset": {"version": "2.0", "generator": "quarnel tools/make-camel.py"},
        "scene": 0,
        "scenes": [{"name": "CamelBody", "nodes": [0]}],
        "nodes": [{"name": "CamelBody", "mesh": 0}],
        "meshes": [{"name": "CamelBody", "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
            "indices": 3,
            "material": 0,
        }]}],
        "materials": [{"name": "Fur", "pbrMetallicRoughness": {"baseColorFactor": [0.31, 0.16, 0.06, 1.0],
                                                              "metallicFactor": 0.0, "roughnessFactor": 0.83}}],
        "buffers": [{"byteLength": len(binary)}],
        "bufferViews": views,
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
             "min": bounds[0], "max": bounds[1]},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5125, "count": len(indices), "type": "SCALAR"},
        ],
    }
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(binary), 0x004E4942) + binary)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, "assets", "models", "camel_body_v37.glb")
    write_glb(path)
    print(path)


if __name__ == "__main__":
    main()
