#!/usr/bin/env python3
"""Writes the effect templates the skill table names, with their flat SVG art and animations.

Run from the repository root:  python3 tools/content/generate_skill_fx.py
Output: content/Resources/FX/<name>.prefab and content/Resources/FX/Art/<name>/...

Who hands each template back to the pool decides whether it carries an UnspawnTimer:
  - melee sparks: the melee strike (0.1 s)                       -> no timer
  - projectile/area sparks: nobody                               -> timer
  - projectiles, homing arrows, grenades, swarms: themselves     -> no timer
  - explosions and bursts: their hit-effect initialiser          -> no timer
  - delivery areas: one physics step unless a timer is present   -> timer (their lifetime)
  - summon circles: nobody                                       -> timer after the last SummonUnit
Art is 100 SVG pixels per world unit, centred on the object unless a .sprite file says otherwise.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Resources", "FX")
INK = "#1c1826"
# Effect art draws above units (their parts use orders up to about 45).
ORDER = 60

# Injury-free side effects by number (SkillsEffects).
KNOCKBACK, FREEZE, STUN, IMMUNE, SLEEP, STONE, ATTACKUP = 0, 1, 2, 3, 5, 6, 7


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def svg(name, part, w, h, body, pivot=None):
    """Writes FX/Art/<name>/<part>.svg (w x h pixels, body drawn around the centre)."""
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'  <g transform="translate({w / 2:g} {h / 2:g})">\n{body}\n  </g>\n</svg>\n')
    write(os.path.join(ROOT, "Art", name, part + ".svg"), text)
    if pivot:
        write(os.path.join(ROOT, "Art", name, part + ".sprite"),
              json.dumps({"pivot": pivot, "pixelsPerUnit": 100}, indent=1) + "\n")
    return f"FX/Art/{name}/{part}"


def anim(name, clip, length, curves=(), events=(), loop=False):
    doc = {"name": clip, "length": length}
    if loop:
        doc["loop"] = True
    if curves:
        doc["curves"] = [{"path": p, "property": prop, "keys": keys} for p, prop, keys in curves]
    if events:
        doc["events"] = [{"time": t, "function": fn} for t, fn in events]
    write(os.path.join(ROOT, "Art", name, clip + ".anim"), json.dumps(doc, indent=1) + "\n")
    controller = {"states": [{"name": clip, "clip": f"FX/Art/{name}/{clip}", "loop": loop}]}
    write(os.path.join(ROOT, "Art", name, name + ".controller"), json.dumps(controller, indent=1) + "\n")
    return {"type": "Animator", "controller": f"FX/Art/{name}/{name}"}


def sprite(path, order=ORDER, color=None):
    c = {"type": "SpriteRenderer", "sprite": path, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def timer(seconds):
    return {"type": "UnspawnTimer", "timer": seconds}


def trigger(size, offset=(0, 0), horizontal=True):
    return {"type": "CapsuleCollider2D", "isTrigger": True, "size": list(size), "offset": list(offset),
            "direction": 1 if horizontal else 0}


def node(name, components=(), children=(), position=None, active=True):
    n = {"name": name}
    if position:
        n["position"] = list(position)
    if not active:
        n["active"] = False
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def prefab(name, root):
    root["name"] = name
    write(os.path.join(ROOT, name + ".prefab"), json.dumps(root, indent=1) + "\n")


def pulse(length, grow=1.4):
    """A burst that swells and fades out on its "Art" child."""
    return [("Art", "scale.x", [[0, 0.6], [length, grow]]), ("Art", "scale.y", [[0, 0.6], [length, grow]]),
            ("Art", "alpha", [[0, 1], [length * 0.6, 0.9], [length, 0]])]


# ---- art -----------------------------------------------------------------------------------------

def star_burst(r, fill, points=8):
    import math
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{rr * math.cos(a):.1f},{rr * math.sin(a):.1f}")
    return f'  <polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'


def arrow_art(shaft, head, fletch, length=60):
    half = length / 2
    return (f'  <rect x="{-half + 8}" y="-1.6" width="{length - 18}" height="3.2" fill="{shaft}"/>\n'
            f'  <polygon points="{half},0 {half - 12},-6 {half - 12},6" fill="{head}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>\n'
            f'  <polygon points="{-half},-6 {-half + 12},-1.6 {-half + 12},1.6 {-half},6 {-half + 5},0" fill="{fletch}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>')


def orb_art(r, core, glow):
    return (f'  <circle r="{r}" fill="{glow}" opacity="0.45"/>\n'
            f'  <circle r="{r * 0.62}" fill="{core}" stroke="{INK}" stroke-width="1.6"/>\n'
            f'  <circle cx="{-r * 0.2:.1f}" cy="{-r * 0.2:.1f}" r="{r * 0.2:.1f}" fill="#ffffff" opacity="0.8"/>')


def ring_art(rx, ry, stroke, width=6, fill="none", opacity=0.85):
    return (f'  <ellipse rx="{rx}" ry="{ry}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" opacity="{opacity}"/>\n'
            f'  <ellipse rx="{rx - width * 1.5}" ry="{max(ry - width * 1.5, 2)}" fill="none" stroke="#ffffff" stroke-width="1.5" opacity="0.6"/>')


def shadow_art(name):
    return svg(name, "Shadow", 40, 14, '  <ellipse rx="18" ry="5" fill="#000000" opacity="0.35"/>')


# ---- templates -----------------------------------------------------------------------------------

def melee_spark(name, body, size):
    art = svg(name, "Spark", size, size, body)
    prefab(name, node(name, [anim(name, "Flash", 0.1, pulse(0.1, 1.2))], [node("Art", [sprite(art)])]))


def hit_spark(name, body, size, seconds):
    art = svg(name, "Spark", size, size, body)
    prefab(name, node(name, [anim(name, "Flash", seconds, pulse(seconds)), timer(seconds)],
                      [node("Art", [sprite(art)])]))


# Templates are placed at the caster's feet; missiles fly at the height of the units' "SkillPoint"
# above the ground line their trigger and shadow follow.
MUZZLE = 0.55


def trail_node(streak):
    """A "Trail" child drawing a streak behind its parent, just under the missile's art.

    streak = (colour "#rrggbb", width in world units, lifetime in seconds); the streak narrows to
    nothing and fades out along its length."""
    colour, width, seconds = streak
    return node("Trail", [{"type": "TrailRenderer", "time": seconds, "startWidth": width, "endWidth": 0,
                           "startColor": colour + "cc", "endColor": colour + "00", "minVertexDistance": 0.04,
                           "sortingOrder": ORDER - 1}])


def projectile(name, art_body, art_w, art_h, fields, homing=None, streak=None):
    art = svg(name, "Bullet", art_w, art_h, art_body)
    shadow = shadow_art(name)
    # The trigger rides one flight step behind the missile: it must reach further than a step
    # (speed 14 at 60 frames a second is 0.23) to strike a unit it is aimed at.
    fields = dict(fields, trail="Bullet/Trail") if streak else fields
    comps = [trigger((0.7, 0.4)),
             dict({"type": "Projectile", "bullet": "Bullet", "shadow": "Shadow", "offsetY": MUZZLE}, **fields)]
    if homing is not None:
        comps.append(dict({"type": "Missle"}, **homing))
    prefab(name, node(name, children=[
        node("Projectile", comps),
        node("Bullet", [sprite(art)], children=[trail_node(streak)] if streak else ()),
        node("Shadow", [sprite(shadow, ORDER - 50)]),
    ]))


def grenade(name, body, size, fields, streak=None):
    art = svg(name, "Bomb", size, size, body)
    shadow = shadow_art(name)
    fields = dict(fields, trail="Grenade/Trail") if streak else fields
    prefab(name, node(name, children=[
        node("Grenade", [dict({"type": "Grenade", "shadow": "Shadow", "offsetY": MUZZLE}, **fields), sprite(art)],
             children=[trail_node(streak)] if streak else ()),
        node("Shadow", [sprite(shadow, ORDER - 50)]),
    ]))


def area(name, art_body, art_w, art_h, fields, collider, seconds=None, clip_len=0.4, grow=1.3, art_pos=None,
         spin=False):
    art = svg(name, "Area", art_w, art_h, art_body)
    curves = pulse(clip_len, grow)
    if spin:
        # Turning about the upright axis: the streaks on the front swing round and back.
        curves = [("Art", "scale.x", [[0, 1], [clip_len * 0.25, 0.2], [clip_len * 0.5, -1],
                                     [clip_len * 0.75, 0.2], [clip_len, 1]])]
    comps = [trigger(*collider), dict({"type": "Damage"}, **fields), anim(name, "Play", clip_len, curves, loop=spin)]
    if seconds:
        comps.append(timer(seconds))
    prefab(name, node(name, comps, [node("Art", [sprite(art)], position=art_pos)]))


def swarm(name, element):
    prefab(name, node(name, [{
        "type": "Swarn", "onTarget": True, "elements": [f"Elements/{element}"] * 3,
        "points": ["Points/P0", "Points/P1", "Points/P2"], "coneAngles": [-15, 0, 15]}], [
        # Only the element's name is read: it names the child template.
        node("Elements", children=[node(element)], active=False),
        node("Points", children=[node("P0", position=(0.05, 0.12, 0)), node("P1", position=(0.1, 0, 0)),
                                 node("P2", position=(0.05, -0.12, 0))]),
    ]))


def summon(name, fields, events, seconds, color):
    art = svg(name, "Circle", 140, 50, ring_art(64, 20, color, 5) + "\n" + star_burst(14, color, 5))
    length = max(t for t, _ in events) + 0.2
    ctrl = anim(name, "Summon", length, pulse(length, 1.1), [(t, "SummonUnit") for t, _ in events])
    prefab(name, node(name, [dict({"type": "Summon"}, **fields), ctrl, timer(seconds)],
                      [node("Art", [sprite(art, ORDER - 40)])]))


def main():
    # Melee sparks, returned by the melee strike after 0.1 s.
    melee_spark("fx_hit_slash", '  <path d="M-26,14 Q0,-4 26,-18 Q4,2 -26,14 Z" fill="#fff6d0" stroke="#f2b84b" stroke-width="2"/>', 60)
    melee_spark("fx_hit_blunt", star_burst(24, "#ffd27a", 7), 56)
    # Sparks of projectiles and areas: nobody returns them.
    hit_spark("fx_hit_arrow", star_burst(16, "#f4f0e0", 6), 40, 0.3)
    hit_spark("fx_hit_magic", orb_art(18, "#d9a3ff", "#9b5de5"), 44, 0.4)

    # Projectiles (a Projectile on a child of the root) return themselves.
    # Arrows and bolts leave a short streak (colour, width, lifetime).
    projectile("fx_arrow", arrow_art("#c9a36b", "#d0d4dc", "#e8e2d0"), 62, 14,
               {"speed": 14, "rotateForward": True}, streak=("#f4f0e0", 0.08, 0.15))
    projectile("fx_enemy_arrow", arrow_art("#6b4a2f", "#8a8f99", "#b33b3b"), 62, 14,
               {"speed": 10, "rotateForward": True}, streak=("#d9c2a6", 0.08, 0.15))
    projectile("fx_frost_arrow", arrow_art("#9fd8f0", "#e8fbff", "#5bb6e0"), 62, 14,
               {"speed": 10, "rotateForward": True, "arc": True}, streak=("#bfefff", 0.1, 0.2))
    projectile("fx_magic_bolt", orb_art(12, "#f3d2ff", "#b061ff"), 30, 30, {"speed": 9},
               streak=("#c98bff", 0.2, 0.25))
    projectile("fx_enemy_bolt", orb_art(12, "#c7ff9e", "#4caf50"), 30, 30, {"speed": 8},
               streak=("#8fdc6a", 0.2, 0.25))
    # Homing arrow: only ever a damage area's hit effect, which sets its target.
    projectile("fx_homing_arrow", arrow_art("#f0c64c", "#fff3cf", "#f08a4c"), 62, 14,
               {"speed": 12, "rotateForward": True, "arc": True, "randomHit": False, "hitPrefab": "fx_hit_arrow"},
               homing={"offsetY": 0.5}, streak=("#ffe08a", 0.08, 0.15))

    # Grenades return themselves; their explosion is started with a lifetime of 3 s.
    bomb = ('  <circle r="12" fill="#3a3046" stroke="' + INK + '" stroke-width="2"/>\n'
            '  <path d="M6,-10 Q10,-18 16,-16" fill="none" stroke="#c9a36b" stroke-width="2.5"/>\n'
            '  <circle cx="16" cy="-16" r="3.5" fill="#ffb347"/>')
    grenade("fx_fire_bomb", bomb, 40, {"hitPrefab": "fx_fire_explosion", "speed": 8, "arc": True},
            streak=("#ffb347", 0.12, 0.3))
    grenade("fx_boss_bomb", bomb.replace("#3a3046", "#5a1f24"), 40,
            {"hitPrefab": "fx_boss_blast", "speed": 7, "arc": True}, streak=("#ff7a3d", 0.14, 0.3))

    # Explosions and bursts: the second initialiser returns them.
    area("fx_fire_explosion", star_burst(70, "#ff8a3d", 9) + "\n" + orb_art(34, "#ffe08a", "#ff6b2d"), 150, 150,
         {"damageRate": 0, "effects": [SLEEP], "effectsValues": [1.5]}, ((2.2, 1.2),), clip_len=0.5, grow=1.2)
    # The summoner's blast only dazes: its bombs come every two seconds, and a sleep as long as the
    # fire bomb's would hold a hero asleep for good.
    area("fx_boss_blast", star_burst(70, "#ff6b3d", 9) + "\n" + orb_art(34, "#ffc48a", "#d8452d"), 150, 150,
         {"damageRate": 0, "effects": [SLEEP], "effectsValues": [0.3]}, ((2.2, 1.2),), clip_len=0.5, grow=1.2)
    area("fx_frost_burst", star_burst(50, "#bfefff", 6) + "\n" + orb_art(22, "#e8fbff", "#7fd4f5"), 110, 110,
         {"damageRate": 0, "effects": [FREEZE], "effectsValues": [1.0]}, ((1.6, 1.0),), clip_len=0.5)

    # Delivery areas: their timer is their lifetime.
    whirl = (ring_art(130, 40, "#dfe7f2", 8, "#dfe7f2", 0.6) + "\n" + ring_art(100, 28, "#9fb3c8", 4) + "\n" +
             '  <path d="M-110,18 Q-40,46 70,30" fill="none" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>\n'
             '  <path d="M-60,-30 Q20,-44 100,-20" fill="none" stroke="#c7d6e6" stroke-width="5" stroke-linecap="round"/>')
    area("fx_whirl_aura", whirl, 280, 100,
         {"damageRate": 4, "connectedToOwner": True, "offsetY": 0.5, "effects": [STUN], "effectsValues": [0.3]},
         ((2.6, 1.0),), seconds=3, clip_len=0.5, spin=True)
    area("fx_shockwave",
         '  <path d="M-300,0 Q-150,-40 300,-20 L300,20 Q-150,40 -300,0 Z" fill="#f7e7b4" stroke="#c9a36b" stroke-width="3" opacity="0.85"/>',
         620, 100, {"damageRate": 0, "rotateToTarget": True, "camShakeAmt": 0.2, "camShakeLength": 0.3,
                    "effects": [STUN], "effectsValues": [1.0]},
         ((6, 1.4), (3, 0.3)), seconds=0.4, clip_len=0.4, grow=1.1, art_pos=(3, 0.3, 0))
    area("fx_ground_slam", ring_art(140, 40, "#b08a5a", 10, "#d9c7a0", 0.7), 300, 100,
         {"damageRate": 0, "effects": [KNOCKBACK], "effectsValues": [0.5]}, ((3, 1.2), (1, 0)),
         seconds=0.4, art_pos=(1, 0, 0))
    area("fx_mark_area", ring_art(380, 60, "#f0c64c", 5, "#f0c64c", 0.35), 780, 140,
         {"damageRate": 0, "hitPrefab": "fx_homing_arrow", "randomDir": False}, ((8, 1.5), (4, 0)),
         seconds=0.5, clip_len=0.5, grow=1.05, art_pos=(4, 0, 0))
    area("fx_warcry", ring_art(240, 70, "#ffcf5a", 8, "#fff0b0", 0.5), 500, 160,
         {"damageRate": 0, "randomDir": False, "effects": [ATTACKUP, IMMUNE], "effectsValues": [8, 2]},
         ((5, 1.5),), seconds=0.5, clip_len=0.5)
    area("fx_stone_curse", ring_art(120, 40, "#9a9a9a", 8, "#c9c4bb", 0.6) + "\n" + star_burst(26, "#8c8c8c", 4),
         260, 100, {"damageRate": 0, "effects": [STONE], "effectsValues": [1.5]}, ((2.5, 1.2),),
         seconds=0.5, clip_len=0.5)

    # Swarms return themselves once their children are out.
    swarm("fx_arrow_fan", "fx_arrow")
    swarm("fx_boss_fan", "fx_enemy_arrow")

    # Summon circles: the animation calls SummonUnit, the timer returns them after the last call.
    summon("fx_summon_circle", {"ids": [111], "diminishment": 0.5, "unspawnTime": 15, "scaleUnit": 0.7},
           [(0.3, 1), (0.6, 2)], 1.0, "#b061ff")
    # Enemy summons make exactly one unit and keep it (it counts as an enemy until killed); at half
    # strength, since a summoner keeps calling them in for as long as it lives.
    summon("fx_enemy_summon", {"ids": [111], "diminishment": 0.5, "unspawnTime": 0, "scaleUnit": 0.7},
           [(0.4, 1)], 0.8, "#4caf50")


if __name__ == "__main__":
    main()
