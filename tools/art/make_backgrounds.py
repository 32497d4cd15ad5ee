#!/usr/bin/env python3
"""Draws the seven chapter backgrounds as layered SVG art.

Every chapter has three layers drawn on a board of 2400 x 1000 pixels (24 x 10 world units at 100
pixels per unit), each cut to the rows that are not hidden behind a nearer layer:
  bg_<c>.svg       far: the sky and the distant skyline, opaque
  bg_<c>_mid.svg   middle: hills, trees or rocks standing on the horizon, transparent above
  bg_<c>_near.svg  near: the ground the battle is fought on, with its details
The left and right edges of a layer meet when the layer is mirrored, so the tiling copies are
mirrored. The shapes come from a fixed seed per chapter: running the script again gives the same
files.

    tools/art/make_backgrounds.py content/Resources/Backgrounds
"""
import math
import os
import random
import sys

W, H = 2400, 1000
# Rows of the board each layer keeps (top, height). The chapter templates place the layers with
# their centres at world y 3.6 (far), 1.95 (middle) and -2.3 (near), at depths 9, 5 and 2: the
# ground reaches up to y 0.7, behind the units standing on the field (y -2 to 0.5).
FAR_CROP = (0, 700)
MID_CROP = (150, 550)
NEAR_CROP = (400, 600)

CHAPTERS = {
    1: dict(name="Greenhold meadows", sky=("#8fd3ff", "#e9f7ff"), far="#9cc7b0", mid="#4f9a55", mid2="#3d7d45",
            ground=("#6cbf4f", "#3f8a38"), detail="#2f6b2a", sun=("#fff4b0", 70, 0.78, 0.22), feature="trees"),
    2: dict(name="Emberleaf forest", sky=("#f3a35c", "#fde2b8"), far="#c27a4b", mid="#b34a25", mid2="#8a3419",
            ground=("#a8713a", "#7a4e26"), detail="#5a3519", sun=("#ffd98a", 90, 0.25, 0.35), feature="pines"),
    3: dict(name="Saltglass dunes", sky=("#f7c86a", "#fff1c9"), far="#e2b070", mid="#d99a4e", mid2="#c0823c",
            ground=("#f0c67c", "#d8a75a"), detail="#9c7038", sun=("#fffbe0", 110, 0.6, 0.2), feature="cacti"),
    4: dict(name="Frostspire peaks", sky=("#1d2f5a", "#6f8fc4"), far="#a9bde0", mid="#e8f0ff", mid2="#b8c9e8",
            ground=("#eef4ff", "#c3d3ee"), detail="#8ea6cf", sun=("#f4f6ff", 55, 0.8, 0.18), feature="peaks"),
    5: dict(name="Mirewater fen", sky=("#5f7a66", "#a9bfa0"), far="#6e8a6a", mid="#3f5a44", mid2="#2f4534",
            ground=("#556b3a", "#3b4d2a"), detail="#263820", sun=("#e6f0c8", 60, 0.3, 0.3), feature="deadtrees"),
    6: dict(name="Cinder wastes", sky=("#3a0d12", "#c2412a"), far="#5a1e1a", mid="#2a1414", mid2="#1c0c0c",
            ground=("#3b2622", "#1f1413"), detail="#ff6a1f", sun=("#ffb15a", 120, 0.7, 0.28), feature="volcano"),
    7: dict(name="Starvault citadel", sky=("#120a2e", "#4b2a7a"), far="#2d1d57", mid="#6b4bc2", mid2="#4a3390",
            ground=("#3a2d6b", "#231a45"), detail="#b89cff", sun=("#e9e2ff", 45, 0.18, 0.2), feature="crystals"),
}


def ridge(rng, base, amp, step, jag=0.35):
    """A closed skyline from x=0 to W: points whose ends have the same height (mirror seam)."""
    n = W // step
    ys = []
    phase = rng.random() * math.tau
    for i in range(n + 1):
        t = i / n
        y = base - amp * (0.55 * math.sin(t * math.tau * 2 + phase) ** 2 + 0.45 * rng.random() * jag * 2)
        ys.append(y)
    ys[-1] = ys[0]
    pts = [f"{i * step},{ys[i]:.1f}" for i in range(n + 1)]
    return "M0," + f"{H} L" + " L".join(pts) + f" L{W},{H} Z"


def svg(body, defs="", crop=(0, H)):
    """The layer drawn on a W x H board, cut to the rows crop = (top, height) that can be seen:
    what lies behind a nearer layer is left out, so less is drawn every frame."""
    top, h = crop
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{h}" viewBox="0 {top} {W} {h}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def far_layer(c, p, rng):
    top, bottom = p["sky"]
    defs = (f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    body = f'<rect width="{W}" height="{H}" fill="url(#sky)"/>'
    sc, sr, sx, sy = p["sun"]
    if c in (4, 7):  # night skies get stars
        for _ in range(140):
            x, y = rng.random() * W, rng.random() * H * 0.55
            body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.choice([1.5, 2, 3])}" fill="#ffffff" opacity="{0.4 + rng.random() * 0.6:.2f}"/>'
    body += f'<circle cx="{W * sx:.0f}" cy="{H * sy:.0f}" r="{sr * 1.8}" fill="{sc}" opacity="0.25"/>'
    body += f'<circle cx="{W * sx:.0f}" cy="{H * sy:.0f}" r="{sr}" fill="{sc}"/>'
    if c in (1, 3, 5):  # clouds or haze bands
        for _ in range(6):
            x, y, r = rng.random() * W, 80 + rng.random() * 220, 40 + rng.random() * 50
            body += (f'<g fill="#ffffff" opacity="0.7"><ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{r * 2.2:.0f}" ry="{r * 0.7:.0f}"/>'
                     f'<ellipse cx="{x + r:.0f}" cy="{y - r * 0.4:.0f}" rx="{r * 1.2:.0f}" ry="{r * 0.7:.0f}"/></g>')
    body += f'<path d="{ridge(rng, 560, 220 if c == 4 else 140, 60, 0.6)}" fill="{p["far"]}" opacity="0.85"/>'
    return svg(body, defs, FAR_CROP)


def tree(x, base, h, color):
    return (f'<rect x="{x - h * 0.04:.0f}" y="{base - h * 0.35:.0f}" width="{h * 0.08:.0f}" height="{h * 0.35:.0f}" fill="#4a3020"/>'
            f'<circle cx="{x:.0f}" cy="{base - h * 0.55:.0f}" r="{h * 0.3:.0f}" fill="{color}"/>'
            f'<circle cx="{x - h * 0.18:.0f}" cy="{base - h * 0.42:.0f}" r="{h * 0.2:.0f}" fill="{color}"/>'
            f'<circle cx="{x + h * 0.18:.0f}" cy="{base - h * 0.45:.0f}" r="{h * 0.22:.0f}" fill="{color}"/>')


def pine(x, base, h, color):
    return (f'<polygon points="{x:.0f},{base - h:.0f} {x - h * 0.28:.0f},{base - h * 0.25:.0f} {x + h * 0.28:.0f},{base - h * 0.25:.0f}" fill="{color}"/>'
            f'<rect x="{x - h * 0.03:.0f}" y="{base - h * 0.25:.0f}" width="{h * 0.06:.0f}" height="{h * 0.25:.0f}" fill="#3a2414"/>')


def cactus(x, base, h, color):
    w = h * 0.16
    return (f'<rect x="{x - w / 2:.0f}" y="{base - h:.0f}" width="{w:.0f}" height="{h:.0f}" rx="{w / 2:.0f}" fill="{color}"/>'
            f'<rect x="{x - w * 2:.0f}" y="{base - h * 0.7:.0f}" width="{w * 0.8:.0f}" height="{h * 0.35:.0f}" rx="{w * 0.4:.0f}" fill="{color}"/>'
            f'<rect x="{x - w * 2:.0f}" y="{base - h * 0.42:.0f}" width="{w * 1.6:.0f}" height="{w * 0.7:.0f}" fill="{color}"/>'
            f'<rect x="{x + w * 1.2:.0f}" y="{base - h * 0.8:.0f}" width="{w * 0.8:.0f}" height="{h * 0.4:.0f}" rx="{w * 0.4:.0f}" fill="{color}"/>'
            f'<rect x="{x + w * 0.4:.0f}" y="{base - h * 0.48:.0f}" width="{w * 1.6:.0f}" height="{w * 0.7:.0f}" fill="{color}"/>')


def deadtree(x, base, h, color):
    return (f'<path d="M{x:.0f},{base:.0f} L{x:.0f},{base - h:.0f} M{x:.0f},{base - h * 0.6:.0f} L{x - h * 0.3:.0f},{base - h * 0.9:.0f} '
            f'M{x:.0f},{base - h * 0.45:.0f} L{x + h * 0.35:.0f},{base - h * 0.75:.0f}" stroke="{color}" stroke-width="{h * 0.06:.0f}" '
            f'stroke-linecap="round" fill="none"/>')


def crystal(x, base, h, color):
    return (f'<polygon points="{x:.0f},{base - h:.0f} {x + h * 0.18:.0f},{base - h * 0.3:.0f} {x:.0f},{base:.0f} {x - h * 0.18:.0f},{base - h * 0.3:.0f}" fill="{color}"/>'
            f'<polygon points="{x:.0f},{base - h:.0f} {x + h * 0.18:.0f},{base - h * 0.3:.0f} {x:.0f},{base:.0f}" fill="#ffffff" opacity="0.25"/>')


def mid_layer(c, p, rng):
    horizon = 560
    body = f'<path d="{ridge(rng, horizon - 40, 120, 80, 0.4)}" fill="{p["mid2"]}"/>'
    feature = p["feature"]
    count = {"trees": 14, "pines": 22, "cacti": 9, "peaks": 0, "deadtrees": 12, "volcano": 0, "crystals": 16}[feature]
    for i in range(count):
        x = 60 + (W - 120) * (i + rng.random() * 0.6) / count
        h = 140 + rng.random() * 120
        color = p["mid"] if rng.random() < 0.6 else p["mid2"]
        body += {"trees": tree, "pines": pine, "cacti": cactus, "deadtrees": deadtree, "crystals": crystal}[feature](
            x, horizon + 10, h, color)
    if feature == "peaks":
        for i in range(7):
            x = i * W / 6
            h = 280 + rng.random() * 120
            body += (f'<polygon points="{x - 260:.0f},{horizon + 20} {x:.0f},{horizon - h:.0f} {x + 260:.0f},{horizon + 20}" fill="{p["mid2"]}"/>'
                     f'<polygon points="{x - 80:.0f},{horizon - h * 0.7:.0f} {x:.0f},{horizon - h:.0f} {x + 80:.0f},{horizon - h * 0.7:.0f} {x:.0f},{horizon - h * 0.62:.0f}" fill="{p["mid"]}"/>')
    if feature == "volcano":
        x = W * 0.5
        body += (f'<polygon points="{x - 620:.0f},{horizon + 20} {x - 120:.0f},{horizon - 330} {x + 120:.0f},{horizon - 330} {x + 620:.0f},{horizon + 20}" fill="{p["mid"]}"/>'
                 f'<path d="M{x - 110:.0f},{horizon - 328} Q{x - 40:.0f},{horizon - 200} {x - 90:.0f},{horizon - 40}" stroke="{p["detail"]}" stroke-width="14" fill="none"/>'
                 f'<ellipse cx="{x:.0f}" cy="{horizon - 335}" rx="125" ry="22" fill="{p["detail"]}" opacity="0.9"/>')
        for i in range(5):
            body += f'<circle cx="{x - 60 + rng.random() * 120:.0f}" cy="{horizon - 420 - i * 70:.0f}" r="{50 + i * 18}" fill="#2a2020" opacity="{0.55 - i * 0.08:.2f}"/>'
    if c == 5:  # fog
        body += f'<rect y="{horizon - 60}" width="{W}" height="90" fill="#c9d8c0" opacity="0.35"/>'
    return svg(body, "", MID_CROP)


def near_layer(c, p, rng):
    top = 400  # the ground's far edge: world y about 0.5 when the layer is centred at -1.5
    light, dark = p["ground"]
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
            f'<stop offset="1" stop-color="{dark}"/></linearGradient>')
    edge = " L".join(f"{x},{top + 8 * math.sin(x / W * math.tau * 3):.1f}" for x in range(0, W + 1, 40))
    body = f'<path d="M0,{H} L{edge} L{W},{H} Z" fill="url(#g)"/>'
    for i in range(5):  # bands of depth
        y = top + 90 + i * 110
        body += f'<rect y="{y}" width="{W}" height="6" fill="{dark}" opacity="0.18"/>'
    detail = p["detail"]
    for _ in range(70):
        x, y = rng.random() * W, top + 30 + rng.random() * (H - top - 60)
        s = 6 + (y - top) / 30
        if c in (1, 2, 5):  # tufts of grass or reeds
            body += (f'<path d="M{x:.0f},{y:.0f} l{-s:.0f},{-s * 2:.0f} M{x:.0f},{y:.0f} l0,{-s * 2.6:.0f} M{x:.0f},{y:.0f} l{s:.0f},{-s * 2:.0f}" '
                     f'stroke="{detail}" stroke-width="3" stroke-linecap="round"/>')
        elif c == 6:  # embers in cracks
            body += f'<path d="M{x:.0f},{y:.0f} l{s * 2:.0f},{s * 0.5:.0f} l{s:.0f},{-s * 0.4:.0f}" stroke="{detail}" stroke-width="3" fill="none" opacity="0.8"/>'
        elif c == 7:  # glowing shards
            body += f'<polygon points="{x:.0f},{y - s * 1.5:.0f} {x + s * 0.4:.0f},{y:.0f} {x - s * 0.4:.0f},{y:.0f}" fill="{detail}" opacity="0.7"/>'
        elif c == 4:  # snow drifts
            body += f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{s * 3:.0f}" ry="{s * 0.6:.0f}" fill="#ffffff" opacity="0.8"/>'
        else:  # pebbles and ripples
            body += f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{s:.0f}" ry="{s * 0.5:.0f}" fill="{detail}" opacity="0.6"/>'
    return svg(body, defs, NEAR_CROP)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "content/Resources/Backgrounds"
    os.makedirs(out, exist_ok=True)
    for c, p in CHAPTERS.items():
        for suffix, fn in (("", far_layer), ("_mid", mid_layer), ("_near", near_layer)):
            rng = random.Random(c * 100 + len(suffix))
            with open(os.path.join(out, f"bg_{c}{suffix}.svg"), "w") as f:
                f.write(fn(c, p, rng))


if __name__ == "__main__":
    main()
