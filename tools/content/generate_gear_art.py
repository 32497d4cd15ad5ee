"""Writes the art of the hero screens: an icon for every trophy (gear) of every rank and slot, the
item-quality frames of the trophy slots, the quality flags of the seven tiers, the "+" and red-dot
marks, and the preparation screen's bonfire and black hole.

Icons are 128x128 squares drawn like the inline icons (generate_icons.py): flat shapes outlined in
the game's ink. A trophy's slot gives its shape, its quality tier its colours, and its step inside
the tier the number of small studs under it, so every rank's six items differ.
Run from the repository root: python3 tools/content/generate_gear_art.py
"""
import os

from svgkit import INK, circle, ellipse, hi, line, poly, rect, star, write_json, write_text

ROOT = os.path.join("content", "Resources", "UI")
SIZE = 128
W = 6

# Rank -> (tier, step): the same tiers the quality flag shows (1 / 2-3 / 4-6 / 7-11 / 12-14 / 15-19 / 20-21).
TIER_LIMITS = ((1, 0), (3, 1), (6, 2), (11, 3), (14, 4), (19, 5), (21, 6))
# Per tier: main colour, light, dark.
TIERS = [
    ("#e9e4d4", "#ffffff", "#a9a28e"),  # white
    ("#3fcf4a", "#a6f2a0", "#1f8a2a"),  # green
    ("#3ad2ff", "#b2f1ff", "#1a86b8"),  # blue
    ("#d86cf0", "#f4c2ff", "#8b2fa8"),  # purple
    ("#ff9848", "#ffd0a6", "#c05a16"),  # orange
    ("#f2383a", "#ffaaa6", "#a01418"),  # red
    ("#f2c425", "#fff0a0", "#b08400"),  # gold
]


def tier_step(rank):
    first = 1
    for limit, tier in TIER_LIMITS:
        if rank <= limit:
            return tier, rank - first
        first = limit + 1
    return 0, 0


def svg(shapes, w=SIZE, h=SIZE):
    body = "\n  ".join(s for s, _ in shapes)
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n  {body}\n</svg>\n'


def path(d, fill, stroke=INK, width=W, opacity=None):
    s = f'<path d="{d}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'
    if opacity is not None:
        s += f' opacity="{opacity:.2f}"'
    return s + "/>", (0, 0, SIZE, SIZE)


# ---- trophies, one shape per slot ----------------------------------------------------------------

def blade(c, l, d):
    return [
        poly([(64, 6), (78, 24), (74, 82), (54, 82), (50, 24)], c, width=W),
        hi(poly, [(64, 14), (72, 26), (68, 78), (64, 78)], l, opacity=0.8),
        rect(30, 80, 68, 12, "#c89b3c", rx=6, width=W),
        rect(56, 90, 16, 22, "#6b4423", rx=4, width=W),
        circle(64, 116, 8, d, width=5),
    ]


def heart(c, l, d):
    shape = "M64 112 C30 88 10 66 10 42 C10 24 24 12 40 12 C52 12 60 20 64 28 C68 20 76 12 88 12 C104 12 118 24 118 42 C118 66 98 88 64 112 Z"
    return [
        path(shape, c),
        hi(path, "M30 26 C22 30 20 40 22 48 C26 40 34 34 44 32 C40 26 36 24 30 26 Z", l, opacity=0.9),
        hi(path, "M64 104 C40 86 26 72 20 58 C34 74 48 82 64 88 C80 82 94 74 108 58 C102 72 88 86 64 104 Z", d, opacity=0.6),
    ]


def shield(c, l, d):
    shape = "M64 8 L112 22 C112 70 96 100 64 120 C32 100 16 70 16 22 Z"
    return [
        path(shape, c),
        hi(path, "M64 18 L102 29 C102 68 90 92 64 108 Z", d, opacity=0.45),
        path("M64 34 L88 44 C88 70 80 84 64 96 C48 84 40 70 40 44 Z", l, width=4),
        hi(ellipse, 40, 34, 8, 5, "#ffffff", opacity=0.7),
    ]


def ward(c, l, d):
    # A banner on a pole.
    return [
        rect(20, 6, 10, 116, "#6b4423", rx=4, width=W),
        circle(25, 8, 7, "#c89b3c", width=4),
        poly([(30, 16), (112, 16), (96, 46), (112, 76), (30, 76)], c, width=W),
        hi(poly, [(36, 22), (100, 22), (88, 46), (36, 46)], l, opacity=0.6),
        poly(star(62, 46, 16, 7), d, width=4),
    ]


def eye(c, l, d):
    return [
        path("M8 64 C30 28 98 28 120 64 C98 100 30 100 8 64 Z", "#f6f1e4"),
        circle(64, 64, 26, c, width=W),
        hi(circle, 64, 64, 16, d),
        circle(64, 64, 9, INK, stroke=None),
        hi(circle, 56, 56, 6, "#ffffff", opacity=0.85),
        hi(ellipse, 64, 40, 26, 4, l, opacity=0.5),
    ]


def orb(c, l, d):
    return [
        rect(34, 98, 60, 18, "#c89b3c", rx=6, width=W),
        circle(64, 58, 44, c, width=W),
        hi(circle, 64, 58, 32, l, opacity=0.5),
        poly(star(64, 60, 24, 10), "#ffffff", width=4),
        hi(ellipse, 44, 36, 10, 6, "#ffffff", opacity=0.7),
        hi(circle, 82, 80, 8, d, opacity=0.6),
    ]


SLOTS = {1: blade, 2: heart, 3: shield, 4: ward, 5: eye, 6: orb}


def studs(step, colour):
    # One stud per step inside the tier, along the bottom right.
    return [poly([(118 - 14 * i, 104), (124 - 14 * i, 112), (118 - 14 * i, 120), (112 - 14 * i, 112)], colour, width=3)
            for i in range(step)]


def trophy_icon(rank, slot):
    tier, step = tier_step(rank)
    c, l, d = TIERS[tier]
    return svg(SLOTS[slot](c, l, d) + studs(step, l))


# ---- frames, flags and marks ---------------------------------------------------------------------

def frame(tier):
    c, l, d = TIERS[tier]
    return svg([
        rect(3, 3, 122, 122, "#0c1a33", rx=18, stroke=c, width=6),
        rect(11, 11, 106, 106, "none", rx=12, stroke=l, width=2, opacity=0.5),
        hi(rect, 14, 14, 100, 30, "#ffffff", rx=10, opacity=0.06),
    ])


def flag(tier):
    c, l, d = TIERS[tier]
    outline = [(8, 6), (112, 6), (112, 150), (60, 124), (8, 150)]
    shapes = [
        poly(outline, c, width=W),
        hi(poly, [(16, 12), (60, 12), (60, 118), (16, 138)], l, opacity=0.45),
        hi(poly, [(60, 12), (104, 12), (104, 138), (60, 118)], d, opacity=0.35),
        rect(4, 2, 112, 14, "#c89b3c", rx=6, width=4),
        poly(star(60, 66, 26 + tier, 11 + tier / 2), "#fff8e0", width=4),
    ]
    # Higher tiers carry more points of the crest above the star.
    for i in range(tier):
        x = 60 + (i - (tier - 1) / 2) * 12
        shapes.append(circle(x, 30, 4, "#fff8e0", width=2))
    return svg(shapes, 120, 160)


def plus_mark():
    return svg([
        circle(64, 64, 56, "#2fae4e", width=W),
        hi(circle, 64, 58, 44, "#5fd679"),
        rect(54, 28, 20, 72, "#ffffff", rx=6, width=4),
        rect(28, 54, 72, 20, "#ffffff", rx=6, width=4),
        hi(rect, 56, 56, 16, 16, "#ffffff"),
    ])


def red_dot():
    return svg([circle(64, 64, 52, "#ff2b2b", width=W), hi(ellipse, 50, 46, 16, 10, "#ffffff", opacity=0.55)])


def bonfire_logs():
    return svg([
        poly([(12, 92), (116, 60), (122, 76), (18, 108)], "#7a4a22", width=W),
        poly([(6, 62), (110, 106), (104, 120), (2, 76)], "#8b5a2b", width=W),
        hi(ellipse, 64, 112, 44, 6, "#000000", opacity=0.25),
    ], 128, 128)


def bonfire_flame():
    return svg([
        path("M64 6 C84 34 104 52 100 84 C98 108 82 122 64 122 C46 122 30 108 28 84 C26 60 46 46 50 24 C58 38 60 46 64 52 C66 36 66 22 64 6 Z", "#ff7a1a"),
        hi(path, "M64 44 C76 62 88 74 86 92 C84 108 76 116 64 116 C52 116 42 108 42 92 C42 78 52 70 56 58 C60 66 62 70 64 74 C66 64 66 54 64 44 Z", "#ffc53a"),
        hi(ellipse, 64, 100, 12, 14, "#fff3b0", opacity=0.9),
    ])


def black_hole():
    rings = []
    for i, (r, colour, op) in enumerate(((120, "#3a1466", 0.35), (96, "#5a1f9a", 0.5), (72, "#7b3ad1", 0.6), (50, "#2a0a4a", 0.9))):
        rings.append(hi(ellipse, 128, 128, r, r * 0.92, colour, opacity=op))
    swirl = [
        '<path d="M128 40 C190 44 214 110 178 150 C150 180 100 170 92 134" fill="none" stroke="#c79bff" stroke-width="8" stroke-linecap="round" opacity="0.7"/>',
        '<path d="M128 216 C66 212 42 146 78 106 C106 76 156 86 164 122" fill="none" stroke="#c79bff" stroke-width="8" stroke-linecap="round" opacity="0.7"/>',
    ]
    shapes = rings + [(s, None) for s in swirl] + [circle(128, 128, 30, "#07020e", stroke="#e6d4ff", width=3)]
    return svg(shapes, 256, 256)


def main():
    gear = os.path.join(ROOT, "Gear")
    for rank in range(1, 22):
        for slot in range(1, 7):
            write_text(os.path.join(gear, f"Gear{100 * rank + slot}.svg"), trophy_icon(rank, slot))
    for tier in range(7):
        write_text(os.path.join(gear, f"Frame{tier + 1}.svg"), frame(tier))
        write_json(os.path.join(gear, f"Frame{tier + 1}.sprite"), {"border": [24, 24, 24, 24]})
        write_text(os.path.join(ROOT, "Quality", f"Flag{tier}.svg"), flag(tier))
    write_text(os.path.join(gear, "Plus.svg"), plus_mark())
    prepare = os.path.join(ROOT, "Prepare")
    write_text(os.path.join(prepare, "RedDot.svg"), red_dot())
    write_text(os.path.join(prepare, "BonfireLogs.svg"), bonfire_logs())
    write_text(os.path.join(prepare, "BonfireFlame.svg"), bonfire_flame())
    write_text(os.path.join(prepare, "BlackHole.svg"), black_hole())


if __name__ == "__main__":
    main()
