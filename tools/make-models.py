#!/usr/bin/env python3
"""Writes the explorer's two skinned bodies and their rig files:

    python3 tools/make-models.py [project folder]

assets/models/explorer_male.glb, explorer_female.glb: binary glTF 2.0, one skinned mesh on one skin, in the
rig's frame (facing -z, +x on the right, y up, metres; no transform on any node but the joints' offsets).
assets/models/explorer_male_rig.json, explorer_female_rig.json: {"names", "positions", "parents"}, the joints
in skin order with their absolute rest positions.

The rig's first fifteen joints have fixed roles and numbers (0 hips, 1 torso, 2 head, 3-5 left thigh, shin and
foot, 6-8 right, 9-11 left upper arm, forearm and hand, 12-14 right); the skin numbers its joints the same way,
so joint i of a vertex is rig joint i. The hips rest 0.97 m up with the torso straight above them, and every
joint is unrotated at rest, so a pose copies pivot rotations as they stand. Surfaces: "Face" (the front of the
head and the neck, its first texture set over the face drawing of the character sheet), "Hair", "Tunic" (torso
and arms), "Trousers" (pelvis and legs) and "Leather" (belt on the hips, gloves on the hands, boots on the shins
and feet). The second texture set of every surface is the front projection the garment shader reads (0.74 m
across, 1.82 m high).

Standard library only, and deterministic: the same script writes the same bytes.
"""

import json
import math
import os
import struct
import sys

SEGMENTS = 16  # around every tube

NAMES = [
    "Hips", "Torso", "Head",
    "LeftThigh", "LeftShin", "LeftFoot",
    "RightThigh", "RightShin", "RightFoot",
    "LeftUpperArm", "LeftForearm", "LeftHand",
    "RightUpperArm", "RightForearm", "RightHand",
]
PARENTS = [-1, 0, 1, 0, 3, 4, 0, 6, 7, 1, 9, 10, 1, 12, 13]
HIPS, TORSO, HEAD = 0, 1, 2
THIGH, SHIN, FOOT = (3, 6), (4, 7), (5, 8)
UPPER_ARM, FOREARM, HAND = (9, 12), (10, 13), (11, 14)

SURFACES = ["Face", "Hair", "Tunic", "Trousers", "Leather"]
# Base colours in display space; the file stores them linear.
COLOURS = {"Face": "c98f6b", "Hair": "4a3527", "Tunic": "a89878", "Trousers": "6b6a52", "Leather": "5a3f2a"}


class Build:
    """Per-body proportions: lengths in metres; side 0 is the left (-x)."""

    def __init__(self, female):
        self.female = female
        self.shoulder_x = 0.185 if female else 0.205
        self.shoulder_y = 1.45 if female else 1.50
        self.neck_y = 1.57 if female else 1.62
        self.head_top = 1.77 if female else 1.825
        self.hip_x = 0.10 if female else 0.095
        self.pelvis_half_width = 0.175 if female else 0.165
        self.waist_half_width = 0.135 if female else 0.16
        self.chest_half_width = 0.155 if female else 0.175
        self.arm_radius = 0.042 if female else 0.048
        self.thigh_radius = 0.085 if female else 0.082

    def joints(self):
        """Absolute rest positions of the fifteen joints."""
        p = [None] * 15
        p[HIPS] = (0.0, 0.97, 0.0)
        p[TORSO] = (0.0, 1.07, 0.0)
        p[HEAD] = (0.0, self.neck_y, 0.0)
        upper_arm = self.shoulder_y - (1.20 if not self.female else 1.165)
        forearm = 0.26 if not self.female else 0.245
        for side, s in ((0, -1.0), (1, 1.0)):
            p[THIGH[side]] = (s * self.hip_x, 0.92, 0.0)
            p[SHIN[side]] = (s * self.hip_x, 0.52, 0.0)
            p[FOOT[side]] = (s * self.hip_x, 0.09, 0.0)
            p[UPPER_ARM[side]] = (s * self.shoulder_x, self.shoulder_y, 0.0)
            p[FOREARM[side]] = (s * (self.shoulder_x + 0.01), self.shoulder_y - upper_arm, 0.0)
            p[HAND[side]] = (s * (self.shoulder_x + 0.015), self.shoulder_y - upper_arm - forearm, 0.0)
        return p


class Mesh:
    """Vertices (position, normal, face uv, joints, weights) and triangles tagged with their surface."""

    def __init__(self):
        self.vertices = []
        self.triangles = []  # (surface, a, b, c)

    def vertex(self, position, normal, skin, uv=(0.0, 0.0)):
        length = math.sqrt(sum(c * c for c in normal)) or 1.0
        self.vertices.append((tuple(position), tuple(c / length for c in normal), uv, skin))
        return len(self.vertices) - 1

    def triangle(self, surface, a, b, c):
        self.triangles.append((surface, a, b, c))


def blend(a, b, t):
    """Joints and weights: t of b, the rest of a."""
    t = min(max(t, 0.0), 1.0)
    if t <= 0.0 or a == b:
        return ((a, 0, 0, 0), (1.0, 0.0, 0.0, 0.0))
    if t >= 1.0:
        return ((b, 0, 0, 0), (1.0, 0.0, 0.0, 0.0))
    return ((a, b, 0, 0), (1.0 - t, t, 0.0, 0.0))


def tube(mesh, rings, surface_of_band, cap_bottom=None, cap_top=None):
    """A closed ring of SEGMENTS vertices per ring, rings in rising height: (centre, half-width along x,
    half-depth along z, skin). surface_of_band(i) names the surface of the band between rings i and i + 1.
    A cap is a fan from the given point (True: the end ring's centre) to the end ring."""
    index = []
    for centre, hx, hz, skin in rings:
        row = []
        for k in range(SEGMENTS):
            a = 2.0 * math.pi * k / SEGMENTS
            c, s = math.cos(a), math.sin(a)
            position = (centre[0] + hx * c, centre[1], centre[2] + hz * s)
            row.append(mesh.vertex(position, (c / max(hx, 1e-4), 0.0, s / max(hz, 1e-4)), skin))
        index.append(row)
    for i in range(len(rings) - 1):
        surface = surface_of_band(i)
        for k in range(SEGMENTS):
            p0, p1 = index[i][k], index[i][(k + 1) % SEGMENTS]
            q0, q1 = index[i + 1][k], index[i + 1][(k + 1) % SEGMENTS]
            mesh.triangle(surface, p0, q0, p1)
            mesh.triangle(surface, p1, q0, q1)
    for at, down, cap in ((0, True, cap_bottom), (len(rings) - 1, False, cap_top)):
        if cap is not None:
            centre, _, _, skin = rings[at]
            c = mesh.vertex(centre if cap is True else cap, (0.0, -1.0 if down else 1.0, 0.0), skin)
            surface = surface_of_band(0 if down else len(rings) - 2)
            for k in range(SEGMENTS):
                a, b = index[at][k], index[at][(k + 1) % SEGMENTS]
                if down:
                    mesh.triangle(surface, c, a, b)
                else:
                    mesh.triangle(surface, c, b, a)


def torso(mesh, b, j):
    """Pelvis (trousers), belt (leather) and chest (tunic), capped below and at the shoulders."""
    hips_y, torso_y = j[HIPS][1], j[TORSO][1]
    rows = [
        (0.84, b.pelvis_half_width * 0.82, 0.105),
        (0.90, b.pelvis_half_width, 0.115),
        (0.98, b.pelvis_half_width * 0.98, 0.118),
        (1.02, b.waist_half_width + 0.01, 0.122),  # belt
        (1.07, b.waist_half_width + 0.01, 0.122),
        (1.16, b.waist_half_width, 0.118),
        (1.30, b.chest_half_width * 0.96, 0.125),
        (1.40, b.chest_half_width, 0.13),
        (b.shoulder_y - 0.02, b.chest_half_width * 0.97, 0.11),
        (b.shoulder_y + 0.04, b.chest_half_width * 0.62, 0.085),
    ]
    rings = [((0.0, y, 0.0), hx, hz, blend(HIPS, TORSO, (y - hips_y) / (torso_y + 0.05 - hips_y)))
             for y, hx, hz in rows]

    def surface(i):
        return "Trousers" if i < 2 else ("Leather" if i == 3 else "Tunic")

    tube(mesh, rings, surface, cap_bottom=True, cap_top=(0.0, b.shoulder_y + 0.06, 0.0))


def head(mesh, b, j):
    """Neck and skull as one lathe: the face in front below the hairline, hair above and behind."""
    neck_y, top = j[HEAD][1], b.head_top
    chin = neck_y + 0.01
    centre_y = (chin + top) / 2.0
    ry = (top - chin) / 2.0
    rx, rz = 0.092 if b.female else 0.097, 0.105 if b.female else 0.11
    rings = [((0.0, neck_y - 0.08, 0.0), 0.055, 0.058, blend(TORSO, HEAD, 0.0)),
             ((0.0, neck_y - 0.02, 0.0), 0.054, 0.057, blend(TORSO, HEAD, 0.5))]
    steps = 10
    for i in range(1, steps):
        polar = math.pi * (1.0 - i / steps)  # from the chin up
        y = centre_y + ry * math.cos(polar)
        # Below the skull's middle it never gets narrower than the neck it sits on.
        neck_x, neck_z = (0.054, 0.057) if y < centre_y else (0.0, 0.0)
        r = math.sin(polar)
        rings.append(((0.0, y, -0.005), max(rx * r, neck_x), max(rz * r, neck_z), blend(HEAD, HEAD, 0.0)))
    first = len(mesh.vertices)
    tube(mesh, rings, lambda i: "Face", cap_top=(0.0, top, -0.005))
    # The top cap's centre is the crown; the face texture goes over the front, seen straight on.
    hairline = top - (0.075 if b.female else 0.06)
    for v in range(first, len(mesh.vertices)):
        position, normal, _, skin = mesh.vertices[v]
        u = (position[0] / rx + 1.0) / 2.0
        t = (top - position[1]) / (top - chin)
        mesh.vertices[v] = (position, normal, (min(max(u, 0.0), 1.0), min(max(t, 0.0), 1.0)), skin)
    for n, (surface, a, c, d) in enumerate(mesh.triangles):
        if surface != "Face" or min(a, c, d) < first:
            continue
        ys = [mesh.vertices[v][0][1] for v in (a, c, d)]
        zs = [mesh.vertices[v][0][2] for v in (a, c, d)]
        front = sum(zs) / 3.0 < (-0.02 if not b.female else -0.035)
        low = sum(ys) / 3.0 < hairline
        neck = max(ys) <= chin + 0.02
        if not (neck or (front and low)):
            mesh.triangles[n] = ("Hair", a, c, d)
    if b.female:
        # Hair falling to the shoulders behind the head.
        rings = [((0.0, y, 0.035), hx, hz, blend(HEAD, HEAD, 0.0))
                 for y, hx, hz in ((neck_y - 0.09, 0.085, 0.07), (neck_y + 0.05, 0.1, 0.095), (centre_y, 0.1, 0.1))]
        tube(mesh, rings, lambda i: "Hair", cap_bottom=True)


def arm(mesh, b, j, side):
    """Sleeve from the wrist over the elbow to the shoulder, then the gloved hand below it."""
    s = -1.0 if side == 0 else 1.0
    shoulder, elbow, wrist = j[UPPER_ARM[side]], j[FOREARM[side]], j[HAND[side]]
    upper, fore, hand = UPPER_ARM[side], FOREARM[side], HAND[side]
    r = b.arm_radius

    def along(a, c, t):
        return tuple(a[k] + (c[k] - a[k]) * t for k in range(3))

    rows = [
        (along(wrist, elbow, 0.04), 0.72, blend(fore, hand, 0.3)),
        (along(wrist, elbow, 0.5), 0.8, blend(fore, fore, 0.0)),
        (elbow, 0.86, blend(upper, fore, 0.5)),
        (along(elbow, shoulder, 0.5), 0.95, blend(upper, upper, 0.0)),
        (along(elbow, shoulder, 0.93), 1.02, blend(upper, upper, 0.0)),
        ((shoulder[0] - s * 0.005, shoulder[1] + 0.04, 0.0), 0.9, blend(upper, TORSO, 0.4)),
    ]
    tube(mesh, [(centre, r * k, r * k * 1.06, skin) for centre, k, skin in rows], lambda i: "Tunic", cap_top=True)
    # The glove's top sits inside the cuff; the hand's own joint outweighs the forearm everywhere on it.
    hand_rows = [
        (wrist[1] - 0.175, 0.012, 0.03, blend(hand, hand, 0.0)),
        (wrist[1] - 0.12, 0.018, 0.045, blend(hand, hand, 0.0)),
        (wrist[1] - 0.04, 0.02, 0.042, blend(hand, hand, 0.0)),
        (wrist[1] + 0.02, r * 0.7, r * 0.74, blend(fore, hand, 0.6)),
    ]
    rings = [((wrist[0] + s * 0.005, y, 0.0), hx, hz, skin) for y, hx, hz, skin in hand_rows]
    tube(mesh, rings, lambda i: "Leather", cap_bottom=(wrist[0] + s * 0.005, wrist[1] - 0.19, 0.0))


def leg(mesh, b, j, side):
    """Trouser leg from the hip to the boot top, the boot over the shin and the foot."""
    hip, knee, ankle = j[THIGH[side]], j[SHIN[side]], j[FOOT[side]]
    x = hip[0]
    r = b.thigh_radius
    rows = [
        (0.26, 0.056, 0.058, blend(SHIN[side], SHIN[side], 0.0), "Leather"),
        (0.36, 0.052, 0.056, blend(SHIN[side], SHIN[side], 0.0), "Trousers"),
        (knee[1], 0.056, 0.06, blend(THIGH[side], SHIN[side], 0.5), "Trousers"),
        (0.70, r * 0.86, r * 0.9, blend(THIGH[side], THIGH[side], 0.0), "Trousers"),
        (0.86, r, r, blend(THIGH[side], THIGH[side], 0.0), "Trousers"),
        (0.95, r * 1.04, r * 1.04, blend(THIGH[side], HIPS, 0.5), "Trousers"),
    ]
    # Each row names the surface of the band below it.
    boot = [((x, ankle[1] + 0.01, 0.0), 0.05, 0.052, blend(SHIN[side], FOOT[side], 0.5))]
    rings = boot + [((x, y, 0.0), hx, hz, skin) for y, hx, hz, skin, _ in rows]
    tube(mesh, rings, lambda i: rows[i][4])
    foot_box(mesh, x, ankle, FOOT[side])


def foot_box(mesh, x, ankle, joint):
    """The boot's foot: a box from the heel to the toe, on the ground."""
    x0, x1 = x - 0.048, x + 0.048
    y0, y1 = 0.0, ankle[1] + 0.025
    z0, z1 = -0.19, 0.06  # toe forward (-z), heel behind
    skin = blend(joint, joint, 0.0)
    faces = [
        ((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)]),
        ((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)]),
        ((0, 1, 0), [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]),
        ((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]),
        ((0, 0, -1), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)]),
    ]
    for normal, corners in faces:
        ids = [mesh.vertex(c, normal, skin) for c in corners]
        mesh.triangle("Leather", ids[0], ids[1], ids[2])
        mesh.triangle("Leather", ids[0], ids[2], ids[3])


def body(female):
    b = Build(female)
    j = b.joints()
    mesh = Mesh()
    torso(mesh, b, j)
    head(mesh, b, j)
    for side in (0, 1):
        arm(mesh, b, j, side)
        leg(mesh, b, j, side)
    return j, mesh


# --------------------------------------------------------------------------------------------------------
# glTF


def linear(code):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return [round(channel(int(code[i:i + 2], 16)), 6) for i in (0, 2, 4)] + [1.0]


def front_uv(position):
    """The garment shader's projection: 0.74 m across centred on x = 0, 1.82 m from the ground up."""
    return (position[0] / 0.74 + 0.5, 1.0 - position[1] / 1.82)


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, values, count, kind, component, target=None, bounds=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        self.bin.extend(struct.pack("<%d%s" % (len(values), fmt), *values))
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.bin) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if bounds:
            accessor["min"], accessor["max"] = bounds
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def write_glb(path, name, joints, mesh):
    w = Writer()
    primitives = []
    for index, surface in enumerate(SURFACES):
        triangles = [t[1:] for t in mesh.triangles if t[0] == surface]
        used = sorted({v for t in triangles for v in t})
        remap = {v: i for i, v in enumerate(used)}
        vs = [mesh.vertices[v] for v in used]
        positions = [c for v in vs for c in v[0]]
        normals = [c for v in vs for c in v[1]]
        face_uvs = [c for v in vs for c in (v[2] if surface == "Face" else front_uv(v[0]))]
        front_uvs = [c for v in vs for c in front_uv(v[0])]
        skin_joints = [c for v in vs for c in v[3][0]]
        weights = [c for v in vs for c in v[3][1]]
        indices = [remap[v] for t in triangles for v in t]
        bounds = ([min(v[0][k] for v in vs) for k in range(3)], [max(v[0][k] for v in vs) for k in range(3)])
        primitives.append({
            "attributes": {
                "POSITION": w.add("f", positions, len(vs), "VEC3", 5126, 34962, bounds),
                "NORMAL": w.add("f", normals, len(vs), "VEC3", 5126, 34962),
                "TEXCOORD_0": w.add("f", face_uvs, len(vs), "VEC2", 5126, 34962),
                "TEXCOORD_1": w.add("f", front_uvs, len(vs), "VEC2", 5126, 34962),
                "JOINTS_0": w.add("H", skin_joints, len(vs), "VEC4", 5123, 34962),
                "WEIGHTS_0": w.add("f", weights, len(vs), "VEC4", 5126, 34962),
            },
            "indices": w.add("H" if len(vs) < 65536 else "I", indices, len(indices), "SCALAR",
                             5123 if len(vs) < 65536 else 5125, 34963),
            "material": index,
        })
    # Inverse bind matrices (column-major): the joints are unrotated, so each is a translation back.
    binds = []
    for x, y, z in joints:
        binds += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1]
    ibm = w.add("f", binds, len(joints), "MAT4", 5126)

    # Node 0 the model's root, nodes 1 to 15 the joints in rig order, then the skinned mesh's node.
    nodes = [{"name": name, "children": [1, 1 + len(joints)]}]
    for i, (joint_name, parent) in enumerate(zip(NAMES, PARENTS)):
        origin = joints[parent] if parent >= 0 else (0.0, 0.0, 0.0)
        node = {"name": joint_name,
                "translation": [round(joints[i][k] - origin[k], 6) for k in range(3)]}
        children = [1 + c for c, p in enumerate(PARENTS) if p == i]
        if children:
            node["children"] = children
        nodes.append(node)
    nodes.append({"name": name + "_body", "mesh": 0, "skin": 0})
    while len(w.bin) % 4:
        w.bin.append(0)
    doc = {
        "asset": {"version": "2.0", "generator": "quarnel tools/make-models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": [0]}],
        "nodes": nodes,
        "meshes": [{"name": name, "primitives": primitives}],
        "skins": [{"name": name + "_skin", "joints": list(range(1, 1 + len(joints))), "inverseBindMatrices": ibm,
                   "skeleton": 1}],
        "materials": [{"name": s, "pbrMetallicRoughness": {"baseColorFactor": linear(COLOURS[s]),
                                                            "metallicFactor": 0.0, "roughnessFactor": 0.9}}
                      for s in SURFACES],
        "buffers": [{"byteLength": len(w.bin)}],
        "bufferViews": w.views,
        "accessors": w.accessors,
    }
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(w.bin)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(w.bin), 0x004E4942) + bytes(w.bin))


def write_rig(path, joints):
    """One joint a line, so a change to the rig reads well in a diff."""
    lines = ["{", '  "names": [']
    lines += ["    %s%s" % (json.dumps(n), "," if i + 1 < len(NAMES) else "") for i, n in enumerate(NAMES)]
    lines += ["  ],", '  "positions": [']
    lines += ["    [%s]%s" % (", ".join(repr(round(c, 6)) for c in p), "," if i + 1 < len(joints) else "")
              for i, p in enumerate(joints)]
    lines += ["  ],", '  "parents": [%s]' % ", ".join(str(p) for p in PARENTS), "}"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    folder = os.path.join(root, "assets", "models")
    os.makedirs(folder, exist_ok=True)
    for sex, female in (("male", False), ("female", True)):
        joints, mesh = body(female)
        write_glb(os.path.join(folder, "explorer_%s.glb" % sex), "explorer_" + sex, joints, mesh)
        write_rig(os.path.join(folder, "explorer_%s_rig.json" % sex), joints)
        print("explorer_%s: %d vertices, %d triangles" % (sex, len(mesh.vertices), len(mesh.triangles)))


if __name__ == "__main__":
    main()
