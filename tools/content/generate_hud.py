#!/usr/bin/env python3
"""Writes the battle HUD's art: the skill icons of the shipped heroes and the control panel's parts.

- "UI/Skills/<hero>_<index>": one round icon per skill (the skill table's Icon names them).
- "UI/Hud/...": button ring, cooldown disc, energy ring, stick base and knob, bars and badges.

The output is committed; the build only copies it.
Run again after changing the art:  python3 tools/content/generate_hud.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import write_json  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "content", "Resources", "UI")
INK = "#1c1826"


def write(path, body, w=200, h=200, defs=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        if defs:
            f.write(f"  <defs>{defs}</defs>\n")
        f.write("  " + "\n  ".join(body) + "\n</svg>\n")


def pts(points):
    return " ".join(f"{x:.1f},{y:.1f}" for x, y in points)


def poly(points, fill, stroke=INK, w=6, extra=""):
    return f'<polygon points="{pts(points)}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" stroke-linejoin="round" {extra}/>'


def path(d, fill, stroke=INK, w=6, extra=""):
    return f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round" {extra}/>'


def circle(cx, cy, r, fill, stroke=INK, w=6, extra=""):
    return f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" {extra}/>'


def rot(points, deg, cx=100, cy=100):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def star(cx, cy, ro, ri, n=5, r0=-90):
    return [(cx + (ro if i % 2 == 0 else ri) * math.cos(math.radians(r0 + i * 180 / n)),
             cy + (ro if i % 2 == 0 else ri) * math.sin(math.radians(r0 + i * 180 / n))) for i in range(2 * n)]


# ---- symbols ----------------------------------------------------------------------------------

def sword(deg=45, cx=100, cy=100, scale=1.0, blade="#e8eef6"):
    s = scale
    b = [(cx - 9 * s, cy + 30 * s), (cx - 9 * s, cy - 52 * s), (cx, cy - 70 * s), (cx + 9 * s, cy - 52 * s), (cx + 9 * s, cy + 30 * s)]
    g = [(cx - 30 * s, cy + 30 * s), (cx + 30 * s, cy + 30 * s), (cx + 30 * s, cy + 42 * s), (cx - 30 * s, cy + 42 * s)]
    h = [(cx - 6 * s, cy + 42 * s), (cx + 6 * s, cy + 42 * s), (cx + 6 * s, cy + 68 * s), (cx - 6 * s, cy + 68 * s)]
    return [poly(rot(b, deg, cx, cy), blade), poly(rot(g, deg, cx, cy), "#f0c85a"), poly(rot(h, deg, cx, cy), "#7a4a26"),
            path(f"M{rot([(cx, cy - 60 * s)], deg, cx, cy)[0][0]:.1f} {rot([(cx, cy - 60 * s)], deg, cx, cy)[0][1]:.1f} "
                 f"L{rot([(cx, cy + 26 * s)], deg, cx, cy)[0][0]:.1f} {rot([(cx, cy + 26 * s)], deg, cx, cy)[0][1]:.1f}",
                 "none", "#ffffff", 3, 'opacity="0.7"')]


def slash_arc(color="#ffffff", r=62, a0=200, a1=330, w=14):
    x0, y0 = 100 + r * math.cos(math.radians(a0)), 100 + r * math.sin(math.radians(a0))
    x1, y1 = 100 + r * math.cos(math.radians(a1)), 100 + r * math.sin(math.radians(a1))
    return path(f"M{x0:.1f} {y0:.1f} A{r} {r} 0 0 1 {x1:.1f} {y1:.1f}", "none", color, w, 'opacity="0.85"')


def shield(cx=100, cy=100, s=1.0):
    d = (f"M{cx} {cy - 56 * s} L{cx + 46 * s} {cy - 40 * s} C{cx + 46 * s} {cy + 10 * s} {cx + 30 * s} {cy + 40 * s} {cx} {cy + 60 * s} "
         f"C{cx - 30 * s} {cy + 40 * s} {cx - 46 * s} {cy + 10 * s} {cx - 46 * s} {cy - 40 * s} Z")
    return [path(d, "#3f6fd8"), path(f"M{cx} {cy - 42 * s} L{cx} {cy + 44 * s} M{cx - 32 * s} {cy - 14 * s} L{cx + 32 * s} {cy - 14 * s}", "none", "#f0c85a", 8)]


def burst(cx, cy, ro, ri, n, fill):
    return poly(star(cx, cy, ro, ri, n), fill, INK, 5)


def arrow(x0, y0, x1, y1, head="#d9dde6", shaft="#a0703c", fletch="#e84a4a", w=8):
    a = math.atan2(y1 - y0, x1 - x0)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    tip = [(x1 + ux * 14, y1 + uy * 14), (x1 + px * 12, y1 + py * 12), (x1 - px * 12, y1 - py * 12)]
    fl = [(x0, y0), (x0 - ux * 18 + px * 12, y0 - uy * 18 + py * 12), (x0 + ux * 6, y0 + uy * 6),
          (x0 - ux * 18 - px * 12, y0 - uy * 18 - py * 12)]
    return [path(f"M{x0:.1f} {y0:.1f} L{x1:.1f} {y1:.1f}", "none", INK, w + 6), path(f"M{x0:.1f} {y0:.1f} L{x1:.1f} {y1:.1f}", "none", shaft, w),
            poly(tip, head, INK, 5), poly(fl, fletch, INK, 4)]


def flame(cx, cy, s, outer="#ff7a1a", inner="#ffd23f"):
    d = (f"M{cx} {cy + 48 * s} C{cx - 44 * s} {cy + 48 * s} {cx - 48 * s} {cy + 4 * s} {cx - 26 * s} {cy - 22 * s} "
         f"C{cx - 22 * s} {cy - 2 * s} {cx - 12 * s} {cy + 4 * s} {cx - 8 * s} {cy - 6 * s} C{cx - 14 * s} {cy - 30 * s} {cx} {cy - 50 * s} {cx + 10 * s} {cy - 62 * s} "
         f"C{cx + 10 * s} {cy - 36 * s} {cx + 44 * s} {cy - 20 * s} {cx + 40 * s} {cy + 14 * s} C{cx + 38 * s} {cy + 38 * s} {cx + 22 * s} {cy + 48 * s} {cx} {cy + 48 * s} Z")
    d2 = (f"M{cx} {cy + 40 * s} C{cx - 20 * s} {cy + 40 * s} {cx - 24 * s} {cy + 16 * s} {cx - 10 * s} {cy} "
          f"C{cx - 6 * s} {cy + 12 * s} {cx + 4 * s} {cy + 10 * s} {cx + 4 * s} {cy - 12 * s} C{cx + 22 * s} {cy} {cx + 24 * s} {cy + 40 * s} {cx} {cy + 40 * s} Z")
    return [path(d, outer), path(d2, inner, "none", 0)]


def snowflake(cx, cy, r, color="#e8f8ff"):
    out = []
    for k in range(6):
        a = math.radians(k * 60 - 90)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        out.append(path(f"M{cx:.1f} {cy:.1f} L{x:.1f} {y:.1f}", "none", INK, 14))
    for k in range(6):
        a = math.radians(k * 60 - 90)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        bx, by = cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a)
        out.append(path(f"M{cx:.1f} {cy:.1f} L{x:.1f} {y:.1f}", "none", color, 7))
        for d in (-40, 40):
            b = a + math.radians(180 + d)
            out.append(path(f"M{bx:.1f} {by:.1f} L{bx + 16 * math.cos(b):.1f} {by + 16 * math.sin(b):.1f}", "none", color, 6))
    return out


def rings(cx, cy, radii, color):
    return [circle(cx, cy, r, "none", color, 9 - i * 2, f'opacity="{1 - i * 0.25:.2f}"') for i, r in enumerate(radii)]


def hammer(deg=-35):
    head = [(62, 48), (138, 48), (138, 92), (62, 92)]
    handle = [(92, 92), (108, 92), (108, 168), (92, 168)]
    return [poly(rot(handle, deg), "#8a5a30"), poly(rot(head, deg), "#9aa4b4"),
            poly(rot([(62, 48), (138, 48), (138, 60), (62, 60)], deg), "#c9d1dc", "none", 0)]


def axe(deg=30):
    handle = [(94, 40), (106, 40), (106, 170), (94, 170)]
    blade = path("M104 48 C150 40 166 80 150 116 C136 100 120 96 104 100 Z", "#d4dbe6")
    return [poly(rot(handle, deg), "#7a4a26"), f'<g transform="rotate({deg} 100 100)">{blade}</g>']


# ---- icons ------------------------------------------------------------------------------------

THEMES = {"46": ("#3b63c4", "#0d1a44"), "33": ("#2f9a4e", "#0b2d16"), "35": ("#8a3fd0", "#230b3d"), "100050": ("#c4492e", "#3d0e06")}


def icon(hero, index, symbol):
    top, bottom = THEMES[hero]
    defs = (f'<radialGradient id="bg" cx="50%" cy="35%" r="65%"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></radialGradient>'
            f'<clipPath id="c"><circle cx="100" cy="100" r="88"/></clipPath>')
    body = [circle(100, 100, 96, "#120c06", "none", 0), circle(100, 100, 88, "url(#bg)", "none", 0),
            f'<g clip-path="url(#c)">' + "".join(symbol) + "</g>",
            circle(100, 100, 88, "none", "#f0c85a", 7), circle(100, 100, 80, "none", "#ffffff", 2, 'opacity="0.25"')]
    write(os.path.join(RES, "Skills", f"{hero}_{index}.svg"), body, defs=defs)


def icons():
    # Knight: sword cut, shield bash, war cry, whirlwind.
    icon("46", 0, [slash_arc("#bfe3ff", 64, 190, 320, 12)] + sword(40))
    icon("46", 1, shield(92, 104, 1.05) + [burst(150, 56, 26, 12, 6, "#ffd23f")])
    icon("46", 2, [path("M46 78 L96 60 L96 140 L46 122 Z", "#f0c85a"), path("M96 60 L126 44 L126 156 L96 140 Z", "#c98a2e"),
                   path("M140 70 C156 84 156 116 140 130", "none", "#ffffff", 8), path("M156 56 C180 80 180 120 156 144", "none", "#ffffff", 7, 'opacity="0.7"')])
    icon("46", 3, [slash_arc("#aee0ff", 66, a, a + 110, 12) for a in (0, 120, 240)] + sword(0, 100, 100, 0.8) + sword(120, 100, 100, 0.8) + sword(240, 100, 100, 0.8))
    # Archer: arrow, fan of arrows, frost arrow, marked area.
    icon("33", 0, arrow(50, 150, 140, 60))
    icon("33", 1, arrow(60, 150, 100, 48) + arrow(56, 150, 146, 86) + arrow(56, 156, 150, 140))
    icon("33", 2, snowflake(120, 80, 40) + arrow(44, 156, 112, 88, "#9fe8ff", "#5a8fb0", "#9fe8ff"))
    icon("33", 3, [circle(100, 100, 58, "none", "#ff5d5d", 9), circle(100, 100, 30, "none", "#ff5d5d", 7),
                   path("M100 26 L100 62 M100 138 L100 174 M26 100 L62 100 M138 100 L174 100", "none", "#ffe0e0", 8), circle(100, 100, 9, "#ff5d5d")])
    # Mage: bolt, fire bomb, stone curse, summoning circle.
    icon("35", 0, [burst(100, 100, 62, 26, 8, "#b58bff"), circle(100, 100, 24, "#f2e8ff", INK, 5)])
    icon("35", 1, [circle(92, 118, 40, "#3a3340")] + flame(122, 62, 0.55) + [path("M104 84 L116 70", "none", "#d9c7a0", 7)])
    icon("35", 2, [poly([(52, 150), (70, 76), (112, 52), (150, 86), (146, 150)], "#8a8478"),
                   path("M78 92 L100 112 L92 140 M112 70 L118 98 L138 112", "none", "#4a453e", 6),
                   path("M40 60 C70 30 130 30 160 60", "none", "#b58bff", 8, 'opacity="0.8"')])
    icon("35", 3, [circle(100, 100, 64, "none", "#c9a0ff", 7), poly(star(100, 100, 64, 26, 5), "none", "#e6d2ff", 5), circle(100, 100, 14, "#ffffff", "#c9a0ff", 5)])
    # Warrior: axe chop, hammer stun, cross cut, shockwave.
    icon("100050", 0, [slash_arc("#ffd0b8", 62, 200, 330, 12)] + axe(25))
    icon("100050", 1, hammer(-35) + [burst(146, 150, 24, 10, 6, "#ffd23f")])
    icon("100050", 2, [slash_arc("#ffe4d6", 70, 215, 325, 10)] + sword(45, 100, 100, 0.85) + sword(-45, 100, 100, 0.85))
    icon("100050", 3, rings(100, 132, [30, 54, 78], "#ffd23f") + [poly([(84, 40), (116, 40), (108, 124), (92, 124)], "#9aa4b4")])


# ---- HUD parts --------------------------------------------------------------------------------

def hud_parts():
    hud = os.path.join(RES, "Hud")
    # A skill button's frame: a dark bevelled ring; the icon sits inside it.
    write(os.path.join(hud, "ButtonRing.svg"), [
        circle(100, 100, 97, "#0a0d18", "none", 0, 'opacity="0.55"'),
        circle(100, 100, 92, "none", "#f0f4ff", 6, 'opacity="0.9"'),
        circle(100, 100, 86, "none", "#1c1826", 4)])
    # The cooldown cover: a dark disc filled radially.
    write(os.path.join(hud, "Disc.svg"), [circle(100, 100, 88, "#06070d", "none", 0, 'opacity="0.72"')])
    # The ultimate's energy ring and its track.
    write(os.path.join(hud, "EnergyRing.svg"), [circle(100, 100, 93, "none", "#ffd23f", 11)])
    write(os.path.join(hud, "EnergyTrack.svg"), [circle(100, 100, 93, "none", "#000000", 13, 'opacity="0.55"')])
    # The stick's base and knob (white art: the stick tints and fades them).
    write(os.path.join(hud, "StickBase.svg"), [
        circle(100, 100, 94, "#ffffff", "none", 0, 'opacity="0.16"'), circle(100, 100, 92, "none", "#ffffff", 5, 'opacity="0.7"'),
        poly([(100, 18), (88, 32), (112, 32)], "#ffffff", "none", 0, 'opacity="0.8"'),
        poly([(100, 182), (88, 168), (112, 168)], "#ffffff", "none", 0, 'opacity="0.8"'),
        poly([(18, 100), (32, 88), (32, 112)], "#ffffff", "none", 0, 'opacity="0.8"'),
        poly([(182, 100), (168, 88), (168, 112)], "#ffffff", "none", 0, 'opacity="0.8"')])
    write(os.path.join(hud, "StickKnob.svg"), [
        circle(100, 100, 92, "#ffffff", "none", 0, 'opacity="0.9"'), circle(100, 100, 70, "none", "#c8d0e0", 8)])
    # Bars: rounded frames and fills (sliced by their sprite side files).
    write(os.path.join(hud, "BarFrame.svg"), [
        '<rect x="2" y="2" width="96" height="36" rx="14" fill="#0a0d18" fill-opacity="0.8" stroke="#f0f4ff" stroke-opacity="0.85" stroke-width="3"/>'], 100, 40)
    write(os.path.join(hud, "BarFill.svg"), ['<rect x="0" y="0" width="100" height="28" rx="10" fill="#ffffff"/>',
                                             '<rect x="6" y="4" width="88" height="7" rx="3.5" fill="#ffffff" fill-opacity="0.0"/>'], 100, 28)
    for name, border in (("BarFrame", [16, 16, 16, 16]), ("BarFill", [12, 12, 12, 12])):
        with open(os.path.join(hud, name + ".sprite"), "w") as f:
            f.write('{\n "pivot": [0.5, 0.5],\n "pixelsPerUnit": 100,\n "border": [%d, %d, %d, %d]\n}\n' % tuple(border))
    # Badges: the auto-attack marker, the heart of the health bar, the lightning of the power gauge.
    write(os.path.join(hud, "AutoBadge.svg"), ['<rect x="4" y="4" width="112" height="44" rx="22" fill="#2fbf5a" stroke="#0a3d1a" stroke-width="5"/>'], 120, 52)
    write(os.path.join(hud, "Heart.svg"), [path("M50 86 C20 66 8 50 8 34 C8 20 18 10 30 10 C40 10 46 16 50 24 C54 16 60 10 70 10 C82 10 92 20 92 34 C92 50 80 66 50 86 Z", "#ff4d5e", INK, 6)], 100, 96)
    write(os.path.join(hud, "Bolt.svg"), [poly([(58, 4), (16, 56), (46, 56), (36, 96), (84, 38), (52, 38)], "#ffd23f", INK, 6)], 100, 100)
    write(os.path.join(hud, "Panel.svg"), ['<rect x="2" y="2" width="96" height="56" rx="18" fill="#0a0d18" fill-opacity="0.7" stroke="#f0c85a" stroke-opacity="0.8" stroke-width="3"/>'], 100, 60)
    with open(os.path.join(hud, "Panel.sprite"), "w") as f:
        f.write('{\n "pivot": [0.5, 0.5],\n "pixelsPerUnit": 100,\n "border": [22, 22, 22, 22]\n}\n')
    # The pause button: two bars on a dark disc.
    write(os.path.join(hud, "Pause.svg"), [
        circle(50, 50, 46, "#0a0d18", "#f0f4ff", 4, 'fill-opacity="0.7" stroke-opacity="0.9"'),
        '<rect x="31" y="27" width="13" height="46" rx="4" fill="#f0f4ff"/>',
        '<rect x="56" y="27" width="13" height="46" rx="4" fill="#f0f4ff"/>'], 100, 100)


# ---- the battle screen --------------------------------------------------------------------------

def rt(anchor, pos, size, pivot=(0.5, 0.5), stretch=None):
    if stretch:
        return {"type": "RectTransform", "anchorMin": list(stretch[0]), "anchorMax": list(stretch[1]),
                "anchoredPosition": list(pos), "sizeDelta": list(size)}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


FULL = ((0, 0), (1, 1))


def node(name, *components, children=None, active=True):
    n = {"name": name, "components": list(components)}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def image(sprite=None, color="#ffffff", raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def label(text, size, color="#ffffff", align="MiddleCenter", bold=True):
    return {"type": "Label", "text": text, "fontSize": size, "bold": bold, "wrap": False, "alignment": align, "color": color}


# A label's words come from the language files: fixed words through their key, the rest through
# the code that fills them in (see LocalizedLabel).
def localized(key):
    return {"type": "LocalizedLabel", "key": key}


BY_CODE = {"type": "LocalizedLabel", "byCode": True}


# An empty object over its parent, named as the tutorial looks for it: its spotlight goes there.
def tuto_marker(name):
    return node(name, rt(None, (0, 0), (0, 0), stretch=FULL))


def bar(name, pos, size, fill_color, icon, text_size):
    return node(name, rt((0, 1), pos, size, (0, 1)), image("UI/Hud/BarFrame", imageType="Sliced"), children=[
        node("Fill", rt(None, (34, 0), (-84, -16), stretch=FULL),
             image(None, fill_color, imageType="Filled", fillMethod="Horizontal")),
        node("Text", rt(None, (34, 0), (-84, 0), stretch=FULL), label("", text_size), BY_CODE),
        node("Icon", rt((0, 0.5), (-6, 0), (size[1] + 22, size[1] + 22), (0, 0.5)), image(icon, preserveAspect=True)),
    ])


def skill_button(name, command, pos, size, key, cooldown=False, energy=False, auto=False, tuto=None):
    comps = [rt((1, 0), pos, (size, size)), image("UI/Hud/ButtonRing", raycast=True),
             {"type": "OnScreenButton", "command": command}]
    path = f"Joystick/{name}"
    children = [node("Icon", rt(None, (0, 0), (-30, -30), stretch=FULL), image(preserveAspect=True))]
    if cooldown:
        comps.append({"type": "UISkillButtonCooldown", "mask": f"{path}/Cooldown", "mask1": f"{path}/Seconds",
                      "timeText": f"{path}/Seconds", "button": path})
        children.append(node("Cooldown", rt(None, (0, 0), (-30, -30), stretch=FULL),
                             image("UI/Hud/Disc", imageType="Filled", fillMethod="Radial360", fillOrigin=2, fillAmount=0)))
        children.append(node("Seconds", rt(None, (0, 0), (0, 0), stretch=FULL), label("", int(size * 0.36)), active=False))
    if energy:
        comps.append({"type": "UIEnergyToButton", "mask": f"{path}/Energy", "button": path})
        children.insert(0, node("Track", rt(None, (0, 0), (14, 14), stretch=FULL), image("UI/Hud/EnergyTrack")))
        children.append(node("Energy", rt(None, (0, 0), (14, 14), stretch=FULL),
                             image("UI/Hud/EnergyRing", imageType="Filled", fillMethod="Radial360", fillOrigin=0, fillAmount=0)))
    if auto:
        children.append(node("Auto", rt((0.5, 1), (0, 6), (104, 44)), image("UI/Hud/AutoBadge"), children=[
            node("Text", rt(None, (0, 0), (0, 0), stretch=FULL), label("AUTO", 24), localized("KEY.HudAuto"))], active=False))
    children.append(node("Key", rt((1, 0), (-8, 8), (46, 46), (1, 0)), image("UI/Hud/Panel", "#ffffff", imageType="Sliced"), children=[
        node("Text", rt(None, (0, 0), (0, 0), stretch=FULL), label(key, 26, "#fff3cf"))]))
    if tuto:
        children.append(tuto_marker(tuto))
    return node(name, *comps, children=children)


def battle_screen():
    joystick = node("Joystick", rt(None, (0, 0), (0, 0), stretch=FULL),
                    {"type": "UIJoystick", "imgAtk": "Joystick/Attack/Icon", "imgAutoAtk": "Joystick/Attack/Auto",
                     "imgSkill1": "Joystick/Skill1/Icon", "imgSkill2": "Joystick/Skill2/Icon", "imgUlt": "Joystick/Ult/Icon",
                     "knobRect1": "Joystick/Stick/Base", "knobRect2": "Joystick/Stick/Knob",
                     "cdSkill1": "Joystick/Skill1", "cdSkill2": "Joystick/Skill2", "cdUlt": "Joystick/Ult"},
                    children=[
        # The stick catches presses over the lower left of the screen and floats to the finger.
        node("Stick", rt(None, (0, 0), (0, 0), stretch=((0, 0), (0.4, 0.62))), image(None, "#00000000", raycast=True),
             {"type": "OnScreenStickArea", "knobArea": "Joystick/Stick/Base", "knob": "Joystick/Stick/Knob",
              "knobFadeTime": 0.6, "deadRadius": 0.12, "movementRange": 100, "controlPath": "<Gamepad>/leftStick"},
             children=[
            node("Base", rt((0, 0), (250, 240), (250, 250)), image("UI/Hud/StickBase", "#ffffffa0")),
            node("Knob", rt((0, 0), (250, 240), (116, 116)), image("UI/Hud/StickKnob", "#ffffffa0")),
        ]),
        # The tutorial names the buttons as a gamepad's face buttons: A attacks, Y is the second
        # skill, B the ultimate.
        skill_button("Attack", "attack", (-200, 190), 230, "V", auto=True, tuto="A"),
        skill_button("Skill1", "skill1", (-455, 128), 160, "C", cooldown=True),
        skill_button("Skill2", "skill2", (-420, 358), 160, "X", cooldown=True, tuto="Y"),
        skill_button("Ult", "ultimate", (-196, 446), 168, "Z", energy=True, tuto="B"),
    ])
    combo = node("Combo", rt((1, 1), (-250, -150), (300, 190), (0.5, 1)), image("UI/Hud/Panel", "#ffffff00", imageType="Sliced"),
                 {"type": "Animator", "controller": "UI/Battle/Combo"},
                 {"type": "UIComboText", "comboText": "Combo/Title", "counterText": "Combo/Count", "anim": "Combo"}, children=[
        node("Title", rt((0.5, 1), (0, -8), (300, 56), (0.5, 1)), label("", 40, "#fff3cf"), BY_CODE),
        node("Count", rt((0.5, 0), (0, 6), (300, 118), (0.5, 0)), label("", 100, "#ffd23f"), BY_CODE),
    ])
    top = node("Top", rt(None, (0, 0), (0, 0), stretch=FULL), children=[
        bar("Health", (110, -34), (540, 60), "#e8384a", "UI/Hud/Heart", 30),
        bar("Power", (110, -112), (420, 46), "#e8901a", "UI/Hud/Bolt", 26),
        node("Enemies", rt((0.5, 1), (0, -30), (250, 76), (0.5, 1)), image("UI/Hud/Panel", imageType="Sliced"), children=[
            node("Count", rt(None, (0, 0), (0, 0), stretch=FULL), label("", 44, "#fff3cf"), BY_CODE),
            tuto_marker("EnemiesInfoText")]),
        # The pause button (mouse and touch); Escape and a gamepad's Start do the same.
        node("Pause", rt((1, 1), (-28, -28), (110, 110), (1, 1)), image("UI/Hud/Pause", raycast=True, preserveAspect=True),
             {"type": "Button", "onClick": ["UIBattle:UIBattle.pauseGame"]}),
    ])
    screen = {
        "name": "UIBattle",
        "components": [
            {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 30,
             # its keys steer the hero: no focus moves among its buttons
             "navigable": False},
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            # The gauge's animations: "PowerPop" when it fills, "PowerLevelUp" ends by opening the wheel.
            {"type": "Animator", "controller": "UI/Battle/PowerGauge"},
            {"type": "UIBattle", "ememiesInfo": "Top/Enemies/Count", "hpLevel": "Top/Health/Fill", "hpLevelText": "Top/Health/Text",
             "powerLevel": "Top/Power/Fill", "powerLevelText": "Top/Power/Text", "powerLevelAnimator": "",
             "joystick": "Joystick", "combo": "Combo"},
        ],
        "children": [top, combo, joystick],
    }
    write_json(os.path.join(RES, "Prefabs", "UIBattle.prefab"), screen)


def scale_keys(path, keys):
    return [{"path": path, "property": "scale.x", "keys": keys}, {"path": path, "property": "scale.y", "keys": keys}]


def clip(name, length, curves, loop=False, events=None):
    c = {"name": name, "length": length, "loop": loop, "curves": curves}
    if events:
        c["events"] = events
    write_json(os.path.join(RES, "Battle", name + ".anim"), c)


def controller(name, parameters, states, transitions, default):
    c = {"parameters": [{"name": p, "type": "trigger"} for p in parameters], "defaultState": default,
         "states": states, "transitions": transitions}
    write_json(os.path.join(RES, "Battle", name + ".controller"), c)


def animations():
    # Power gauge: a short pulse when it fills; on a level up it swells and flashes, then opens the wheel.
    clip("PowerIdle", 1, scale_keys("Top/Power", [[0, 1]]), loop=True)
    clip("PowerPop", 0.25, scale_keys("Top/Power", [[0, 1], [0.08, 1.08], [0.25, 1]]))
    clip("PowerLevelUp", 0.8, scale_keys("Top/Power", [[0, 1], [0.15, 1.2], [0.3, 1.05], [0.45, 1.2], [0.8, 1]]) +
         [{"path": "Top/Power/Fill", "property": "color.g", "keys": [[0, 0.56], [0.15, 1], [0.3, 0.56], [0.45, 1], [0.8, 0.56]]}],
         events=[{"time": 0.75, "function": "StartPowerWheel"}])
    controller("PowerGauge", ["PowerPop", "PowerLevelUp"],
               [{"name": "Idle", "clip": "UI/Battle/PowerIdle"}, {"name": "Pop", "clip": "UI/Battle/PowerPop", "loop": False},
                {"name": "LevelUp", "clip": "UI/Battle/PowerLevelUp", "loop": False}],
               [{"from": "Any", "to": "LevelUp", "conditions": [{"parameter": "PowerLevelUp"}]},
                {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "PowerPop"}]},
                {"from": "Pop", "to": "Idle", "hasExitTime": True, "exitTime": 1},
                {"from": "LevelUp", "to": "Idle", "hasExitTime": True, "exitTime": 1}], "Idle")
    # Combo counter: each step pops the number, the chain's end gives a bigger pop.
    # The counter stays a while after the last hit, then fades until the next one.
    def fade(keys):
        return [{"path": p, "property": "alpha", "keys": keys} for p in ("", "Title", "Count")]
    clip("ComboIdle", 1, fade([[0, 0]]), loop=True)
    clip("ComboPop", 1.6, scale_keys("Count", [[0, 1.35], [0.2, 1]]) + fade([[0, 1], [1.2, 1], [1.6, 0]]))
    clip("ComboMegaPop", 2, scale_keys("Count", [[0, 1.8], [0.2, 0.9], [0.45, 1]]) +
         scale_keys("Title", [[0, 1.3], [0.45, 1]]) + fade([[0, 1], [1.6, 1], [2, 0]]))
    controller("Combo", ["Pop", "MegaPop"],
               [{"name": "Idle", "clip": "UI/Battle/ComboIdle"}, {"name": "Pop", "clip": "UI/Battle/ComboPop", "loop": False},
                {"name": "MegaPop", "clip": "UI/Battle/ComboMegaPop", "loop": False}],
               [{"from": "Any", "to": "Pop", "conditions": [{"parameter": "Pop"}], "toSelf": True},
                {"from": "Any", "to": "MegaPop", "conditions": [{"parameter": "MegaPop"}], "toSelf": True},
                {"from": "Pop", "to": "Idle", "hasExitTime": True, "exitTime": 1},
                {"from": "MegaPop", "to": "Idle", "hasExitTime": True, "exitTime": 1}], "Idle")


def main():
    icons()
    hud_parts()
    battle_screen()
    animations()


if __name__ == "__main__":
    main()
