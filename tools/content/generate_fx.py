#!/usr/bin/env python3
"""Writes the buff effects, the drop pickups and the floating health bar.

- "FX/fx_Iceblock", "fx_stunStars", "fx_sleepZZZ", "fx_stone", "fx_shield", "fx_attackUp": the
  visuals a timed effect shows on its unit while it lasts (the buff returns them to the pool).
- "FX/fx_GemDrop", "fx_CoinDrop", "fx_RuneDrop", "fx_ChestDrop", "fx_HeartDrop": pickups; the first
  child carries the CoinObject, its trigger collider and an animator with the "PickUp" and
  "OpenChest" triggers. The pickup returns itself to the pool, so no timer is attached.
- "UI/Prefabs/FloatingBar": the health bar every unit carries.

Sprites and clips go to "FX/Art/<name>/". The output is committed; the build only copies it.
Run again after changing the art:  python3 tools/content/generate_fx.py
"""
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import INK, circle, ellipse, hi, line, poly, rect, sprite_files, star, write_json, write_text  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "content", "Resources")
FX = os.path.join(RES, "FX")
ART = os.path.join(FX, "Art")


def sprite(folder, name, shapes):
    sprite_files(os.path.join(ART, folder, name), shapes)
    return f"FX/Art/{folder}/{name}"


def renderer(path, order, color=None):
    c = {"type": "SpriteRenderer", "sprite": path, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def clip(folder, name, length, loop, curves, events=None):
    data = {"name": name, "length": length, "loop": loop,
            "curves": [{"path": p, "property": prop, "keys": keys} for p, prop, keys in curves]}
    if events:
        data["events"] = events
    write_json(os.path.join(ART, folder, name + ".anim"), data)
    return f"FX/Art/{folder}/{name}"


def looping_controller(folder, clip_path):
    write_json(os.path.join(ART, folder, folder + ".controller"),
               {"states": [{"name": "Loop", "clip": clip_path}]})
    return f"FX/Art/{folder}/{folder}"


# ---- buff effects -------------------------------------------------------------------------------

def iceblock():
    f = "fx_Iceblock"
    block = [poly([(-46, 0), (-50, -70), (-34, -132), (8, -142), (44, -124), (50, -60), (42, 0)], "#9fe3ff", "#3f8fc0", 3, 0.55),
             hi(poly, [(-36, -10), (-40, -70), (-26, -122), (-14, -120), (-24, -66), (-20, -12)], "#ffffff", opacity=0.45),
             hi(poly, [(20, -118), (36, -110), (40, -70), (30, -72)], "#e6f8ff", opacity=0.6),
             line([(-10, -140), (4, -96), (-6, -60), (8, -20)], "#dff6ff", 2, 0.8)]
    s = sprite(f, "Block", block)
    shine = sprite(f, "Shine", [hi(poly, star(0, 0, 10, 3, 4), "#ffffff")])
    anim = clip(f, "IceShine", 1.6, True, [("Shine", "alpha", [[0, 0], [0.3, 1], [0.7, 0], [1.6, 0]]),
                                            ("Shine", "scale.x", [[0, 0.4], [0.3, 1.2], [0.7, 0.4]]),
                                            ("Shine", "scale.y", [[0, 0.4], [0.3, 1.2], [0.7, 0.4]])])
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": "Block", "components": [renderer(s, 50)]},
                         {"name": "Shine", "position": [0.28, 1.1, 0], "components": [renderer(shine, 51)]}]}


def stun_stars():
    f = "fx_stunStars"
    st = sprite(f, "Star", [poly(star(0, 0, 11, 5), "#ffe14a", "#a8700f", 2)])
    curves = []
    for i in range(3):
        # three stars orbiting the head: x on a circle, y on a flat ellipse, phase-shifted
        keys_x, keys_y = [], []
        for k in range(9):
            a = 2 * math.pi * (k / 8 + i / 3)
            keys_x.append([round(0.8 * k / 8, 3), round(0.32 * math.cos(a), 3)])
            keys_y.append([round(0.8 * k / 8, 3), round(0.08 * math.sin(a), 3)])
        curves += [(f"Ring/Star{i}", "position.x", keys_x), (f"Ring/Star{i}", "position.y", keys_y),
                   (f"Ring/Star{i}", "rotation", [[0, 0], [0.8, -360]])]
    anim = clip(f, "StunSpin", 0.8, True, curves)
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": "Ring", "position": [0, 1.2, 0],
                          "children": [{"name": f"Star{i}", "components": [renderer(st, 60)]} for i in range(3)]}]}


def sleep_zzz():
    f = "fx_sleepZZZ"
    z = [poly([(-10, -12), (10, -12), (10, -7), (-2, 7), (10, 7), (10, 12), (-10, 12), (-10, 7), (2, -7), (-10, -7)], "#cfe0ff", "#3b4f8f", 2)]
    zs = sprite(f, "Z", z)
    curves = []
    for i in range(3):
        # each letter rises and drifts right while it grows and fades, 0.4 s after the one before
        t0, t1 = i * 0.4, i * 0.4 + 0.7
        span = lambda a, b: [[0, a], [t0, a], [t1, b], [1.5, b]]
        curves += [(f"Z{i}", "position.y", span(0.85, 1.3)), (f"Z{i}", "position.x", span(0.25, 0.6)),
                   (f"Z{i}", "alpha", [[0, 0], [t0, 0], [round(t0 + 0.1, 2), 1], [t1, 0], [1.5, 0]]),
                   (f"Z{i}", "scale.x", span(0.5, 1.2)), (f"Z{i}", "scale.y", span(0.5, 1.2))]
    anim = clip(f, "SleepRise", 1.5, True, curves)
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": f"Z{i}", "position": [0.15, 1.2, 0], "components": [renderer(zs, 60)]} for i in range(3)]}


def stone():
    f = "fx_stone"
    rocks = [ellipse(-30, -8, 20, 12, "#8b8478"), ellipse(26, -8, 22, 13, "#7a7468"), ellipse(-2, -12, 24, 16, "#9a9388"),
             hi(ellipse, -6, -18, 10, 5, "#c2bcb0"), line([(-40, -6), (-30, -14), (-22, -10)], "#4a463f", 2)]
    base = sprite(f, "Rubble", rocks)
    crack = sprite(f, "Cracks", [line([(0, 0), (8, -22), (-2, -44), (10, -70), (2, -100)], "#3a3630", 3, 0.8),
                                 line([(8, -22), (22, -30)], "#3a3630", 2.4, 0.8), line([(-2, -44), (-16, -54)], "#3a3630", 2.4, 0.8)])
    anim = clip(f, "StoneSettle", 0.5, False, [("Rubble", "scale.y", [[0, 0.2], [0.25, 1.15], [0.5, 1]]),
                                              ("Cracks", "alpha", [[0, 0], [0.5, 1]])])
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": "Rubble", "components": [renderer(base, 55)]},
                         {"name": "Cracks", "position": [0.02, 0.25, 0], "components": [renderer(crack, 56)]}]}


def shield():
    f = "fx_shield"
    bubble = [circle(0, 0, 72, "#ffe27a", "#ffd23a", 3.5, 0.28), hi(ellipse, -26, -36, 18, 10, "#ffffff", opacity=0.55),
              line([(-50, 40), (-20, 62), (20, 64)], "#fff3b0", 3, 0.7)]
    s = sprite(f, "Bubble", bubble)
    anim = clip(f, "ShieldPulse", 0.9, True, [("Bubble", "scale.x", [[0, 1], [0.45, 1.06], [0.9, 1]]),
                                             ("Bubble", "scale.y", [[0, 1], [0.45, 1.06], [0.9, 1]]),
                                             ("Bubble", "alpha", [[0, 0.85], [0.45, 1], [0.9, 0.85]])])
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": "Bubble", "position": [0, 0.62, 0], "components": [renderer(s, 58)]}]}


def attack_up():
    f = "fx_attackUp"
    ring = sprite(f, "Ring", [ellipse(0, 0, 48, 12, "#ff5a3a", "#ffb03a", 4, 0.6)])
    arrow = sprite(f, "Arrow", [poly([(0, -16), (12, -2), (5, -2), (5, 14), (-5, 14), (-5, -2), (-12, -2)], "#ff7a3a", "#8f2a10", 2)])
    curves = [("Ring", "scale.x", [[0, 0.9], [0.4, 1.1], [0.8, 0.9]]), ("Ring", "scale.y", [[0, 0.9], [0.4, 1.1], [0.8, 0.9]])]
    for i, x in enumerate((-0.32, 0.34, 0.02)):
        t0 = i * 0.25
        curves += [(f"Arrow{i}", "position.y", [[0, 0.1], [t0, 0.1], [min(t0 + 0.5, 0.8), 1.0], [0.8, 1.0]]),
                   (f"Arrow{i}", "alpha", [[0, 0], [t0, 0], [t0 + 0.05, 1], [min(t0 + 0.5, 0.8), 0], [0.8, 0]])]
    anim = clip(f, "AttackUpRise", 0.8, True, curves)
    return {"name": f, "components": [{"type": "Animator", "controller": looping_controller(f, anim)}],
            "children": [{"name": "Ring", "position": [0, 0.02, 0], "components": [renderer(ring, -5)]}] +
                        [{"name": f"Arrow{i}", "position": [x, 0.1, 0], "components": [renderer(arrow, 57)]}
                         for i, x in enumerate((-0.32, 0.34, 0.02))]}


# ---- drop pickups -------------------------------------------------------------------------------

def pickup_controller(folder, chest, sprites):
    """Drop (a hop), Idle (a bob), PickUp (rises, swells and fades) and, for the chest, OpenChest."""
    base = f"FX/Art/{folder}/"

    def fade(keys):
        return [(f"Item/{n}", "alpha", keys) for n in sprites if n != "Glow" or not chest]

    idle = clip(folder, folder + "Idle", 1.0, True, [("Item", "position.y", [[0, 0.12], [0.5, 0.2], [1.0, 0.12]])] + fade([[0, 1]]))
    drop = clip(folder, folder + "Drop", 0.45, False, [("Item", "position.y", [[0, 0], [0.2, 0.55], [0.45, 0.12]])] + fade([[0, 1]]))
    pick = clip(folder, folder + "PickUp", 0.45, False, [("Item", "position.y", [[0, 0.15], [0.45, 1.0]]),
                                                         ("Item", "scale.x", [[0, 1], [0.2, 1.35], [0.45, 0.6]]),
                                                         ("Item", "scale.y", [[0, 1], [0.2, 1.35], [0.45, 0.6]])] +
                fade([[0, 1], [0.45, 0]]))
    states = [{"name": "Drop", "clip": drop}, {"name": "Idle", "clip": idle}, {"name": "PickUp", "clip": pick}]
    tr = [{"from": "Any", "to": "PickUp", "conditions": [{"parameter": "PickUp"}], "toSelf": False},
          {"from": "Drop", "to": "Idle", "hasExitTime": True, "exitTime": 1}]
    if chest:
        open_ = clip(folder, folder + "Open", 0.45, False, [("Item/Lid", "rotation", [[0, 0], [0.2, 55], [0.45, 50]]),
                                                            ("Item/Glow", "alpha", [[0, 0], [0.15, 1], [0.45, 0]]),
                                                            ("Item/Glow", "scale.y", [[0, 0.5], [0.3, 1.6]])] +
                     [(f"Item/{n}", "alpha", [[0, 1], [0.3, 1], [0.45, 0.2]]) for n in sprites if n != "Glow"])
        states.append({"name": "OpenChest", "clip": open_})
        tr.insert(0, {"from": "Any", "to": "OpenChest", "conditions": [{"parameter": "OpenChest"}], "toSelf": False})
    write_json(os.path.join(ART, folder, folder + ".controller"),
               {"parameters": [{"name": "PickUp", "type": "trigger"}, {"name": "OpenChest", "type": "trigger"}],
                "defaultState": "Drop", "states": states, "transitions": tr})
    return base + folder


def pickup(name, item_children, radius=0.32):
    """A pickup: root (pooled) -> Pickup (CoinObject, trigger, animator) -> Shadow, Item.

    The item draws over the units standing at its depth, so loot is not lost under a fallen body."""
    shadow = sprite(name, "Shadow", [hi(ellipse, 0, 0, 20, 6, "#000000", opacity=0.3)])
    return {"name": name, "children": [{
        "name": "Pickup",
        "components": [{"type": "CoinObject", "lifeTime": 10, "pickupTime": 0.5},
                       {"type": "CircleCollider2D", "isTrigger": True, "radius": radius, "offset": [0, 0.2]},
                       {"type": "Animator", "controller": pickup_controller(name, name == "fx_ChestDrop", [c["name"] for c in item_children])}],
        "children": [{"name": "Shadow", "components": [renderer(shadow, -4)]},
                     {"name": "Item", "position": [0, 0.12, 0], "children": item_children}]}]}


def gem():
    n = "fx_GemDrop"
    s = sprite(n, "Gem", [poly([(-14, -8), (-6, -18), (6, -18), (14, -8), (0, 16)], "#3fc6ff", "#0f4f8f", 2.4),
                          hi(poly, [(-14, -8), (14, -8), (0, 16)], "#1e8fe0"), hi(poly, [(-6, -18), (0, -8), (-10, -8)], "#bff0ff")])
    return pickup(n, [{"name": "Gem", "position": [0, 0.12, 0], "components": [renderer(s, 65)]}])


def coin():
    n = "fx_CoinDrop"
    c = sprite(n, "Coin", [ellipse(0, 0, 14, 14, "#ffcf3a", "#9a6a0a", 2.4), hi(ellipse, 0, 0, 9, 9, "#ffe68a"),
                           hi(rect, -2, -6, 4, 12, "#c8901a", rx=1)])
    return pickup(n, [{"name": "Coin0", "position": [-0.1, 0.08, 0], "components": [renderer(c, 65)]},
                      {"name": "Coin1", "position": [0.1, 0.1, 0], "components": [renderer(c, 66)]},
                      {"name": "Coin2", "position": [0, 0.24, 0], "components": [renderer(c, 67)]}])


def rune():
    n = "fx_RuneDrop"
    s = sprite(n, "Rune", [poly([(-12, 14), (-14, -8), (-4, -18), (10, -16), (14, 4), (6, 16)], "#6a5aa8", "#2a1f54", 2.4),
                           hi(line, [(-4, 8), (0, -10), (6, 6), (-6, -2), (8, -4)], "#b6f2ff", 2.4)])
    glow = sprite(n, "Glow", [hi(circle, 0, 0, 22, "#9d7bff", opacity=0.35)])
    return pickup(n, [{"name": "Glow", "position": [0, 0.12, 0], "components": [renderer(glow, 64)]},
                      {"name": "Rune", "position": [0, 0.12, 0], "components": [renderer(s, 65)]}])


def chest():
    n = "fx_ChestDrop"
    body = sprite(n, "Box", [rect(-24, -20, 48, 28, "#a0622a", rx=3), hi(rect, -24, -8, 48, 5, "#f0c64c"),
                             rect(-4, -14, 8, 10, "#f0c64c", rx=2), hi(line, [(-12, -18), (-12, 6)], "#7a4620", 2)])
    lid = sprite(n, "Lid", [poly([(0, 0), (48, 0), (46, -10), (38, -16), (10, -16), (2, -10)], "#b8743a", INK, 2.6),
                            hi(rect, 0, -3, 48, 3, "#f0c64c")])
    glow = sprite(n, "Glow", [hi(poly, [(-18, 0), (18, 0), (30, -50), (-30, -50)], "#fff0a0", opacity=0.7)])
    return pickup(n, [{"name": "Box", "position": [0, 0.0, 0], "components": [renderer(body, 65)]},
                      {"name": "Glow", "position": [0, 0.12, 0], "components": [renderer(glow, 66, [1, 1, 1, 0])]},
                      {"name": "Lid", "position": [-0.24, 0.2, 0], "components": [renderer(lid, 67)]}], radius=0.38)


def heart():
    n = "fx_HeartDrop"
    s = sprite(n, "Heart", [poly([(0, 14), (-16, -2), (-16, -10), (-10, -16), (-4, -16), (0, -10), (4, -16), (10, -16), (16, -10), (16, -2)],
                                 "#ff4a6a", "#8f1a30", 2.4), hi(ellipse, -8, -8, 4, 3, "#ffc0cc")])
    return pickup(n, [{"name": "Heart", "position": [0, 0.12, 0], "components": [renderer(s, 65)]}])


# ---- floating bar -------------------------------------------------------------------------------

def floating_bar():
    folder = os.path.join(RES, "UI", "FloatingBar")
    shutil.rmtree(folder, ignore_errors=True)
    w, h = 64, 9
    sprite_files(os.path.join(folder, "Back"), [rect(-w / 2 - 2, -h / 2 - 2, w + 4, h + 4, "#1c1826", rx=2, stroke="#0b0a10", width=1.5)])
    # fills have their pivot on the left edge: their x scale is the fill
    sprite_files(os.path.join(folder, "Damage"), [hi(rect, 0, -h / 2, w, h, "#ffe9a8")])
    sprite_files(os.path.join(folder, "Fill"), [hi(rect, 0, -h / 2, w, h, "#4fd64a"), hi(rect, 0, -h / 2, w, 3, "#a8f59a")])
    left = -w / 200
    return {"name": "FloatingBar",
            "components": [{"type": "FloatingBar", "healthBar": "Bar", "healthBarRect": "Bar/Fill",
                            "healthBarDamage": "Bar/Damage", "healthText": None}],
            "children": [{"name": "Bar", "children": [
                {"name": "Back", "components": [renderer("UI/FloatingBar/Back", 100)]},
                {"name": "Damage", "position": [left, 0, 0], "components": [renderer("UI/FloatingBar/Damage", 101)]},
                {"name": "Fill", "position": [left, 0, 0], "components": [renderer("UI/FloatingBar/Fill", 102)]}]}]}


BUILDS = {"fx_Iceblock": lambda: iceblock(), "fx_stunStars": lambda: stun_stars(), "fx_sleepZZZ": lambda: sleep_zzz(),
          "fx_stone": lambda: stone(), "fx_shield": lambda: shield(), "fx_attackUp": lambda: attack_up(),
          "fx_GemDrop": lambda: gem(), "fx_CoinDrop": lambda: coin(), "fx_RuneDrop": lambda: rune(),
          "fx_ChestDrop": lambda: chest(), "fx_HeartDrop": lambda: heart()}


def main():
    # FX/Art holds the art of other effects too: only these effects' own folders are rewritten.
    for name, build in BUILDS.items():
        shutil.rmtree(os.path.join(ART, name), ignore_errors=True)
        t = build()
        assert t["name"] == name
        write_json(os.path.join(FX, t["name"] + ".prefab"), t)
        print("FX/" + t["name"])
    write_json(os.path.join(RES, "UI", "Prefabs", "FloatingBar.prefab"), floating_bar())
    print("UI/Prefabs/FloatingBar")


if __name__ == "__main__":
    main()
