"""Small helpers for the flat vector art of units, effects and pickups.

Every shape helper returns (svg_text, bbox) with bbox = (x0, y0, x1, y1) in SVG pixels (y down).
A part is drawn around its joint at (0, 0); `sprite_files` turns its shapes into an SVG whose
canvas is the shapes' bounds, plus the ".sprite" side file that puts the pivot on the joint.
100 SVG pixels make one world unit.
"""
import json
import math
import os
import re

PPU = 100
INK = "#1c1826"
STROKE = 2.6


def _style(fill, stroke, width, opacity):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'
    if opacity is not None and opacity < 1:
        s += f' opacity="{opacity:.2f}"'
    return s


def _f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def rect(x, y, w, h, fill, rx=0, stroke=INK, width=STROKE, opacity=None):
    s = f'<rect x="{_f(x)}" y="{_f(y)}" width="{_f(w)}" height="{_f(h)}" rx="{_f(rx)}" {_style(fill, stroke, width, opacity)}/>'
    return s, (x, y, x + w, y + h)


def ellipse(cx, cy, rx, ry, fill, stroke=INK, width=STROKE, opacity=None):
    s = f'<ellipse cx="{_f(cx)}" cy="{_f(cy)}" rx="{_f(rx)}" ry="{_f(ry)}" {_style(fill, stroke, width, opacity)}/>'
    return s, (cx - rx, cy - ry, cx + rx, cy + ry)


def circle(cx, cy, r, fill, stroke=INK, width=STROKE, opacity=None):
    return ellipse(cx, cy, r, r, fill, stroke, width, opacity)


def poly(points, fill, stroke=INK, width=STROKE, opacity=None):
    pts = " ".join(f"{_f(x)},{_f(y)}" for x, y in points)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return f'<polygon points="{pts}" {_style(fill, stroke, width, opacity)}/>', (min(xs), min(ys), max(xs), max(ys))


def line(points, color=INK, width=STROKE, opacity=None):
    pts = " ".join(f"{_f(x)},{_f(y)}" for x, y in points)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    s = f'<polyline points="{pts}" fill="none" stroke="{color}" stroke-width="{_f(width)}" stroke-linecap="round" stroke-linejoin="round"'
    if opacity is not None and opacity < 1:
        s += f' opacity="{opacity:.2f}"'
    return s + "/>", (min(xs) - width / 2, min(ys) - width / 2, max(xs) + width / 2, max(ys) + width / 2)


def hi(shape_fn, *a, **k):
    """The same shape without outline (highlights and shading)."""
    if shape_fn is not line:
        k.setdefault("stroke", None)
    return shape_fn(*a, **k)


def rotate(points, deg, cx=0.0, cy=0.0):
    """Rotates points about (cx, cy); positive turns clockwise on the SVG canvas (y down)."""
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_points(cx, cy, rx, ry, a0, a1, steps=12):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def bounds(shapes, margin=STROKE):
    x0 = min(b[0] for _, b in shapes) - margin
    y0 = min(b[1] for _, b in shapes) - margin
    x1 = max(b[2] for _, b in shapes) + margin
    y1 = max(b[3] for _, b in shapes) + margin
    return math.floor(x0), math.floor(y0), math.ceil(x1), math.ceil(y1)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_json(path, data):
    """Indented JSON with number lists (positions, keys, [time, value] pairs) kept on one line."""
    text = json.dumps(data, indent=1, ensure_ascii=False)
    flat = r"\[\s*([-+\d.eE]+(?:,\s*[-+\d.eE]+)*)\s*\]"
    text = re.sub(flat, lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    pairs = r"\[\s*(\[[^\[\]]*\](?:,\s*\[[^\[\]]*\])*)\s*\]"
    text = re.sub(pairs, lambda m: "[" + re.sub(r"\],\s*\[", "], [", m.group(1)) + "]", text)
    write_text(path, text + "\n")


def sprite_files(base_path, shapes, defs=""):
    """Writes base_path.svg and base_path.sprite for a part drawn around its joint."""
    x0, y0, x1, y1 = bounds(shapes)
    w, h = x1 - x0, y1 - y0
    body = "\n  ".join(s for s, _ in shapes)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
           + (f"  <defs>{defs}</defs>\n" if defs else "")
           + f'  <g transform="translate({-x0} {-y0})">\n  {body}\n  </g>\n</svg>\n')
    write_text(base_path + ".svg", svg)
    pivot = [round(-x0 / w, 4), round((y0 + h) / h, 4)]
    write_json(base_path + ".sprite", {"pivot": pivot, "pixelsPerUnit": PPU})
