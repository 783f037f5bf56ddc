#!/usr/bin/env python3
"""Writes the interface's glyphs, one SVG per icon id, into assets/ui/icons/.

    python3 tools/make-icons.py [project folder]

Flat line glyphs: white strokes and fills (a few light tints) on a transparent 64 x 64 canvas, strokes at
least 4 units wide so that a glyph still reads at 24 px. Standard library only, and deterministic: the same
script writes the same bytes. Besides the interface's own ids, every weapon look of data/game.json (a
weapon's visual_alias, else its id) and every icon id its rows name must have a glyph here; the script
stops with the missing ids otherwise.
"""

import json
import math
import os
import sys

SIZE = 64
WHITE = "#ffffff"
# Translucent white for the inside of an outlined shape, so the outline stays the strongest edge.
SOFT = 'fill="#ffffff" fill-opacity="0.3"'
STROKE = 4.5

# --------------------------------------------------------------------------------------------------------
# Shapes: each returns one SVG element as text. Numbers are written with at most two decimals.


def num(v):
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


def stroked(width=STROKE, colour=WHITE):
    return 'fill="none" stroke="%s" stroke-width="%s"' % (colour, num(width))


def filled(colour=WHITE, opacity=None):
    if opacity is None:
        return 'fill="%s"' % colour
    return 'fill="%s" fill-opacity="%s"' % (colour, num(opacity))


def path(d, style):
    return '<path d="%s" %s/>' % (d, style)


def line(x1, y1, x2, y2, width=STROKE, colour=WHITE):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (num(x1), num(y1), num(x2), num(y2), stroked(width, colour))


def polyline(points, width=STROKE):
    return '<polyline points="%s" %s/>' % (pts(points), stroked(width))


def polygon(points, style):
    return '<polygon points="%s" %s/>' % (pts(points), style)


def circle(cx, cy, r, style):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (num(cx), num(cy), num(r), style)


def rect(x, y, w, h, rx, style):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (num(x), num(y), num(w), num(h), num(rx), style)


def group(transform, *parts):
    return '<g transform="%s">%s</g>' % (transform, "".join(parts))


def rotated(angle, *parts):
    return group("rotate(%s 32 32)" % num(angle), *parts)


def star(cx, cy, outer, inner, points=5, turn=-90.0):
    """Corners of a star, the first point straight up by default."""
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / points)
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return corners


def sparkle(cx, cy, r, style=None):
    """A four-pointed glint."""
    return polygon(star(cx, cy, r, r * 0.3, 4), style or filled())


def arrow_head(tip_x, tip_y, angle, size=9.0):
    """An open arrow head whose tip points along angle (degrees, 0 = +x, screen y down)."""
    a = math.radians(angle)
    left = (tip_x - size * math.cos(a - 0.6), tip_y - size * math.sin(a - 0.6))
    right = (tip_x - size * math.cos(a + 0.6), tip_y - size * math.sin(a + 0.6))
    return polyline([left, (tip_x, tip_y), right])


# --------------------------------------------------------------------------------------------------------
# Weapons. Blades are drawn upright (tip at the top) and turned into a diagonal, as a held weapon is shown.


def sword_upright():
    return [
        polygon([(28.5, 42), (28.5, 13), (32, 5), (35.5, 13), (35.5, 42)], SOFT),
        polygon([(28.5, 42), (28.5, 13), (32, 5), (35.5, 13), (35.5, 42)], stroked(3.5)),
        line(32, 14, 32, 38, 2),
        line(20, 44, 44, 44, 5),
        line(32, 46, 32, 54, 5),
        circle(32, 58, 3.2, filled()),
    ]


def glyph_sword():
    return [rotated(45, *sword_upright())]


def glyph_attack():
    return [rotated(45, *sword_upright()), rotated(-45, *sword_upright())]


def axe_head(x, top, bottom, reach):
    """The bearded blade of an axe on the right of a handle at x."""
    mid = (top + bottom) / 2.0
    d = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %sZ" % (
        num(x), num(top + 3),
        num(x + reach * 0.5), num(top + 2), num(x + reach * 0.85), num(top - 3), num(x + reach), num(top - 5),
        num(x + reach * 1.15), num(mid - 6), num(x + reach * 1.15), num(mid + 6), num(x + reach), num(bottom + 5),
        num(x + reach * 0.85), num(bottom + 2), num(x + reach * 0.5), num(bottom - 2), num(x), num(bottom - 3))
    return [path(d, SOFT), path(d, stroked(3.5))]


def glyph_axe():
    return [rotated(30, line(30, 6, 30, 60, 5), *axe_head(32, 10, 30, 20))]


def glyph_throwing_axe():
    axe = rotated(30, line(30, 10, 30, 56, 5), *axe_head(32, 14, 32, 17))
    return [group("translate(8 -4) scale(0.86)", axe), line(4, 40, 14, 40, 3), line(8, 48, 20, 48, 3),
            line(14, 56, 24, 56, 3)]


def glyph_mace():
    spikes = []
    for i in range(8):
        a = math.radians(i * 45.0)
        spikes.append(line(40 + 12 * math.cos(a), 22 + 12 * math.sin(a), 40 + 18 * math.cos(a),
                           22 + 18 * math.sin(a), 4.5))
    return [
        line(12, 58, 32, 30, 6),
        line(10, 52, 18, 60, 4.5),
    ] + spikes + [circle(40, 22, 11, SOFT), circle(40, 22, 11, stroked(4))]


def glyph_scythe():
    blade = "M30 9 C42 5 56 12 60 28 C52 20 42 17 31 18 Z"
    return [
        path("M18 60 C24 42 30 26 30 6", stroked(5)),
        line(20, 42, 30, 44, 4),
        path(blade, SOFT),
        path(blade, stroked(3.5)),
    ]


def glyph_throwing_knife():
    knife = [
        polygon([(28, 36), (28, 16), (32, 5), (36, 16), (36, 36)], SOFT),
        polygon([(28, 36), (28, 16), (32, 5), (36, 16), (36, 36)], stroked(3.5)),
        line(23, 38, 41, 38, 4.5),
        line(32, 40, 32, 50, 6),
        circle(32, 55.5, 3.5, stroked(3)),
    ]
    return [rotated(45, *knife), line(6, 40, 16, 40, 3), line(10, 48, 22, 48, 3), line(16, 56, 26, 56, 3)]


def glyph_bow():
    return [
        path("M22 6 C48 14 48 50 22 58", stroked(5)),
        line(22, 6, 22, 58, 2),
        line(8, 32, 54, 32, 3.5),
        polygon([(58, 32), (49, 27), (49, 37)], filled()),
        polyline([(8, 26), (13, 32), (8, 38)], 3),
        polyline([(14, 26), (19, 32), (14, 38)], 3),
    ]


def glyph_crossbow():
    return [
        path("M8 28 C16 15 48 15 56 28", stroked(5)),
        polyline([(9, 28), (32, 36), (55, 28)], 2),
        line(32, 18, 32, 58, 6),
        line(32, 36, 32, 8, 3),
        polygon([(32, 3), (27, 11), (37, 11)], filled()),
        line(26, 48, 22, 54, 4),
    ]


def glyph_staff():
    return [
        line(16, 60, 38, 20, 5),
        circle(42, 13, 8, SOFT),
        circle(42, 13, 8, stroked(4)),
        sparkle(56, 26, 5),
        sparkle(26, 8, 4),
    ]


def glyph_red_staff():
    tint = "#ffc2c7"
    crystal = [(44, 2), (51, 12), (44, 24), (37, 12)]
    return [
        line(14, 60, 40, 22, 5),
        path("M34 26 C30 20 32 12 37 10", stroked(3.5)),
        path("M46 26 C52 22 53 14 51 10", stroked(3.5)),
        polygon(crystal, filled(tint)),
        polygon(crystal, stroked(3)),
        sparkle(22, 14, 4.5),
    ]


def glyph_pistol():
    body = "M8 16 H54 V28 H32 L28 31 L24 54 H12 L16 31 L8 28 Z"
    return [
        path(body, filled()),
        path("M28 31 C28 40 34 40 36 32", stroked(3.5)),
        line(50, 16, 50, 12, 3.5),
    ]


def glyph_rifle():
    body = "M4 26 L18 22 H40 V20 H60 V26 H44 L40 30 H30 L26 34 H20 L6 40 Z"
    return [
        path(body, filled()),
        rect(30, 31, 7, 15, 2, filled()),
        rect(22, 12, 16, 5, 2.5, filled()),
        line(26, 17, 26, 22, 3),
        line(34, 17, 34, 22, 3),
    ]


def glyph_chainsaw():
    teeth = []
    for i in range(7):
        x = 28 + i * 4.5
        teeth.append((x, 24))
        teeth.append((x + 2.25, 21))
    bar = "M26 25 H56 A8 8 0 0 1 56 41 H26"
    return [
        rect(6, 22, 22, 22, 5, filled()),
        path("M10 22 C10 12 24 12 24 22", stroked(4)),
        path(bar, SOFT),
        path(bar, stroked(3.5)),
        polyline(teeth + [(59, 24)], 2.5),
        line(12, 44, 12, 52, 4.5),
        line(8, 52, 22, 52, 4.5),
    ]


def glyph_laser():
    body = "M8 22 C8 18 10 16 14 16 H40 L46 22 V30 H30 L26 34 L22 52 H12 L16 32 H12 C10 32 8 30 8 28 Z"
    return [
        path(body, filled()),
        circle(48, 26, 5, stroked(3)),
        line(54, 26, 62, 26, 3),
        sparkle(60, 14, 4),
        line(18, 22, 36, 22, 2, "#9bb4c8"),
    ]


def glyph_lava_blaster():
    tint = "#ffd2a8"
    body = "M6 30 C6 26 8 24 12 24 H32 L38 20 H44 V40 H38 L32 36 H26 L22 54 H12 L16 36 H12 C8 36 6 34 6 32 Z"
    return [
        path(body, filled()),
        path("M50 22 C50 22 60 28 60 34 A5 5 0 0 1 50 34 C50 30 50 22 50 22 Z", filled(tint)),
        path("M52 6 C52 6 58 10 58 14 A3 3 0 0 1 52 14 C52 12 52 6 52 6 Z", filled(tint)),
        path("M58 44 C58 44 62 47 62 50 A2.5 2.5 0 0 1 57 50 C57 48 58 44 58 44 Z", filled(tint)),
    ]


def glyph_tnt():
    sticks = []
    for x in (13, 26, 39):
        sticks.append(rect(x, 26, 12, 32, 3, SOFT))
        sticks.append(rect(x, 26, 12, 32, 3, stroked(3.5)))
    return sticks + [
        line(10, 44, 54, 44, 4.5),
        path("M32 26 C32 18 38 16 42 12", stroked(3)),
        polygon(star(46, 8, 7, 2.6, 6), filled("#ffe3a0")),
    ]


# --------------------------------------------------------------------------------------------------------
# Actions and controls.


def glyph_jump():
    return [
        line(10, 58, 54, 58, 4.5),
        polyline([(18, 32), (32, 18), (46, 32)], 5.5),
        polyline([(18, 48), (32, 34), (46, 48)], 5.5),
    ]


def glyph_run():
    return [
        circle(42, 10, 5.5, filled()),
        line(37, 20, 30, 36, 6),
        polyline([(36, 22), (46, 30), (54, 26)], 5),
        polyline([(36, 22), (25, 25), (18, 19)], 5),
        polyline([(30, 36), (41, 45), (39, 58)], 5.5),
        polyline([(30, 36), (22, 47), (10, 47)], 5.5),
        line(4, 28, 14, 28, 3),
        line(6, 36, 18, 36, 3),
    ]


def glyph_dodge():
    return [
        path("M10 52 C30 52 24 18 46 16", stroked(5)),
        arrow_head(52, 15, -5, 10),
        line(30, 58, 44, 58, 3),
        line(36, 50, 54, 50, 3),
        circle(14, 16, 5, stroked(3.5)),
    ]


def glyph_action():
    palm = "M15 30 V42 C15 52 22 58 32 58 C42 58 49 52 49 42 V30 Z"
    return [
        path(palm, filled()),
        line(20.5, 32, 20.5, 18, 6),
        line(28.5, 30, 28.5, 10, 6),
        line(36.5, 30, 36.5, 12, 6),
        line(44.5, 32, 44.5, 20, 6),
        line(15, 42, 9, 32, 6.5),
    ]


def glyph_spell_shield():
    shield = "M32 5 L53 12 V29 C53 44 44 53 32 59 C20 53 11 44 11 29 V12 Z"
    return [
        path(shield, SOFT),
        path(shield, stroked(4.5)),
        sparkle(32, 30, 13),
    ]


def glyph_bag_control():
    return [
        path("M24 20 V15 A8 8 0 0 1 40 15 V20", stroked(4.5)),
        rect(12, 20, 40, 38, 9, SOFT),
        rect(12, 20, 40, 38, 9, stroked(4.5)),
        rect(22, 36, 20, 14, 3, stroked(3.5)),
        line(22, 42, 42, 42, 3),
    ]


def glyph_arsenal_control():
    spear = [line(14, 14, 14, 56, 4), polygon([(14, 4), (19, 15), (9, 15)], filled())]
    sword = [
        polygon([(29, 40), (29, 12), (32, 6), (35, 12), (35, 40)], filled()),
        line(24, 42, 40, 42, 4.5),
        line(32, 44, 32, 54, 4.5),
    ]
    axe = [line(50, 10, 50, 56, 4)]
    axe_blade = "M50 12 C55 11 59 8 61 6 C63 14 63 24 61 32 C59 30 55 28 50 28 Z"
    return spear + sword + axe + [path(axe_blade, filled()), line(4, 59, 60, 59, 4)]


def glyph_map_control():
    sheet = [(6, 14), (22, 8), (42, 14), (58, 8), (58, 50), (42, 56), (22, 50), (6, 56)]
    return [
        polygon(sheet, SOFT),
        polygon(sheet, stroked(4)),
        line(22, 8, 22, 50, 3),
        line(42, 14, 42, 56, 3),
        path("M12 44 C18 36 26 40 30 32 C33 26 40 26 44 22", 'fill="none" stroke="#ffffff" stroke-width="3" '
             'stroke-dasharray="4 4"'),
        polyline([(46, 16), (52, 22)], 3.5),
        polyline([(52, 16), (46, 22)], 3.5),
    ]


def glyph_build_hammer():
    head = "M14 10 H44 C50 10 54 14 56 20 L44 20 V26 H14 Z"
    return [rotated(-35, path(head, filled()), rect(27, 26, 8, 32, 3, filled()), line(20, 14, 20, 22, 2, "#9bb4c8"))]


def glyph_health_plus():
    heart = "M32 56 C12 43 6 30 10 20 C14 10 27 8 32 18 C37 8 50 10 54 20 C58 30 52 43 32 56 Z"
    return [
        path(heart, SOFT),
        path(heart, stroked(4)),
        rect(28, 20, 8, 24, 2, filled()),
        rect(20, 28, 24, 8, 2, filled()),
    ]


def glyph_torso():
    shirt = "M23 8 L9 15 L4 29 L14 33 L17 26 V57 H47 V26 L50 33 L60 29 L55 15 L41 8 C39 14 25 14 23 8 Z"
    return [
        path(shirt, SOFT),
        path(shirt, stroked(4)),
        line(32, 14, 32, 24, 3),
    ]


def glyph_level():
    return [
        circle(32, 32, 26, stroked(4.5)),
        polygon(star(32, 33, 16, 7), filled()),
    ]


def gear_outline(cx, cy, outer, inner, teeth):
    """A cog's rim: teeth flat-topped, an even count so it sits square."""
    corners = []
    step = 2.0 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        for da, r in ((-0.3, inner), (-0.17, outer), (0.17, outer), (0.3, inner)):
            corners.append((cx + r * math.cos(a + da * step * 1.6), cy + r * math.sin(a + da * step * 1.6)))
    return corners


def glyph_settings():
    rim = gear_outline(32, 32, 27, 20, 8)
    return [
        polygon(rim, SOFT),
        polygon(rim, stroked(4)),
        circle(32, 32, 8, stroked(4.5)),
    ]


def glyph_score():
    return [
        rect(10, 34, 10, 22, 2, filled()),
        rect(27, 22, 10, 34, 2, filled()),
        rect(44, 10, 10, 46, 2, filled()),
        line(6, 59, 58, 59, 3.5),
    ]


def glyph_quest():
    return [
        path("M16 12 H48 V50 C48 55 44 58 40 58 H16 V12", SOFT),
        rect(10, 6, 44, 10, 5, filled()),
        path("M16 16 V52 C16 56 19 58 22 58 H42 C46 58 48 55 48 52 V16", stroked(4)),
        rect(12, 50, 30, 8, 4, stroked(3.5)),
        rect(29, 21, 6, 18, 3, filled()),
        circle(32, 45, 3.5, filled()),
    ]


def glyph_mana():
    drop = "M32 5 C32 5 12 28 12 40 A20 20 0 0 0 52 40 C52 28 32 5 32 5 Z"
    return [
        path(drop, SOFT),
        path(drop, stroked(4.5)),
        path("M22 40 A10 10 0 0 0 30 50", stroked(3.5)),
        sparkle(38, 34, 7),
    ]


# --------------------------------------------------------------------------------------------------------
# Ids named by the game data's rows (skills, achievements, map places).


def glyph_enemy():
    skull = "M32 6 C18 6 9 16 9 29 C9 37 13 42 18 44 V54 C18 56 20 58 22 58 H42 C44 58 46 56 46 54 V44 " \
            "C51 42 55 37 55 29 C55 16 46 6 32 6 Z"
    return [
        path(skull, SOFT),
        path(skull, stroked(4)),
        circle(22, 29, 6, filled()),
        circle(42, 29, 6, filled()),
        polygon([(32, 36), (28, 43), (36, 43)], filled()),
        line(27, 50, 27, 58, 3),
        line(37, 50, 37, 58, 3),
    ]


def glyph_trophy():
    cup = "M16 8 H48 V22 C48 33 41 40 32 40 C23 40 16 33 16 22 Z"
    return [
        path(cup, SOFT),
        path(cup, stroked(4)),
        path("M16 13 H8 C8 23 12 28 19 30", stroked(3.5)),
        path("M48 13 H56 C56 23 52 28 45 30", stroked(3.5)),
        line(32, 40, 32, 50, 5),
        rect(18, 50, 28, 8, 2, filled()),
        polygon(star(32, 22, 7, 3), filled()),
    ]


def glyph_pet_raptor():
    """A raptor's head in profile, jaws open, facing right."""
    head = "M12 60 C10 48 10 38 14 30 C18 20 26 14 36 14 C44 14 52 18 58 24 C61 27 60 31 56 31 L40 33 " \
           "L54 38 C57 39 56 43 53 44 C44 46 36 46 30 46 C28 50 28 55 30 60 Z"
    teeth = [polygon([(44, 32), (46, 36), (48, 32)], filled()), polygon([(50, 31), (52, 35), (54, 31)], filled())]
    return [
        path(head, SOFT),
        path(head, stroked(4)),
        circle(34, 24, 3.5, filled()),
        path("M26 20 C30 17 36 17 40 19", stroked(3)),
    ] + teeth


def glyph_spring():
    return [
        path("M6 48 C12 44 16 44 22 48 S32 52 38 48 S52 44 58 48", stroked(4)),
        path("M10 57 C16 53 20 53 26 57 S36 61 42 57 S52 53 56 57", stroked(3)),
        path("M32 42 V20", stroked(4.5)),
        path("M32 22 C28 12 20 10 14 16", stroked(3.5)),
        path("M32 22 C36 12 44 10 50 16", stroked(3.5)),
        circle(14, 24, 3, filled()),
        circle(50, 24, 3, filled()),
        sparkle(32, 9, 6),
    ]


def glyph_rune():
    stone = "M18 6 H46 C52 6 56 12 56 18 L52 52 C51 56 48 58 44 58 H20 C16 58 13 56 12 52 L8 18 C8 12 12 6 18 6 Z"
    return [
        path(stone, SOFT),
        path(stone, stroked(4)),
        polyline([(32, 14), (32, 50)], 4),
        polyline([(22, 20), (32, 30), (42, 20)], 4),
        polyline([(22, 44), (32, 36), (42, 44)], 4),
    ]


# --------------------------------------------------------------------------------------------------------
# The classic spells and the magic elements of the academy.


def flame(cx, cy, h):
    """A flame h tall standing on (cx, cy)."""
    w = h * 0.42
    return "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(
        num(v) for v in (cx, cy, cx - w * 1.3, cy, cx - w, cy - h * 0.55, cx, cy - h,
                         cx + w * 0.2, cy - h * 0.62, cx + w * 1.2, cy - h * 0.55, cx + w, cy - h * 0.25,
                         cx + w * 1.1, cy - h * 0.05, cx + w * 0.6, cy, cx, cy))


def bolt(points_scale=1.0, dx=0.0, dy=0.0):
    corners = [(36, 4), (14, 36), (30, 36), (24, 60), (50, 24), (34, 24), (40, 4)]
    return [(dx + x * points_scale, dy + y * points_scale) for x, y in corners]


def flake(cx, cy, r, width=4.0):
    parts = []
    for k in range(3):
        a = math.radians(90 + 60 * k)
        parts.append(line(cx - r * math.cos(a), cy - r * math.sin(a), cx + r * math.cos(a), cy + r * math.sin(a), width))
    return parts


def glyph_spell_fire():
    f = flame(32, 58, 52)
    return [path(f, SOFT), path(f, stroked(4.5)), path(flame(32, 54, 22), filled())]


def glyph_spell_ice():
    return flake(32, 32, 26, 4.5) + [circle(32, 32, 6, filled())]


def glyph_spell_lightning():
    return [polygon(bolt(), SOFT), polygon(bolt(), stroked(4))]


def glyph_spell_heal():
    cross = "M24 8 H40 V24 H56 V40 H40 V56 H24 V40 H8 V24 H24 Z"
    return [path(cross, SOFT), path(cross, stroked(4.5)), sparkle(32, 32, 9)]


def glyph_spell_wave():
    return [
        circle(32, 32, 6, filled()),
        path("M18 18 A20 20 0 0 0 18 46", stroked(4.5)),
        path("M46 18 A20 20 0 0 1 46 46", stroked(4.5)),
        path("M10 10 A31 31 0 0 0 10 54", stroked(3.5)),
        path("M54 10 A31 31 0 0 1 54 54", stroked(3.5)),
    ]


def glyph_spell_blink():
    return [
        circle(18, 40, 10, stroked(3.5)),
        path("M28 36 C36 30 42 26 52 20", stroked(4.5)),
        arrow_head(54, 19, -32, 10),
        sparkle(50, 42, 7),
        sparkle(12, 16, 5),
    ]


GEM = "M22 6 H42 L56 22 L32 60 L8 22 Z"


def element(*marks):
    """A cut gem outline with a mark of its own inside."""
    return [path(GEM, SOFT), path(GEM, stroked(4)), line(8, 22, 56, 22, 3)] + list(marks)


ELEMENT_MARKS = {
    "cristal_mana": lambda: [path("M32 27 C32 27 25 35 25 40 A7 7 0 0 0 39 40 C39 35 32 27 32 27 Z", filled())],
    "roua_elfica": lambda: [circle(26, 34, 4, filled()), circle(38, 38, 3, filled()), circle(31, 45, 2.5, filled())],
    "aur_vechi": lambda: [circle(32, 37, 9, stroked(3.5)), line(32, 32, 32, 42, 3)],
    "lemn_astral": lambda: [line(32, 50, 32, 28, 3.5), path("M32 36 C24 34 22 28 24 26 C30 26 32 30 32 36", filled())],
    "fier_meteoric": lambda: [polygon([(22, 42), (26, 32), (42, 32), (46, 42)], filled())],
    "os_titan": lambda: [line(24, 44, 40, 30, 4.5), circle(22, 44, 3.5, filled()), circle(42, 30, 3.5, filled())],
    "runa_automatului": lambda: [circle(32, 37, 8, stroked(3.5)), circle(32, 37, 2.5, filled())],
    "ulei_ferastrau": lambda: [rect(25, 29, 14, 18, 3, filled())],
    "piatra_lunii": lambda: [path("M36 28 A10 10 0 1 0 36 48 A8 8 0 1 1 36 28 Z", filled())],
    "miez_furtuna": lambda: [polygon(bolt(0.36, 20.5, 26), filled())],
    "inima_ghetii": lambda: flake(32, 37, 10, 3),
    "solz_lava": lambda: [path("M24 30 C28 40 36 40 40 30 C40 42 36 48 32 50 C28 48 24 42 24 30 Z", filled())],
    "pana_grifon": lambda: [path("M24 50 C26 38 32 30 42 26 C40 36 34 44 24 50 Z", filled()), line(24, 50, 36, 36, 2)],
    "amuleta_cascadei": lambda: [path("M22 32 C26 28 30 36 34 32 S42 28 42 32", stroked(3)),
                                 path("M24 42 C28 38 32 46 36 42", stroked(3))],
    "tesatura_umbrei": lambda: [polyline([(22, 30), (28, 44), (34, 30), (40, 44)], 3)],
    "cenusa_fenix": lambda: [path(flame(32, 50, 22), filled())],
    "samanta_vietii": lambda: [path("M32 28 C40 34 40 44 32 50 C24 44 24 34 32 28 Z", filled())],
    "sigiliu_academiei": lambda: [circle(32, 38, 10, stroked(3)), polygon(star(32, 38, 7, 3), filled())],
    "stea_cazuta": lambda: [polygon(star(34, 36, 9, 4), filled()), line(20, 48, 27, 42, 3)],
    "firul_timpului": lambda: [polygon([(25, 28), (39, 28), (32, 38)], filled()),
                               polygon([(25, 48), (39, 48), (32, 38)], stroked(3))],
}


# The glyph of each icon id, in file order.
GLYPHS = {
    "action": glyph_action,
    "arsenal_control": glyph_arsenal_control,
    "attack": glyph_attack,
    "axe": glyph_axe,
    "bag_control": glyph_bag_control,
    "bow": glyph_bow,
    "build_hammer": glyph_build_hammer,
    "chainsaw": glyph_chainsaw,
    "crossbow": glyph_crossbow,
    "dodge": glyph_dodge,
    "enemy": glyph_enemy,
    "health_plus": glyph_health_plus,
    "jump": glyph_jump,
    "laser": glyph_laser,
    "lava_blaster": glyph_lava_blaster,
    "level": glyph_level,
    "mace": glyph_mace,
    "mana": glyph_mana,
    "map_control": glyph_map_control,
    "pet_raptor": glyph_pet_raptor,
    "pistol": glyph_pistol,
    "quest": glyph_quest,
    "red_staff": glyph_red_staff,
    "rifle": glyph_rifle,
    "rune": glyph_rune,
    "run": glyph_run,
    "score": glyph_score,
    "scythe": glyph_scythe,
    "settings": glyph_settings,
    "spell_blink": glyph_spell_blink,
    "spell_fire": glyph_spell_fire,
    "spell_heal": glyph_spell_heal,
    "spell_ice": glyph_spell_ice,
    "spell_lightning": glyph_spell_lightning,
    "spell_shield": glyph_spell_shield,
    "spell_wave": glyph_spell_wave,
    "spring": glyph_spring,
    "staff": glyph_staff,
    "sword": glyph_sword,
    "throwing_axe": glyph_throwing_axe,
    "throwing_knife": glyph_throwing_knife,
    "tnt": glyph_tnt,
    "torso": glyph_torso,
    "trophy": glyph_trophy,
}
GLYPHS.update({key: (lambda marks=marks: element(*marks())) for key, marks in ELEMENT_MARKS.items()})


def document(parts):
    body = "\n  ".join(parts)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
        '<g stroke-linecap="round" stroke-linejoin="round">\n  %s\n</g>\n</svg>\n' % (SIZE, SIZE, SIZE, SIZE, body)
    )


def data_icon_ids(root):
    """The weapon looks and row icons the game data names."""
    with open(os.path.join(root, "data", "game.json"), encoding="utf-8") as f:
        data = json.load(f)
    ids = set()
    for weapon_id, row in data.get("weapons", {}).items():
        ids.add(row.get("visual_alias") or weapon_id)

    def walk(value):
        if isinstance(value, dict):
            for key, inner in value.items():
                if key == "icon" and isinstance(inner, str):
                    ids.add(inner)
                walk(inner)
        elif isinstance(value, list):
            for inner in value:
                walk(inner)

    walk(data)
    return ids


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    missing = sorted(data_icon_ids(root) - set(GLYPHS))
    if missing:
        sys.exit("make-icons: no glyph for " + ", ".join(missing))
    folder = os.path.join(root, "assets", "ui", "icons")
    os.makedirs(folder, exist_ok=True)
    for icon_id in sorted(GLYPHS):
        with open(os.path.join(folder, icon_id + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(document(GLYPHS[icon_id]()))
    print("%d icons in %s" % (len(GLYPHS), os.path.normpath(folder)))


if __name__ == "__main__":
    main()
