#!/usr/bin/env python3
"""Writes the unit templates under content/Resources/Units/.

One template per role model of content/tables/Role.json ("Units/<Model>.prefab"), each a paper doll:
part sprites (SVG, drawn here as flat vector shapes) on a small bone tree, an animator controller
and its clips under "Units/<Model>/". Every controller has the parameters the unit code drives
("RunningSpeed", "Idle", "Hitted", "Death", "Combo") and one trigger per skill name of the role in
content/tables/RoleSkilljson.json; skill clips take the skill's cast time and strike at its delay.

The output is committed; the build only copies it. Run again after changing the art or the
skill table:  python3 tools/content/generate_units.py
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import (INK, circle, ellipse, hi, line, poly, rect, rotate, sprite_files, star,  # noqa: E402
                    write_json, arc_points)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "Resources", "Units")
TABLES = os.path.join(ROOT, "content", "tables")

RIG, TORSO = "Rig", "Rig/Torso"
LF, LB = "Rig/LegFront", "Rig/LegBack"
HEAD, AF, AB = "Rig/Torso/Head", "Rig/Torso/ArmFront", "Rig/Torso/ArmBack"
WEAPON, OFFHAND = "Rig/Torso/ArmFront/Weapon", "Rig/Torso/ArmBack/Offhand"


# ---- the bone tree ------------------------------------------------------------------------------

class Rig:
    """Parts by path; positions in world units relative to the parent, y up."""

    def __init__(self):
        self.nodes = {}  # path -> dict(pos, order, shapes, rot)

    def node(self, path, pos=(0, 0), rot=0):
        self.nodes[path] = {"pos": pos, "rot": rot, "order": None, "shapes": None}

    def part(self, path, pos, order, shapes, rot=0):
        self.nodes[path] = {"pos": pos, "rot": rot, "order": order, "shapes": shapes}

    def rest(self, path, prop):
        n = self.nodes[path]
        if prop == "rotation":
            return n["rot"]
        if prop == "position.x":
            return n["pos"][0]
        if prop == "position.y":
            return n["pos"][1]
        return 1.0  # scale and colour channels

    def sprite_paths(self):
        return [p for p, n in self.nodes.items() if n["shapes"] and p != "Shadow"]


def px(v):
    return v / 100.0


# ---- shared part shapes (SVG pixels, joint at 0,0, y down) -----------------------------------

def leg(length, w, pants, boot, toe=0.6):
    bl = max(8, length * 0.3)
    return [rect(-w / 2, -4, w, length, pants, rx=w * 0.35),
            poly([(-w / 2 - 1, length - bl), (w / 2 + 1, length - bl), (w / 2 + w * toe, length - 3),
                  (w / 2 + w * toe, length + 2), (-w / 2 - 1, length + 2)], boot)]


def torso(h, wb, wt, fill, trim=None, belt=None):
    s = [poly([(-wb / 2, 5), (wb / 2, 5), (wt / 2, -h + 6), (wt / 2 - 6, -h), (-wt / 2 + 6, -h), (-wt / 2, -h + 6)], fill)]
    if trim:
        s.append(hi(poly, [(-2, -h + 2), (4, -h + 2), (3, 2), (-3, 2)], trim))
    if belt:
        s.append(rect(-wb / 2 - 1, -3, wb + 2, 8, belt, rx=2))
    return s


def arm(length, w, sleeve, hand, cuff=None):
    s = [rect(-w / 2, -w / 2, w, length + w / 2, sleeve, rx=w / 2)]
    if cuff:
        s.append(rect(-w / 2 - 1, length - w * 0.9, w + 2, w * 0.6, cuff, rx=2))
    s.append(circle(0, length, w * 0.55, hand))
    return s


def eye(x, y, r=2.6, color=INK, glow=None):
    s = []
    if glow:
        s.append(hi(circle, x, y, r * 2.2, glow, opacity=0.45))
    s.append(hi(circle, x, y, r, color))
    return s


# ---- the ten units -----------------------------------------------------------------------------

def warden():
    """C046: armoured sword-and-shield knight in blue steel with a red plume."""
    armour, dark, gold, skin, steel = "#4d7fd6", "#2f4f8f", "#f0c64c", "#f1c9a0", "#c3ccda"
    r = Rig()
    hip = 40
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 34, 8, "#000000", opacity=0.28)])
    r.node(RIG)
    r.part(LB, (px(-6), px(hip)), 10, leg(38, 15, dark, "#3b3040"))
    r.part(LF, (px(7), px(hip)), 12, leg(38, 15, dark, "#3b3040"))
    r.part(TORSO, (0, px(hip)), 20, torso(44, 36, 44, armour, gold, "#5b3b24") +
           [hi(poly, [(-18, -34), (-10, -40), (-12, -8), (-17, -6)], "#7fa6ea")])
    head = [circle(0, -17, 17, skin),
            poly([(-2, -30), (2, -50), (-14, -56), (-28, -46), (-14, -30)], "#d8413a"),
            poly([(-19, -12), (-19, -26), (-12, -36), (4, -38), (16, -30), (19, -20), (19, -14), (10, -14), (10, -19), (-6, -19), (-6, -10)], steel),
            hi(rect, 9, -24, 11, 3, INK)]
    head += eye(13, -14, 2.2)
    r.part(HEAD, (0, px(44)), 30, head)
    r.part(AB, (px(-10), px(38)), 14, arm(34, 14, dark, steel), rot=-8)
    shield = [circle(0, 0, 22, "#2e5fb8"), hi(circle, 0, 0, 15, "#3f75d4"), circle(0, 0, 6, gold),
              hi(poly, [(-2, -20), (2, -20), (2, 20), (-2, 20)], gold, opacity=0.8)]
    r.part(OFFHAND, (0, px(-34)), 24, shield)
    r.part(AF, (px(8), px(38)), 40, arm(34, 14, armour, steel, gold), rot=12)
    sword = [poly([(-12, -3), (2, -3), (2, 3), (-12, 3)], "#6b4226"),
             rect(1, -10, 5, 20, gold, rx=2),
             poly([(6, -4), (68, -3), (78, 0), (68, 3), (6, 4)], "#e8eef7"),
             hi(line, [(10, 0), (66, 0)], "#9fb0c8", 1.6)]
    r.part(WEAPON, (0, px(-34)), 38, sword, rot=42)
    return r, dict(mass=40, size=0, speed=1.0, collider=(0.5, 1.05),
                   kinds={"Attack": "slash", "Skill1": "heavy", "Skill2": "warcry", "Ult": "spin"}, combo=True)


def ranger():
    """C033: slim hooded archer in forest green with a longbow and a quiver."""
    tunic, dark, leather, skin = "#41a352", "#2a6b35", "#8a5a32", "#e9bb8f"
    r = Rig()
    hip = 42
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 26, 7, "#000000", opacity=0.28)])
    r.node(RIG)
    r.part(LB, (px(-5), px(hip)), 10, leg(40, 12, "#5b4a36", leather))
    r.part(LF, (px(5), px(hip)), 12, leg(40, 12, "#6d5a40", leather))
    cape = [poly([(-4, -40), (6, -38), (-6, 10), (-22, 14), (-18, -20)], dark)]
    quiver = [rect(-20, -52, 11, 34, leather, rx=3), line([(-17, -52), (-22, -62)], "#f2efe6", 3),
              line([(-13, -52), (-14, -64)], "#f2efe6", 3), hi(poly, [(-25, -66), (-19, -62), (-24, -58)], "#e04a3a"),
              hi(poly, [(-17, -68), (-11, -64), (-16, -60)], "#e04a3a")]
    r.part("Rig/Torso/Cape", (0, 0), 8, cape + quiver)
    r.part(TORSO, (0, px(hip)), 20, torso(40, 26, 30, tunic, None, leather) +
           [hi(line, [(-12, -36), (12, -4)], leather, 4)])
    head = [circle(1, -15, 15, skin),
            poly([(-17, -6), (-18, -22), (-10, -33), (6, -34), (16, -24), (15, -18), (8, -24), (-4, -22), (-6, -4)], tunic),
            poly([(-17, -22), (-34, -14), (-16, -8)], tunic)]
    head += eye(10, -16, 2.2)
    r.part(HEAD, (0, px(40)), 30, head)
    r.part(AB, (px(-6), px(35)), 14, arm(33, 11, dark, skin, leather), rot=-10)
    r.part(AF, (px(6), px(35)), 40, arm(33, 11, tunic, skin, leather), rot=10)
    bow = [line(arc_points(0, 30, 46, 40, 200, 340, 14), "#7a4624", 5),
           line([(-43, 15), (43, 15)], "#efe9d8", 1.4),
           rect(-4, -4, 8, 8, leather, rx=2)]
    r.part(WEAPON, (0, px(-33)), 42, bow, rot=75)
    return r, dict(mass=36, size=0, speed=1.05, collider=(0.42, 1.0),
                   kinds={"Attack": "shoot", "Skill1": "shoot", "Skill2": "shoot_high", "Ult": "shoot_sky"})


def sage():
    """C035: robed caster in violet with a pointed hat, a white beard and an orb staff."""
    robe, dark, gold, skin = "#7b4fd6", "#4b2f8f", "#f0c75a", "#f4d2b0"
    r = Rig()
    hip = 38
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 30, 7, "#000000", opacity=0.28)])
    r.node(RIG)
    r.part(LB, (px(-5), px(hip)), 10, leg(36, 12, dark, "#3b2a1c"))
    r.part(LF, (px(6), px(hip)), 12, leg(36, 12, dark, "#3b2a1c"))
    skirt = [poly([(-15, -6), (15, -6), (24, 30), (-26, 30)], robe), hi(poly, [(-24, 24), (22, 24), (24, 30), (-26, 30)], gold)]
    r.part("Rig/Torso/Robe", (0, 0), 18, skirt)
    r.part(TORSO, (0, px(hip)), 20, torso(42, 30, 32, robe, gold, gold))
    head = [circle(0, -15, 15, skin),
            poly([(-2, -9), (15, -10), (16, 0), (9, 14), (2, 8), (-4, -1)], "#f4f4f4"),
            poly([(-22, -22), (22, -22), (18, -28), (2, -34), (-12, -62), (-6, -32), (-18, -28)], dark),
            hi(poly, star(0, -36, 5, 2), gold)]
    head += eye(10, -16, 2.2)
    r.part(HEAD, (0, px(42)), 30, head)
    r.part(AB, (px(-7), px(36)), 14, arm(32, 13, dark, skin), rot=-6)
    r.part(AF, (px(6), px(36)), 40, arm(32, 13, robe, skin, gold), rot=38)
    staff = [rect(-30, -3, 112, 6, "#7a4a26", rx=3), poly([(78, -9), (88, -12), (86, 0), (88, 12), (78, 9)], gold),
             hi(circle, 96, 0, 16, "#74f1ff", opacity=0.35), circle(96, 0, 10, "#74f1ff"), hi(circle, 93, -3, 3.5, "#ffffff")]
    r.part(WEAPON, (0, px(-32)), 38, staff, rot=52)
    return r, dict(mass=36, size=0, speed=0.95, collider=(0.46, 1.0),
                   kinds={"Attack": "cast", "Skill1": "lob", "Skill2": "cast", "Ult": "channel"})


def vanguard():
    """C100050: bare-armed barbarian in crimson with a horned helmet and a war hammer."""
    vest, dark, skin, steel, horn = "#cf4331", "#8a2a20", "#d99a6c", "#9aa0a6", "#efe3c2"
    r = Rig()
    hip = 36
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 36, 8, "#000000", opacity=0.28)])
    r.node(RIG)
    r.part(LB, (px(-8), px(hip)), 10, leg(34, 18, "#4a3a30", "#2b211b"))
    r.part(LF, (px(8), px(hip)), 12, leg(34, 18, "#5a463a", "#2b211b"))
    r.part(TORSO, (0, px(hip)), 20, [poly([(-22, 5), (22, 5), (26, -40), (16, -48), (-16, -48), (-26, -40)], skin),
                                      poly([(-22, 5), (22, 5), (24, -38), (6, -46), (-2, -20), (-10, -46), (-24, -38)], vest),
                                      rect(-24, -4, 48, 10, "#5a3a1c", rx=2), hi(circle, 0, 1, 4, "#f0c64c")])
    head = [circle(0, -17, 17, skin), hi(poly, [(2, -6), (18, -8), (14, 4), (4, 6)], "#8b3a1a"),
            poly([(-18, -18), (-16, -30), (-6, -36), (8, -36), (17, -28), (18, -20)], steel),
            poly([(-12, -32), (-30, -40), (-36, -58), (-24, -44)], horn), poly([(10, -32), (24, -44), (30, -62), (18, -40)], horn)]
    head += eye(11, -16, 2.3)
    r.part(HEAD, (0, px(46)), 30, head)
    r.part(AB, (px(-12), px(40)), 14, arm(38, 17, skin, skin, "#5a3a1c"), rot=-8)
    r.part(AF, (px(10), px(40)), 40, arm(38, 17, skin, skin, "#5a3a1c"), rot=10)
    hammer = [rect(-14, -4, 86, 8, "#6b4a2b", rx=3), rect(60, -20, 26, 40, steel, rx=4),
              hi(rect, 64, -16, 6, 32, "#c8ccd2"), rect(56, -6, 6, 12, "#5a3a1c")]
    r.part(WEAPON, (0, px(-38)), 38, hammer, rot=40)
    return r, dict(mass=46, size=0, speed=1.0, collider=(0.56, 1.05),
                   kinds={"Attack": "slash", "Skill1": "leap", "Skill2": "dash", "Ult": "slam"})


def hexling():
    """M105: small floating imp caster in a teal hood, magenta eyes, green-gem wand."""
    robe, dark, skin = "#2f8f86", "#1d5c57", "#8f7bd6"
    r = Rig()
    hip = 26
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 22, 6, "#000000", opacity=0.24)])
    r.node(RIG)
    r.part("Rig/Torso/Robe", (0, 0), 18, [poly([(-13, -4), (13, -4), (20, 22), (10, 16), (2, 24), (-8, 16), (-20, 22)], robe)])
    r.part(TORSO, (0, px(hip)), 20, torso(28, 26, 22, robe, None, dark))
    head = [poly([(-16, 0), (16, 0), (18, -18), (4, -30), (-20, -40), (-14, -22)], dark),
            ellipse(4, -12, 11, 10, "#120f1c")]
    head += eye(9, -13, 2.4, "#ff4fd8", "#ff4fd8") + eye(2, -13, 2.0, "#ff4fd8")
    r.part(HEAD, (0, px(28)), 30, head)
    r.part(AB, (px(-5), px(24)), 14, arm(20, 9, dark, skin), rot=-10)
    r.part(AF, (px(5), px(24)), 40, arm(20, 9, robe, skin), rot=15)
    wand = [rect(-6, -2.5, 40, 5, "#3b2a1c", rx=2), poly([(34, 0), (42, -8), (50, 0), (42, 8)], "#59f07a"),
            hi(circle, 42, 0, 11, "#59f07a", opacity=0.35)]
    r.part(WEAPON, (0, px(-20)), 38, wand, rot=70)
    return r, dict(mass=30, size=0, speed=1.0, collider=(0.4, 0.8),
                   kinds={"Attack": "cast"})


def brute():
    """M111: stocky green goblin with big ears and a spiked club."""
    skin, dark, cloth = "#7ea83a", "#55762a", "#7a5230"
    r = Rig()
    hip = 26
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 28, 7, "#000000", opacity=0.26)])
    r.node(RIG)
    r.part(LB, (px(-8), px(hip)), 10, leg(24, 15, dark, "#3b2a1c", 0.4))
    r.part(LF, (px(7), px(hip)), 12, leg(24, 15, skin, "#3b2a1c", 0.4))
    r.part(TORSO, (0, px(hip)), 20, [ellipse(2, -16, 21, 20, skin), hi(ellipse, 6, -12, 12, 12, "#9cc456"),
                                      poly([(-20, -4), (20, -4), (16, 10), (4, 6), (-4, 12), (-18, 8)], cloth)])
    head = [circle(2, -14, 15, skin), poly([(-8, -20), (-30, -30), (-12, -10)], skin),
            poly([(10, -4), (20, -2), (14, 2)], "#f4f0dc"), hi(line, [(4, -6), (16, -5)], INK, 2)]
    head += eye(10, -17, 2.8, "#ffd23a", "#ffd23a")
    r.part(HEAD, (px(2), px(30)), 30, head)
    r.part(AB, (px(-12), px(28)), 14, arm(24, 13, dark, dark), rot=-12)
    r.part(AF, (px(12), px(28)), 40, arm(24, 13, skin, skin), rot=12)
    club = [poly([(-6, -4), (22, -6), (58, -12), (64, 0), (58, 12), (22, 6), (-6, 4)], "#8a5a2a")]
    for x, y in ((38, -10), (50, -13), (44, 11), (58, 13), (64, -2)):
        club.append(poly([(x - 3, y), (x, y - 7 if y < 0 else y + 7), (x + 3, y)], "#d8d2bc"))
    r.part(WEAPON, (0, px(-24)), 38, club, rot=50)
    return r, dict(mass=34, size=0, speed=1.0, collider=(0.5, 0.78),
                   kinds={"Attack": "slash"})


def skulker():
    """M112: bony skeleton archer with a tattered purple hood and red eye lights."""
    bone, dark, rag = "#e6dfc8", "#9a927a", "#5e3a7a"
    r = Rig()
    hip = 34
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 22, 6, "#000000", opacity=0.24)])
    r.node(RIG)
    r.part(LB, (px(-4), px(hip)), 10, leg(32, 7, dark, dark, 1.0))
    r.part(LF, (px(4), px(hip)), 12, leg(32, 7, bone, bone, 1.0))
    rib = [poly([(-14, -36), (6, -38), (2, -18), (-4, 2), (-10, -4), (-18, 4), (-16, -20)], rag), rect(-2, -34, 5, 36, bone, rx=2)]
    for i, y in enumerate((-30, -23, -16)):
        rib.append(poly([(-12, y), (12 - i, y - 1), (12 - i, y + 4), (-12, y + 5)], bone))
    rib.append(poly([(-10, 0), (10, 0), (12, 6), (-12, 6)], bone))
    r.part(TORSO, (0, px(hip)), 20, rib)
    head = [circle(2, -13, 13, bone), rect(0, -4, 14, 8, bone, rx=2), hi(line, [(4, 0), (12, 0)], INK, 1.6),
            poly([(-14, -6), (-14, -22), (-4, -30), (12, -30), (18, -22), (8, -22), (-2, -18), (-6, -2)], rag)]
    head += [hi(circle, 9, -13, 4.2, "#1c1826")] + eye(9, -13, 2.0, "#ff3b3b", "#ff3b3b")
    r.part(HEAD, (0, px(34)), 30, head)
    r.part(AB, (px(-4), px(30)), 14, arm(28, 6, dark, dark), rot=-8)
    r.part(AF, (px(4), px(30)), 40, arm(28, 6, bone, bone), rot=10)
    bow = [line(arc_points(0, 24, 34, 30, 200, 340, 12), "#4a3a2a", 4), line([(-32, 12), (32, 12)], "#b9b2a0", 1.2)]
    r.part(WEAPON, (0, px(-28)), 42, bow, rot=75)
    return r, dict(mass=28, size=0, speed=1.1, collider=(0.36, 0.84),
                   kinds={"Attack": "shoot"})


def ironhide():
    """M113: a massive ogre in iron plate with spiked pauldrons, tusks and a giant mace."""
    iron, dark, rust, skin = "#6b717e", "#41454f", "#a5532d", "#8c7a5a"
    r = Rig()
    hip = 34
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 58, 11, "#000000", opacity=0.32)])
    r.node(RIG)
    r.part(LB, (px(-16), px(hip)), 10, leg(32, 26, dark, "#2a2c33", 0.4))
    r.part(LF, (px(14), px(hip)), 12, leg(32, 26, iron, "#2a2c33", 0.4))
    body = [poly([(-36, 6), (36, 6), (44, -40), (30, -58), (-30, -58), (-44, -40)], iron),
            hi(poly, [(-30, -50), (-18, -54), (-22, -10), (-34, -6)], "#8d94a3"),
            rect(-38, -6, 76, 12, rust, rx=3)]
    for x in (-24, -8, 8, 24):
        body.append(hi(circle, x, 0, 2.5, "#d9c9a0"))
    r.part(TORSO, (0, px(hip)), 20, body)
    head = [circle(6, -14, 16, skin), poly([(-12, -10), (-12, -28), (0, -36), (18, -34), (24, -22), (24, -14), (12, -18), (-4, -16), (-4, -6)], dark),
            poly([(14, -2), (18, -12), (22, -2)], "#f4f0dc"), poly([(24, -2), (27, -10), (30, -2)], "#f4f0dc")]
    head += eye(16, -19, 2.6, "#ff5a2a", "#ff5a2a")
    r.part(HEAD, (px(4), px(60)), 45, head)
    pauldron = [ellipse(0, 2, 17, 13, iron), poly([(-10, -6), (-8, -24), (0, -10)], "#c9ccd2"), poly([(2, -8), (10, -22), (12, -4)], "#c9ccd2")]
    r.part(AB, (px(-26), px(48)), 14, arm(40, 24, dark, skin, rust), rot=-10)
    r.part(AF, (px(26), px(44)), 40, arm(40, 24, iron, skin, rust) + pauldron, rot=12)
    mace = [rect(-14, -5, 78, 10, "#4a3320", rx=3), circle(76, 0, 20, "#50545e"), hi(circle, 71, -6, 6, "#7d828e")]
    for a in range(0, 360, 45):
        mace.append(poly(rotate([(76 + 17, -5), (76 + 31, 0), (76 + 17, 5)], a, 76, 0), "#c9ccd2"))
    r.part(WEAPON, (0, px(-40)), 38, mace, rot=48)
    return r, dict(mass=80, size=0.3, speed=0.85, collider=(0.8, 1.05),
                   kinds={"Attack": "slash", "Skill1": "slam"})


def broodcaller():
    """M026: tall demon priestess in crimson robes with curled horns and a skull staff."""
    robe, dark, skin, horn = "#9a2460", "#5a1436", "#b9a3d6", "#2b2230"
    r = Rig()
    hip = 46
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 44, 9, "#000000", opacity=0.30)])
    r.node(RIG)
    r.part("Rig/Torso/Robe", (0, 0), 18, [poly([(-18, -6), (18, -6), (40, 40), (20, 34), (6, 44), (-10, 34), (-40, 42)], robe),
                                          hi(poly, [(-4, 0), (4, 0), (10, 40), (-8, 40)], "#f0c64c", opacity=0.9)])
    r.part(TORSO, (0, px(hip)), 20, torso(46, 34, 40, robe, "#f0c64c", dark) +
           [poly([(-24, -46), (-30, -30), (-14, -40)], dark), poly([(20, -46), (28, -30), (12, -40)], dark)])
    head = [ellipse(2, -16, 14, 17, skin), poly([(-18, -4), (-20, -24), (-8, -36), (12, -36), (20, -24), (16, -8), (12, -20), (-8, -22), (-10, -2)], dark),
            poly([(-6, -32), (-20, -48), (-34, -46), (-26, -56), (-12, -52)], horn), poly([(8, -32), (18, -50), (32, -52), (26, -40)], horn)]
    head += eye(9, -17, 2.4, "#ffe14a", "#ffe14a")
    r.part(HEAD, (0, px(46)), 30, head)
    r.part(AB, (px(-10), px(42)), 14, arm(38, 12, dark, skin), rot=-8)
    r.part(AF, (px(10), px(42)), 40, arm(38, 12, robe, skin, "#f0c64c"), rot=14)
    staff = [rect(-34, -3, 118, 6, "#2e2230", rx=3), circle(94, 0, 13, "#e9e2cf"),
             hi(circle, 98, -3, 3.2, INK), hi(circle, 98, 5, 3.2, INK), rect(84, 8, 14, 6, "#e9e2cf", rx=2),
             hi(poly, [(86, -12), (94, -34), (100, -16), (108, -28), (106, -10)], "#59f07a", opacity=0.85)]
    r.part(WEAPON, (0, px(-38)), 38, staff, rot=78)
    return r, dict(mass=70, size=0.3, speed=0.85, collider=(0.7, 1.05),
                   kinds={"Attack": "lob", "Skill1": "channel"})


def stalker():
    """M100024: a hunched wolf-headed archer beast in dark fur with a huge red-strung bow."""
    fur, dark, cloak, eyec = "#3f4668", "#262a40", "#5a2530", "#ffd23a"
    r = Rig()
    hip = 40
    r.part("Shadow", (0, 0), -10, [hi(ellipse, 0, 0, 46, 10, "#000000", opacity=0.30)])
    r.node(RIG)
    r.part("Rig/Torso/Cape", (0, 0), 8, [poly([(-16, -50), (6, -52), (-10, 6), (-30, 14), (-24, 2), (-40, 8)], cloak)])
    r.part(LB, (px(-10), px(hip)), 10, [poly([(-9, -4), (9, -4), (12, 18), (2, 38), (-8, 38), (0, 18)], dark),
                                        poly([(-10, 34), (10, 34), (18, 42), (-10, 42)], "#1a1c2a")])
    r.part(LF, (px(8), px(hip)), 12, [poly([(-9, -4), (9, -4), (12, 18), (2, 38), (-8, 38), (0, 18)], fur),
                                      poly([(-10, 34), (10, 34), (18, 42), (-10, 42)], "#1a1c2a")])
    r.part(TORSO, (0, px(hip)), 20, [poly([(-20, 6), (18, 6), (34, -44), (16, -58), (-12, -52), (-24, -30)], fur),
                                      hi(poly, [(2, -10), (16, -6), (26, -40), (14, -48)], "#5a628a"),
                                      rect(-22, -4, 42, 9, "#3b2a1c", rx=2)])
    head = [poly([(-14, -2), (-16, -22), (-6, -30), (8, -28), (30, -18), (34, -10), (16, -4), (4, 2)], fur),
            poly([(-12, -24), (-14, -42), (-2, -28)], fur), poly([(-2, -28), (2, -44), (8, -28)], dark),
            poly([(22, -8), (34, -10), (30, -4)], "#f4f0dc")]
    head += eye(12, -18, 2.8, eyec, eyec)
    r.part(HEAD, (px(20), px(54)), 30, head)
    r.part(AB, (px(4), px(48)), 14, arm(40, 14, dark, dark), rot=-10)
    r.part(AF, (px(18), px(48)), 40, arm(40, 14, fur, dark), rot=10)
    bow = [line(arc_points(0, 36, 62, 54, 200, 340, 16), "#2a1a14", 7), line(arc_points(0, 36, 62, 54, 205, 335, 16), "#7a3a22", 3),
           line([(-58, 18), (58, 18)], "#ff4a4a", 1.8), rect(-5, -5, 10, 10, "#3b2a1c", rx=2)]
    r.part(WEAPON, (0, px(-40)), 42, bow, rot=75)
    return r, dict(mass=66, size=0.3, speed=1.05, collider=(0.7, 1.05),
                   kinds={"Attack": "shoot", "Skill1": "shoot_high"})


UNITS = {"C046": warden, "C033": ranger, "C035": sage, "C100050": vanguard, "M105": hexling, "M111": brute,
         "M112": skulker, "M113": ironhide, "M026": broodcaller, "M100024": stalker}


# ---- clips --------------------------------------------------------------------------------------

class Clip:
    def __init__(self, rig, name, length, loop=False):
        self.rig, self.name, self.length, self.loop = rig, name, round(length, 3), loop
        self.tracks = {}

    def has(self, path):
        return path in self.rig.nodes

    def key(self, path, prop, keys, relative=True):
        """keys: [(time, value)], values added to the part's rest value unless relative is False."""
        if not self.has(path):
            return
        base = self.rig.rest(path, prop) if relative else 0
        self.tracks[(path, prop)] = [(round(min(t, self.length), 3), round(base + v, 4)) for t, v in keys]

    def rot(self, path, keys):
        self.key(path, "rotation", keys)

    def to_json(self, channels):
        curves = []
        for path, prop in channels:
            keys = self.tracks.get((path, prop))
            if keys is None:
                keys = [(0, round(self.rig.rest(path, prop), 4))]
            keys = sorted(dict(keys).items())
            curves.append({"path": path, "property": prop, "keys": [[t, v] for t, v in keys]})
        return {"name": self.name, "length": self.length, "loop": self.loop, "curves": curves}


def weapon_angle(rig, arm_rot, angle):
    """The weapon rotation that points it at `angle` degrees (0 ahead) with the arm at arm_rot."""
    return angle - arm_rot - rig.rest(WEAPON, "rotation")


def idle_clip(rig, model):
    c = Clip(rig, model + "Idle", 1.2, True)
    c.key(TORSO, "position.y", [(0, 0), (0.6, -0.014), (1.2, 0)])
    c.rot(HEAD, [(0, 0), (0.6, 3), (1.2, 0)])
    c.rot(AF, [(0, 0), (0.6, 4), (1.2, 0)])
    c.rot(AB, [(0, 0), (0.6, -4), (1.2, 0)])
    c.rot(WEAPON, [(0, 0), (0.6, -3), (1.2, 0)])
    return c


def move_clip(rig, model, floating):
    c = Clip(rig, model + "Move", 0.5, True)
    c.rot(LF, [(0, 28), (0.25, -28), (0.5, 28)])
    c.rot(LB, [(0, -28), (0.25, 28), (0.5, -28)])
    c.rot(AF, [(0, -18), (0.25, 18), (0.5, -18)])
    c.rot(AB, [(0, 20), (0.25, -20), (0.5, 20)])
    c.rot(TORSO, [(0, -6), (0.5, -6)])
    c.key(TORSO, "position.y", [(0, 0), (0.125, 0.03), (0.25, 0), (0.375, 0.03), (0.5, 0)])
    if floating:
        c.key(RIG, "position.y", [(0, 0.02), (0.25, 0.06), (0.5, 0.02)])
    return c


def damaged_clip(rig, model):
    c = Clip(rig, model + "Damaged", 0.35)
    c.rot(TORSO, [(0, 0), (0.06, 14), (0.35, 0)])
    c.rot(HEAD, [(0, 0), (0.06, 12), (0.35, 0)])
    c.key(RIG, "position.x", [(0, 0), (0.06, -0.05), (0.35, 0)])
    for p in rig.sprite_paths():
        for ch in ("color.g", "color.b"):
            c.key(p, ch, [(0, 1), (0.05, 0.3), (0.35, 1)], relative=False)
    return c


def death_clip(rig, model):
    c = Clip(rig, model + "Death", 2.0)
    c.rot(TORSO, [(0, 0), (0.12, 16), (0.45, 8)])
    c.rot(HEAD, [(0, 0), (0.12, 14), (0.65, -18)])
    c.rot(RIG, [(0, 0), (0.15, 0), (0.62, 84), (0.72, 76), (0.82, 82)])
    c.key(RIG, "position.x", [(0, 0), (0.62, -0.12)])
    c.key(RIG, "position.y", [(0, 0), (0.62, 0.06)])
    c.rot(AF, [(0, 0), (0.62, 70), (0.8, 60)])
    c.rot(AB, [(0, 0), (0.62, 40)])
    c.rot(WEAPON, [(0, 0), (0.62, -30)])
    c.rot(LF, [(0, 0), (0.62, -20)])
    return c


def skill_clip(rig, model, clip_name, kind, cast, delay):
    L = max(0.35, cast)
    d = min(max(delay, 0.12), L - 0.08)
    c = Clip(rig, model + clip_name, L)
    af = rig.rest(AF, "rotation")

    def arm_weapon(keys):
        """keys: [(time, arm rotation, weapon angle)] in absolute degrees."""
        c.key(AF, "rotation", [(t, a) for t, a, _ in keys], relative=False)
        c.key(WEAPON, "rotation", [(t, weapon_angle(rig, a, w) + rig.rest(WEAPON, "rotation")) for t, a, w in keys],
              relative=False)

    rest_w = af + rig.rest(WEAPON, "rotation")
    if kind in ("slash", "heavy", "dash", "leap", "slam"):
        big = kind != "slash"
        arm_weapon([(0, af, rest_w), (0.6 * d, 165 if big else 150, 175), (d, 35 if kind != "slam" else 55, 10 if kind != "slam" else -35),
                    (0.75 * L, 35 if kind != "slam" else 55, 10 if kind != "slam" else -35), (L, af, rest_w)])
        c.rot(TORSO, [(0, 0), (0.6 * d, 10), (d, -14 if kind != "slam" else -26), (0.75 * L, -10), (L, 0)])
        c.rot(AB, [(0, 0), (0.6 * d, 25), (d, -20), (L, 0)])
        if kind == "heavy":
            c.key(RIG, "position.y", [(0, 0), (0.6 * d, 0.08), (d, 0), (L, 0)])
        if kind == "leap":
            c.key(RIG, "position.y", [(0, 0), (0.25 * d, -0.03), (0.65 * d, 0.42), (d, 0), (L, 0)])
            c.rot(LF, [(0, 0), (0.65 * d, -40), (d, 10), (L, 0)])
            c.rot(LB, [(0, 0), (0.65 * d, 30), (d, -10), (L, 0)])
        if kind == "dash":
            c.key(RIG, "position.x", [(0, 0), (0.5 * d, -0.06), (d, 0.22), (0.8 * L, 0.1), (L, 0)])
        if kind == "slam":
            c.key(RIG, "position.y", [(0, 0), (0.6 * d, 0.12), (d, 0), (L, 0)])
            c.key(TORSO, "scale.y", [(0, 1), (d, 0.9), (0.75 * L, 1)], relative=False)
    elif kind == "slash2":
        arm_weapon([(0, af, rest_w), (0.6 * d, -25, -120), (d, 110, 65), (0.75 * L, 105, 60), (L, af, rest_w)])
        c.rot(TORSO, [(0, 0), (0.6 * d, -8), (d, 8), (L, 0)])
    elif kind == "thrust":
        arm_weapon([(0, af, rest_w), (0.6 * d, 40, 20), (d, 95, 2), (0.75 * L, 92, 2), (L, af, rest_w)])
        c.key(RIG, "position.x", [(0, 0), (0.6 * d, -0.04), (d, 0.12), (L, 0)])
        c.rot(TORSO, [(0, 0), (d, -12), (L, 0)])
    elif kind == "spin":
        seg = L / 5
        c.key(AF, "rotation", [(0, af), (seg, 90), (2 * seg, 270), (3 * seg, 450), (4 * seg, 630), (L, af + 720)], relative=False)
        c.key(WEAPON, "rotation", [(0, rig.rest(WEAPON, "rotation")), (seg, -90), (4 * seg, -90), (L, rig.rest(WEAPON, "rotation"))],
              relative=False)
        c.rot(AB, [(0, 0), (seg, 60), (4 * seg, 60), (L, 0)])
        c.rot(TORSO, [(0, 0), (seg, -10), (2 * seg, 10), (3 * seg, -10), (4 * seg, 10), (L, 0)])
        c.key(RIG, "position.y", [(0, 0), (seg, 0.05), (4 * seg, 0.05), (L, 0)])
    elif kind == "warcry":
        arm_weapon([(0, af, rest_w), (0.7 * d, 170, 95), (0.8 * L, 170, 95), (L, af, rest_w)])
        c.rot(AB, [(0, 0), (0.7 * d, 40), (0.8 * L, 40), (L, 0)])
        c.rot(HEAD, [(0, 0), (0.7 * d, 16), (0.8 * L, 16), (L, 0)])
        c.rot(TORSO, [(0, 0), (0.7 * d, 8), (0.8 * L, 8), (L, 0)])
        c.key(TORSO, "scale.y", [(0, 1), (d, 1.07), (0.8 * L, 1.04), (L, 1)], relative=False)
    elif kind.startswith("shoot"):
        aim = {"shoot": 90, "shoot_high": 115, "shoot_sky": 140}[kind]
        arm_weapon([(0, af, rest_w), (0.5 * d, aim, aim), (d, aim + 4, aim + 4), (0.8 * L, aim, aim), (L, af, rest_w)])
        c.key(AB, "rotation", [(0, rig.rest(AB, "rotation")), (0.5 * d, aim - 5), (d * 0.98, aim - 5), (d, aim - 40),
                               (0.8 * L, aim - 40), (L, rig.rest(AB, "rotation"))], relative=False)
        c.rot(TORSO, [(0, 0), (0.5 * d, 4 + (aim - 90) / 6), (0.8 * L, 4), (L, 0)])
    elif kind == "cast":
        arm_weapon([(0, af, rest_w), (0.5 * d, 140, 85), (d, 85, 40), (0.8 * L, 88, 45), (L, af, rest_w)])
        c.rot(TORSO, [(0, 0), (0.5 * d, 6), (d, -8), (L, 0)])
        c.rot(AB, [(0, 0), (0.5 * d, 30), (d, 10), (L, 0)])
    elif kind == "lob":
        arm_weapon([(0, af, rest_w), (0.55 * d, -20, 60), (d, 150, 70), (0.8 * L, 140, 70), (L, af, rest_w)])
        c.rot(TORSO, [(0, 0), (0.55 * d, 10), (d, -8), (L, 0)])
    elif kind == "channel":
        arm_weapon([(0, af, rest_w), (0.4 * d, 150, 95), (d, 165, 95), (0.85 * L, 150, 95), (L, af, rest_w)])
        c.rot(AB, [(0, 0), (0.4 * d, 150), (d, 160), (0.85 * L, 150), (L, 0)])
        c.rot(HEAD, [(0, 0), (0.4 * d, 14), (0.85 * L, 14), (L, 0)])
        c.key(RIG, "position.y", [(0, 0), (0.4 * d, 0.06), (d, 0.1), (0.85 * L, 0.06), (L, 0)])
    else:
        raise ValueError(kind)
    return c


# ---- controller, template -----------------------------------------------------------------------

def controller(model, skill_names, combo):
    base = f"Units/{model}/"
    params = [{"name": "RunningSpeed", "type": "float", "default": 0}, {"name": "Combo", "type": "int"},
              {"name": "Idle", "type": "trigger"}, {"name": "Hitted", "type": "trigger"},
              {"name": "Death", "type": "trigger"}]
    params += [{"name": s, "type": "trigger"} for s in skill_names]
    skill_states = list(skill_names) + (["Attack2", "Attack3"] if combo else [])
    states = [{"name": "Idle", "clip": base + "Idle"}, {"name": "Move", "clip": base + "Move"},
              {"name": "Damaged", "clip": base + "Damaged"}, {"name": "Death", "clip": base + "Death"}]
    states += [{"name": s, "clip": base + s} for s in skill_states]
    tr = [{"from": "Any", "to": "Death", "conditions": [{"parameter": "Death"}], "toSelf": False},
          {"from": "Any", "to": "Idle", "conditions": [{"parameter": "Idle"}], "toSelf": False},
          {"from": "Idle", "to": "Move", "conditions": [{"parameter": "RunningSpeed", "mode": "greater", "value": 0.1}]},
          {"from": "Move", "to": "Idle", "conditions": [{"parameter": "RunningSpeed", "mode": "less", "value": 0.1}]}]
    for src in ("Idle", "Move"):
        for s in skill_names:
            if s == "Attack" and combo:
                # The chain count picks the swing: 1 and 3 swing back up, 4 thrusts, the rest slash.
                for count, to in ((1, "Attack2"), (3, "Attack2"), (4, "Attack3")):
                    tr.append({"from": src, "to": to, "conditions": [{"parameter": "Attack"},
                                                                     {"parameter": "Combo", "mode": "equals", "value": count}]})
            tr.append({"from": src, "to": s, "conditions": [{"parameter": s}]})
    for src in ["Idle", "Move"] + skill_states:
        tr.append({"from": src, "to": "Damaged", "conditions": [{"parameter": "Hitted"}]})
    for s in skill_states + ["Damaged"]:
        tr.append({"from": s, "to": "Idle", "hasExitTime": True, "exitTime": 1})
    return {"parameters": params, "defaultState": "Idle", "states": states, "transitions": tr}


def template(model, rig, info):
    def build(path):
        n = rig.nodes[path]
        name = path.split("/")[-1]
        node = {"name": name}
        x, y = n["pos"]
        if x or y:
            node["position"] = [round(x, 3), round(y, 3), 0]
        if n["rot"]:
            node["rotation"] = n["rot"]
        if n["shapes"]:
            node["components"] = [{"type": "SpriteRenderer", "sprite": f"Units/{model}/{name}", "sortingOrder": n["order"]}]
        kids = [p for p in rig.nodes if p.rsplit("/", 1)[0] == path and p != path and "/" in p]
        if kids:
            node["children"] = [build(k) for k in kids]
        return node

    roots = [p for p in rig.nodes if "/" not in p]
    w, h = info["collider"]
    comps = [{"type": "Role", "showFloatingBar": True, "sharedMaterial": "Sprites/Default"},
             {"type": "Rigidbody2D", "mass": info["mass"], "linearDamping": 4, "fixedRotation": True},
             {"type": "CapsuleCollider2D", "size": [w, h], "offset": [0, round(h / 2, 3)], "direction": 0},
             {"type": "Animator", "controller": f"Units/{model}/{model}"},
             # Size grows bosses (and their health bar's height) beyond the art's own size.
             {"type": "RoleController", "RunSpeed": info["speed"], "Size": info["size"], "zDistance": 1}]
    children = [build(p) for p in roots]
    children.append({"name": "SkillPoint", "position": [round(w * 0.6, 3), round(h * 0.55, 3), 0]})
    return {"name": model, "components": comps, "children": children}


def main():
    roles = json.load(open(os.path.join(TABLES, "Role.json"), encoding="utf-8"))["data"]
    skills = json.load(open(os.path.join(TABLES, "RoleSkilljson.json"), encoding="utf-8"))["data"]
    for rid, role in roles.items():
        model = role["Model"]
        rig, info = UNITS[model]()
        folder = os.path.join(OUT, model)
        shutil.rmtree(folder, ignore_errors=True)
        for path, n in rig.nodes.items():
            if n["shapes"]:
                sprite_files(os.path.join(folder, path.split("/")[-1]), n["shapes"])
        records = sorted(skills.get(rid, {}).values(), key=lambda s: s["Index"])
        names = [s["SkillName"] for s in records]
        floating = LF not in rig.nodes
        clips = [idle_clip(rig, model), move_clip(rig, model, floating), damaged_clip(rig, model), death_clip(rig, model)]
        files = ["Idle", "Move", "Damaged", "Death"]
        for s in records:
            kind = info["kinds"][s["SkillName"]]
            clips.append(skill_clip(rig, model, s["SkillName"], kind, s["CastTime"], s["Delay"]))
            files.append(s["SkillName"])
            if s["SkillName"] == "Attack" and info.get("combo"):
                for extra, k in (("Attack2", "slash2"), ("Attack3", "thrust")):
                    clips.append(skill_clip(rig, model, extra, k, s["CastTime"], s["Delay"]))
                    files.append(extra)
        # Every clip writes every animated channel, so no pose of one state lingers into another.
        channels = []
        for c in clips:
            for ch in c.tracks:
                if ch not in channels:
                    channels.append(ch)
        for f, c in zip(files, clips):
            write_json(os.path.join(folder, f + ".anim"), c.to_json(channels))
        write_json(os.path.join(folder, model + ".controller"), controller(model, names, info.get("combo", False)))
        write_json(os.path.join(OUT, model + ".prefab"), template(model, rig, info))
        print(f"Units/{model}: {len(rig.sprite_paths())} parts, {len(clips)} clips, skills {names}")


if __name__ == "__main__":
    main()
