"""Writes the inline icons that labels show for <sprite name="X"> (content/Resources/UI/Sprites).

Every icon is a 128x128 square with the art inside a 6 pixel margin, outlined in the game's ink,
so it reads at text size (20-60 pixels) on dark and light panels alike. The pause screen's power-up
badges ("Btn_Camp_4" ...) are side files pointing at the badge art of UI/PowerUp.
The game's own icon for desktop menus (content/desktop/waveguard.svg) is drawn here too, in the
same hand; the build rasterises it at the icon theme's sizes.
Run from the repository root: python3 tools/content/generate_icons.py
"""
import math
import os

from svgkit import INK, circle, ellipse, hi, line, poly, rect, star, write_json, write_text

OUT = os.path.join("content", "Resources", "UI", "Sprites")
DESKTOP = os.path.join("content", "desktop")
SIZE = 128
W = 6  # outline width at 128 pixels: thick enough to survive scaling down to text size


def svg(shapes, defs=""):
    body = "\n  ".join(s for s, _ in shapes)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
            + (f"  <defs>{defs}</defs>\n" if defs else "") + f"  {body}\n</svg>\n")


def path(d, fill, stroke=INK, width=W, opacity=None):
    s = f'<path d="{d}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'
    if opacity is not None:
        s += f' opacity="{opacity:.2f}"'
    return s + "/>", (0, 0, SIZE, SIZE)


def bread():
    # Drawn on a 100 pixel loaf, then enlarged about the centre to fill the square like the others.
    loaf = "M14 84 C10 56 34 34 64 34 C94 34 118 56 114 84 C112 100 100 106 64 106 C28 106 16 100 14 84 Z"
    return [
        path(loaf, "#d98a3a"),
        hi(path, "M24 80 C22 60 40 44 64 44 C88 44 106 60 104 80 C96 70 82 64 64 64 C46 64 32 70 24 80 Z", "#f2b866"),
        line([(40, 58), (50, 78)], INK, 5), line([(60, 52), (68, 74)], INK, 5), line([(80, 56), (86, 76)], INK, 5),
        hi(ellipse, 44, 46, 10, 5, "#ffe2a8", opacity=0.8),
    ]


def coin():
    return [
        circle(64, 64, 54, "#e8a317", width=W),
        hi(circle, 64, 64, 42, "#ffd23f"),
        circle(64, 64, 42, "none", stroke="#b77800", width=4),
        poly(star(64, 66, 24, 10), "#fff1a8", stroke="#b77800", width=4),
        hi(ellipse, 46, 40, 12, 7, "#ffffff", opacity=0.55),
    ]


def gem():
    outline = [(34, 18), (94, 18), (120, 48), (64, 114), (8, 48)]
    return [
        poly(outline, "#2f7df6", width=W),
        hi(poly, [(34, 18), (94, 18), (82, 48), (46, 48)], "#8cc8ff"),
        hi(poly, [(8, 48), (46, 48), (64, 114)], "#1f5fc8"),
        hi(poly, [(82, 48), (120, 48), (64, 114)], "#1a4ea8"),
        line([(8, 48), (120, 48)], INK, 4), line([(46, 48), (64, 112)], INK, 3), line([(82, 48), (64, 112)], INK, 3),
        line([(34, 18), (46, 48)], INK, 3), line([(94, 18), (82, 48)], INK, 3),
        hi(poly, [(40, 24), (56, 24), (48, 40)], "#ffffff", opacity=0.7),
    ]


def exp():
    # A green orb of experience with a rising chevron.
    return [
        circle(64, 64, 54, "#2fae4e", width=W),
        hi(circle, 64, 58, 44, "#5fd679"),
        poly([(64, 26), (98, 62), (80, 62), (80, 96), (48, 96), (48, 62), (30, 62)], "#f4ffe8", width=5),
        hi(ellipse, 42, 36, 12, 7, "#ffffff", opacity=0.5),
    ]


def rune():
    stone = [(30, 10), (98, 10), (116, 44), (104, 118), (24, 118), (12, 44)]
    return [
        poly(stone, "#6c7484", width=W),
        hi(poly, [(34, 18), (94, 18), (106, 44), (96, 108), (32, 108), (22, 44)], "#8a93a6"),
        line([(64, 28), (64, 100)], "#53f0ff", 9), line([(64, 44), (90, 30)], "#53f0ff", 9),
        line([(64, 64), (38, 50)], "#53f0ff", 9), line([(64, 82), (90, 96)], "#53f0ff", 9),
        line([(64, 28), (64, 100)], "#ffffff", 3, opacity=0.8),
    ]


def up_arrow():
    shape = [(64, 8), (118, 66), (84, 66), (84, 120), (44, 120), (44, 66), (10, 66)]
    return [
        poly(shape, "#33c25a", width=W),
        hi(poly, [(64, 20), (102, 60), (76, 60), (76, 112), (56, 112), (56, 60), (26, 60)], "#6fe68c"),
    ]


def enemy(fill, shade, horns=False, crown=False):
    head = "M64 10 C96 10 116 32 116 62 C116 82 104 94 96 98 L96 114 C96 118 92 120 88 120 L40 120 C36 120 32 118 32 114 L32 98 C24 94 12 82 12 62 C12 32 32 10 64 10 Z"
    shapes = []
    if horns:
        shapes += [poly([(22, 40), (4, 2), (44, 24)], "#f2ead8", width=W), poly([(106, 40), (124, 2), (84, 24)], "#f2ead8", width=W)]
    shapes += [
        path(head, fill),
        hi(path, "M64 20 C90 20 106 38 106 62 C106 70 104 76 100 80 C92 52 80 40 64 40 C48 40 36 52 28 80 C24 76 22 70 22 62 C22 38 38 20 64 20 Z", shade, opacity=0.6),
        ellipse(42, 66, 14, 16, INK, stroke=None), ellipse(86, 66, 14, 16, INK, stroke=None),
        hi(circle, 44, 64, 5, "#ff3b3b" if horns else fill),
        hi(circle, 88, 64, 5, "#ff3b3b" if horns else fill),
        poly([(64, 80), (56, 94), (72, 94)], INK, stroke=None),
        line([(48, 104), (48, 118)], INK, 4), line([(64, 104), (64, 118)], INK, 4), line([(80, 104), (80, 118)], INK, 4),
    ]
    if crown:
        shapes.append(poly([(38, 22), (38, 0 + 6), (52, 16), (64, 4), (76, 16), (90, 6), (90, 22)], "#ffd23f", width=4))
    return shapes


STAR_TIERS = [  # fill, highlight: one colour per ten stars
    ("#ffd23f", "#fff3a8"),  # 1-10 gold
    ("#ff9a2e", "#ffd09a"),  # 11-20 orange
    ("#ff4d5e", "#ffb0b8"),  # 21-30 red
    ("#e65cd8", "#ffc2f6"),  # 31-40 pink
    ("#9b5cff", "#d6c0ff"),  # 41-50 violet
    ("#3d8bff", "#b4d4ff"),  # 51-60 blue
    ("#2fe0d0", "#c4fff8"),  # 61-70 cyan
]


def star_icon(fill, light):
    return [
        poly(star(64, 68, 58, 24), fill, width=W),
        hi(poly, star(64, 66, 40, 16), light, opacity=0.7),
        hi(ellipse, 50, 44, 8, 5, "#ffffff", opacity=0.7),
    ]


def app_icon():
    # A shield holding back a breaking wave, with a gold star: reads as one shape at 16 pixels.
    shield = "M64 8 C84 18 102 20 118 20 C118 70 100 104 64 122 C28 104 10 70 10 20 C26 20 44 18 64 8 Z"
    wave = ("M22 78 C34 62 48 58 60 66 C52 54 58 42 72 40 C88 38 100 48 104 60 "
            "C96 54 86 54 80 62 C92 64 102 74 106 84 C90 106 76 114 64 120 C44 110 30 96 22 78 Z")
    return [
        path(shield, "#2b5fb8"),
        hi(path, "M64 18 C80 26 96 28 108 28 C108 44 104 58 98 70 C86 44 60 30 20 28 C34 28 48 26 64 18 Z", "#5d8fe6"),
        path(wave, "#34d1e0", width=5),
        hi(path, "M66 48 C78 44 90 48 96 56 C88 52 80 52 74 58 C70 56 66 52 66 48 Z", "#c4fff8", opacity=0.9),
        poly(star(40, 42, 16, 7), "#ffd23f", width=4),
    ]


def main():
    write_text(os.path.join(DESKTOP, "waveguard.svg"), svg(app_icon()))
    icons = {
        "Icon_Bread": bread(),
        "Icon_Coin": coin(),
        "Icon_Gem": gem(),
        "Icon_EXP": exp(),
        "Rune": rune(),
        "UpArrow": up_arrow(),
        "Icon_EnemyWhite": enemy("#f4f1ea", "#ffffff"),
        "Icon_EnemyGreen": enemy("#58c95a", "#9af09b"),
        "Icon_EnemyYellow": enemy("#ffd23f", "#fff3a8"),
        "Icon_EnemyRed": enemy("#ee4444", "#ffa0a0"),
        "Icon_Boss": enemy("#8a3bd1", "#c792f5", horns=True, crown=True),
    }
    for k, (fill, light) in enumerate(STAR_TIERS):
        icons[f"Star{k}"] = star_icon(fill, light)
    for name, shapes in icons.items():
        if name == "Icon_Bread":
            shapes = [('<g transform="translate(64 68) scale(1.2) translate(-64 -70)">', None)] + shapes + [("</g>", None)]
        write_text(os.path.join(OUT, name + ".svg"), svg(shapes))
    for n in (4, 6, 7, 8, 9, 10, 11):
        write_json(os.path.join(OUT, f"Btn_Camp_{n}.sprite"), {"image": f"UI/PowerUp/Btn_Camp{n}"})


if __name__ == "__main__":
    main()
