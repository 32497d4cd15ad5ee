#!/usr/bin/env python3
"""Writes the JSON sources of the configuration tables under content/tables/.

The sources are committed; the build compiles them with `waveguard-tables build` and never runs
this script. Run it again after changing the numbers below:  python3 tools/content/generate_tables.py
Only the properties that the game reads (and a few for readability) are written; every other
property keeps its record default.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "tables")

QUALITY_LIMIT = 21
MAX_HERO_LEVEL = 70
TEAM_LEVEL = 115


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"data": data}, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ---- roles ---------------------------------------------------------------------------------------

HEROES = [
    # id, key, hero type, main attribute, model, str, agi, int, hp, ad, ap, armor, mr, growth (s, a, i)
    (46, "KEY.900046", "KEY.968", 1, "C046", 20, 6, 5, 260, 22, 0, 6, 3, (0.20, 0.06, 0.05)),
    (33, "KEY.900033", "KEY.969", 3, "C033", 11, 20, 6, 440, 24, 0, 3, 3, (0.06, 0.20, 0.06)),
    (35, "KEY.900035", "KEY.970", 2, "C035", 5, 6, 20, 380, 8, 20, 2, 6, (0.05, 0.06, 0.20)),
    (100050, "KEY.900050", "KEY.968", 1, "C100050", 20, 10, 4, 400, 21, 0, 7, 3, (0.18, 0.10, 0.04)),
]
ENEMIES = [
    # id, key, hero type, main attribute, model, str, agi, int, hp, ad, ap, armor, mr, mp, growth
    (105, "KEY.900105", "KEY.970", 2, "M105", 3, 3, 6, 90, 6, 8, 1, 3, 400, 0.30),
    (111, "KEY.900111", "KEY.968", 1, "M111", 6, 3, 2, 110, 9, 0, 2, 1, 400, 0.30),
    (112, "KEY.900112", "KEY.969", 3, "M112", 3, 6, 2, 90, 8, 0, 1, 1, 400, 0.30),
    (113, "KEY.900113", "KEY.968", 1, "M113", 12, 4, 3, 330, 15, 0, 5, 3, 800, 0.45),
    (26, "KEY.900026", "KEY.970", 2, "M026", 4, 4, 8, 300, 8, 15, 3, 5, 800, 0.45),
    (100024, "KEY.900024", "KEY.969", 3, "M100024", 4, 12, 4, 300, 14, 0, 3, 3, 800, 0.45),
]
NAMES = {46: "Warden", 33: "Ranger", 35: "Sage", 100050: "Vanguard", 105: "Hexling", 111: "Brute",
         112: "Skulker", 113: "Ironhide", 26: "Broodcaller", 100024: "Stalker"}


# Intelligence turns into ability power 2.4 to 1, strength and agility into attack about 1 to 1:
# a caster enemy grows its intelligence that much slower, so that its spells keep pace with the
# blows of the others instead of outgrowing them.
INT_TO_AP = 2.4


def role_record(rid, key, htype, main, model, s, a, i, hp, ad, ap, armor, mr, mp, growth, is_hero):
    gs, ga, gi = growth if is_hero else (growth if main == 1 else growth / 3,
                                         growth if main == 3 else growth / 3,
                                         growth / INT_TO_AP if main == 2 else growth / 3)
    return {
        "ID": rid, "Name": NAMES[rid], "DisplayName": key, "RoleType": "Hero" if is_hero else "Monster",
        "MainAttrib": main, "HeroType": htype, "Model": model, "Enable": True,
        "STMP": 0, "AttackSpeed": 1, "Strength": s, "Agility": a, "Intelligence": i, "HP": hp, "MP": mp,
        "AttackDamage": ad, "AbilityPower": ap, "Armor": armor, "MagicResistance": mr,
        "Critical": 5 if is_hero else 2, "MagicCritical": 5 if is_hero else 2, "HitRate": 0, "Dodge": 0,
        "PlusAgility1": round(ga, 3), "PlusIntelligence1": round(gi, 3), "PlusStrength1": round(gs, 3),
    }


def roles():
    data = {}
    for h in HEROES:
        rid, key, ht, main, model, s, a, i, hp, ad, ap, ar, mr, g = h
        data[str(rid)] = role_record(rid, key, ht, main, model, s, a, i, hp, ad, ap, ar, mr, 1000, g, True)
    for e in ENEMIES:
        rid, key, ht, main, model, s, a, i, hp, ad, ap, ar, mr, mp, g = e
        data[str(rid)] = role_record(rid, key, ht, main, model, s, a, i, hp, ad, ap, ar, mr, mp, g, False)
    return data


# ---- quality tiers -------------------------------------------------------------------------------

TIER_NAMES = ["KEY.2696", "KEY.2697", "KEY.2697", "KEY.2698", "KEY.2698", "KEY.2698", "KEY.2699", "KEY.2699",
              "KEY.2699", "KEY.2699", "KEY.2699", "KEY.4118", "KEY.4118", "KEY.4118", "KEY.6735", "KEY.6735",
              "KEY.6735", "KEY.6735", "KEY.6735", "KEY.11937", "KEY.11937"]


def role_quality():
    data = {}
    for h in HEROES:
        rid = h[0]
        tiers = {}
        for t in range(1, QUALITY_LIMIT + 1):
            k = t - 1
            tiers[str(t)] = {"ID": rid, "Quality": t, "NameQuality": TIER_NAMES[t - 1],
                             "HP": 60 * k, "AttackDamage": 6 * k, "AbilityPower": 6 * k,
                             "Armor": 2 * k, "MagicResistance": 2 * k}
        data[str(rid)] = tiers
    for e in ENEMIES:
        rid = e[0]
        boss = e[13] >= 800
        tiers = {}
        for t in range(1, QUALITY_LIMIT + 1):
            k = t - 1
            f = 2.0 if boss else 1.0
            tiers[str(t)] = {"ID": rid, "Quality": t, "E_HP": 45 * k * f, "E_AttackDamage": 4 * k * f,
                             "E_AbilityPower": 4 * k * f, "E_Armor": 1.5 * k, "E_MagicResistance": 1.5 * k}
        data[str(rid)] = tiers
    return data


# ---- gear ----------------------------------------------------------------------------------------

SLOT_CELLS = {1: ("AttackDamage", 4.0), 2: ("HP", 45.0), 3: ("Armor", 1.5), 4: ("MagicResistance", 1.5),
              5: ("Critical", 0.8), 6: ("AbilityPower", 4.0)}


def colour_tier(rank):
    # rank 1 / 2-3 / 4-6 / 7-11 / 12-14 / 15-19 / 20-21 -> 0 .. 6
    for limit, tier in ((1, 0), (3, 1), (6, 2), (11, 3), (14, 4), (19, 5), (21, 6)):
        if rank <= limit:
            return tier
    return 0


def gears():
    data = {}
    for t in range(1, QUALITY_LIMIT + 1):
        for s in range(1, 7):
            gid = 100 * t + s
            cell, per = SLOT_CELLS[s]
            rec = {"Item_ID": gid, "Name": "KEY.910%03d" % s, "Category": "KEY.318",
                   "Icon": "UI/Gear/Gear%d" % gid, "Quality": colour_tier(t) + 1,
                   "BuyPrice": int(40 * t * t * (1 + s / 6)), "LevelRequirement": 3 * t - 2,
                   cell: round(per * t, 2)}
            if s == 6:
                rec["Heal"] = round(0.5 * t, 2)
            data[str(gid)] = rec
    return data


def role_gear():
    data = {}
    for h in HEROES:
        rid = h[0]
        keep_slot1 = rid in (46, 33)
        tiers = {}
        for t in range(1, QUALITY_LIMIT + 1):
            rec = {"Hero_ID": rid, "Hero_Name": NAMES[rid], "Quality": t, "LvReq": 3 * t - 2}
            for s in range(1, 7):
                gid = 100 * t + s
                if s == 1 and t >= 12 and not keep_slot1:
                    gid = 0
                rec["Equip%dID" % s] = gid
            tiers[str(t)] = rec
        data[str(rid)] = tiers
    return data


# ---- levels, team, numerics, global --------------------------------------------------------------

def role_config():
    return {str(lv): {"Exp": 50 + 25 * lv, "Level": lv} for lv in range(1, MAX_HERO_LEVEL + 1)}


def team_level():
    return {str(TEAM_LEVEL): {"Level": TEAM_LEVEL, "MaxHeroLevel": MAX_HERO_LEVEL, "Chapter": 7}}


def numerics():
    return {"10": {"Param": 1, "Param2": 0, "Arg": 1.0, "Arg2": 0}, "64": {"Param": 1, "Param2": 0, "Arg": 0, "Arg2": 0}}


def global_config():
    return {"hero_color_limit": QUALITY_LIMIT, "hero_star_limit": 7, "chapter_limit": 7}


# ---- skills --------------------------------------------------------------------------------------

def skill(idx, name, auto, interrupt, cast, cd, dmg, dist, move, stop, radius, delay, combo, gain, typ, side,
          bullet="", hit="", speed=0.0, effects=(), values=(), shake=(0.0, 0.0), icon=""):
    return {"ID": 0, "Index": idx, "AutoUse": auto, "Interruptable": interrupt, "CastTime": cast,
            "Cooldown": cd, "Damage": dmg, "Distance": dist, "MoveDistance": move, "StopWhenUse": stop,
            "Radius": radius, "Delay": delay, "Combo": combo, "SkillName": name, "GainMP": gain, "Type": typ,
            "Effects": list(effects), "EffectsValues": list(values), "BulletFX": bullet, "HitFX": hit,
            "BulletSpeed": speed, "CamShakeAmt": shake[0], "CamShakeLength": shake[1], "Icon": icon,
            "TargetSide": side}


def role_skills():
    ic = lambda r, i: "UI/Skills/%d_%d" % (r, i)
    S = {}
    S[46] = [
        skill(0, "Attack", True, True, 0.45, 0.5, 1.0, 1.3, 0, True, 0.35, 0.2, 5, 60, 1, -1, hit="fx_hit_slash", icon=ic(46, 0)),
        skill(1, "Skill1", False, True, 0.6, 6, 2.2, 1.6, 0, True, 0.5, 0.3, 0, -200, 1, -1, hit="fx_hit_blunt",
              effects=[0], values=[0.4], shake=(0.2, 0.2), icon=ic(46, 1)),
        skill(2, "Skill2", False, False, 0.5, 15, 0, 0, 0, True, 1, 0.2, 0, -300, 1, 1, hit="fx_warcry", icon=ic(46, 2)),
        skill(3, "Ult", False, False, 1.0, 20, 0.8, 0, 0, False, 1, 0.3, 0, -1000, 1, -1, bullet="fx_whirl_aura",
              shake=(0.3, 0.5), icon=ic(46, 3)),
    ]
    S[33] = [
        skill(0, "Attack", True, True, 0.4, 0.45, 1.5, 7, 0, True, 0.35, 0.2, 0, 50, 1, -1, bullet="fx_arrow",
              hit="fx_hit_arrow", speed=14, icon=ic(33, 0)),
        skill(1, "Skill1", False, True, 0.5, 5, 1.2, 7, 0, True, 0.5, 0.25, 0, -250, 1, -1, bullet="fx_arrow_fan",
              speed=14, icon=ic(33, 1)),
        skill(2, "Skill2", False, True, 0.6, 7, 1.6, 8, 0, True, 0.6, 0.3, 0, -300, 1, -1, bullet="fx_frost_arrow",
              hit="fx_frost_burst", speed=10, icon=ic(33, 2)),
        skill(3, "Ult", False, False, 1.2, 22, 1.2, 8, 0, True, 1.0, 0.4, 0, -1000, 1, -1, bullet="fx_mark_area",
              icon=ic(33, 3)),
    ]
    S[35] = [
        skill(0, "Attack", True, True, 0.5, 0.6, 1.3, 6, 0, True, 0.4, 0.25, 0, 50, 2, -1, bullet="fx_magic_bolt",
              hit="fx_hit_magic", speed=9, icon=ic(35, 0)),
        skill(1, "Skill1", False, True, 0.6, 8, 1.5, 6, 0, True, 0.6, 0.3, 0, -250, 2, -1, bullet="fx_fire_bomb",
              speed=8, icon=ic(35, 1)),
        skill(2, "Skill2", False, True, 0.7, 12, 0, 4, 0, True, 1, 0.35, 0, -300, 2, -1, hit="fx_stone_curse",
              icon=ic(35, 2)),
        skill(3, "Ult", False, False, 1.0, 25, 1.0, 3, 0, True, 1, 0.5, 0, -1000, 2, -1, bullet="fx_summon_circle",
              icon=ic(35, 3)),
    ]
    S[100050] = [
        skill(0, "Attack", True, True, 0.4, 0.45, 2.0, 1.2, 0, True, 0.35, 0.2, 0, 60, 1, -1, hit="fx_hit_slash",
              icon=ic(100050, 0)),
        skill(1, "Skill1", False, True, 0.7, 6, 2.4, 1.4, 0.2, True, 0.5, 0.35, 0, -200, 1, -1, hit="fx_hit_blunt",
              effects=[2], values=[0.5], icon=ic(100050, 1)),
        skill(2, "Skill2", False, True, 0.5, 9, 2.0, 1.4, 1.5, True, 0.5, 0.25, 0, -250, 1, -1, hit="fx_hit_slash",
              effects=[0], values=[0.3], icon=ic(100050, 2)),
        skill(3, "Ult", False, False, 1.1, 22, 2.5, 6, 0, True, 0.8, 0.5, 0, -1000, 1, -1, bullet="fx_shockwave",
              shake=(0.3, 0.4), icon=ic(100050, 3)),
    ]
    S[111] = [skill(0, "Attack", True, True, 0.6, 1.2, 1.0, 1.1, 0, True, 0.35, 0.3, 0, 100, 1, -1, hit="fx_hit_blunt")]
    S[112] = [skill(0, "Attack", True, True, 0.5, 1.5, 1.0, 6, 0, True, 0.4, 0.25, 0, 100, 1, -1,
                    bullet="fx_enemy_arrow", hit="fx_hit_arrow", speed=10)]
    # The casters' spells land in full on a hero, whose magic resistance stays low: they hit softer.
    S[105] = [skill(0, "Attack", True, True, 0.6, 1.8, 0.7, 5, 0, True, 0.4, 0.3, 0, 100, 2, -1,
                    bullet="fx_enemy_bolt", hit="fx_hit_magic", speed=8)]
    S[113] = [
        skill(0, "Attack", True, True, 0.7, 1.4, 1.0, 1.3, 0, True, 0.45, 0.35, 0, 100, 1, -1, hit="fx_hit_blunt"),
        skill(1, "Skill1", True, True, 0.9, 8, 1.6, 1.8, 0, True, 1.2, 0.5, 0, -300, 1, -1, bullet="fx_ground_slam",
              effects=[0], values=[0.5], shake=(0.2, 0.3)),
    ]
    S[26] = [
        skill(0, "Attack", True, True, 0.7, 2.0, 0.7, 5, 0, True, 0.6, 0.4, 0, 100, 2, -1, bullet="fx_boss_bomb", speed=7),
        skill(1, "Skill1", True, True, 1.0, 18, 0, 3, 0, True, 1, 0.5, 0, -400, 2, -1, bullet="fx_enemy_summon"),
    ]
    S[100024] = [
        skill(0, "Attack", True, True, 0.5, 1.4, 1.0, 6, 0, True, 0.4, 0.25, 0, 100, 1, -1, bullet="fx_enemy_arrow",
              hit="fx_hit_arrow", speed=11),
        skill(1, "Skill1", True, True, 0.7, 9, 0.8, 6, 0, True, 0.5, 0.3, 0, -300, 1, -1, bullet="fx_boss_fan", speed=11),
    ]
    out = {}
    for rid, skills in S.items():
        for n, s in enumerate(skills):
            s["ID"] = rid * 10 + s["Index"]
            s["Description"] = ""
        out[str(rid)] = {str(s["Index"]): s for s in skills}
    return out


# ---- campaign ------------------------------------------------------------------------------------

CHAPTER_GROUPS = [range(1, 8), range(8, 15), range(15, 22), range(22, 29), range(29, 36), range(36, 42), range(42, 44)]
GRUNTS = [111, 112, 105]
BOSSES = [113, 26, 100024]


def chapter_of(g):
    for c, groups in enumerate(CHAPTER_GROUPS, start=1):
        if g in groups:
            return c
    raise ValueError(g)


def monster_level(g, difficulty):
    # Chapter 1 Normal starts at level 1; the last Epic stage reaches about level 75. Normal climbs
    # more gently: a new account on Normal earns no gems, so its hero grows by levels and stars
    # alone and walled in chapters 4 and 5 when Normal rose as steeply as Elite.
    # Elite and Epic keep Normal's climb a few levels higher: their rounds are tougher anyway (more
    # health and damage, three stars, a boss in every round), and Elite is where the gems are, so an
    # Elite chapter has to be winnable by a hero stuck a chapter or two further on in Normal.
    normal = 1 + round((g - 1) * 1.3)
    if difficulty == 1:
        return min(75, normal)
    return min(75, normal + {2: 2, 3: 6}[difficulty])


def level_record(lid, g, difficulty, key, name_key, desc_key, cost):
    c = chapter_of(g) if g > 0 else 1
    return {"Heroexp": "", "description": desc_key, "Difficulty": difficulty, "ExpReward": cost,
            "HeroexpReward": 10 * c * difficulty, "KeyLevel": key, "MoneyReward": 20 * c, "MonsterLevel": 0,
            "LevelID": lid, "LevelName": name_key, "UnlockLevel": 0}


def rounds_for(lid, g, difficulty, rounds):
    c = chapter_of(g)
    lvl = monster_level(g, difficulty)
    if difficulty == 1 and c <= 2:
        stars = 1
    elif difficulty == 1:
        stars = 2
    else:
        stars = 3
    pct = {1: 0, 2: 150, 3: 200}[difficulty]
    out = {}
    for r in range(1, rounds + 1):
        last = r == rounds
        # Elite bosses drop the gems that promotions cost: Elite's last two rounds end with one.
        boss_round = last or (difficulty == 2 and r == rounds - 1)
        # Four grunts a round from chapter 2 on, and five in a round without a boss: a stage
        # replayed far behind the player's progress has the shortest pauses and still lasts half a
        # minute. Chapter 1 in Normal, where every hero starts at level 1, keeps three (two in its
        # first two stages).
        if difficulty == 1 and c == 1:
            count = 2 if g <= 2 else 3
        else:
            count = 4 if boss_round else 5
        slots = [GRUNTS[(g + r + k) % 3] for k in range(count)]
        # The first chapter in Normal is where a new player learns the game: its bosses are tough
        # but not tougher than the hero a new account starts with.
        boss_hp = 100 if (c == 1 and difficulty == 1) else 200
        rec = {"BackgroundPic": "Backgrounds/bg_%d" % c, "BossDPSPct": 100, "BossHPPct": boss_hp, "BossPosition": [],
               "BOSSSIZEPct": 0, "MonsterDPSPct": pct, "MonsterHPPct": pct, "LevelID": lid, "RoundID": r,
               "LevelDifficulty": difficulty}
        if boss_round:
            # The very first stage ends with the brute, which fights up close like the hero.
            slots.append(BOSSES[0] if g == 1 else BOSSES[(g + rounds - r) % 3])
            rec["BossPosition"] = [len(slots)]
        for n in range(1, 6):
            if n <= len(slots):
                boss = boss_round and n == len(slots)
                rec["Monster%dID" % n] = slots[n - 1]
                rec["Level%d" % n] = lvl
                rec["Stars%d" % n] = stars
                rec["MP%d" % n] = 200 if boss else 0
                # About one trophy of the chapter's first quality per stage cleared.
                rec["MoneyReward%d" % n] = (40 if boss else 12) * c
            else:
                rec["Monster%dID" % n] = 0
        out[str(r)] = rec
    return out


def campaign():
    level_map, levels, combat = {}, {}, {}
    for c, groups in enumerate(CHAPTER_GROUPS, start=1):
        entries = {}
        n = 0
        for g in groups:
            name_key, desc_key = "KEY.920%03d" % g, "KEY.930%03d" % g
            cost = 6 + 2 * (c - 1)
            if g == 2:
                # A non-key entry before group 2: its waves join the group of the next key entry.
                n += 1
                entries[str(n)] = {"id": 5002, "eid": 0, "guildInstanceId": 0}
                levels["5002"] = level_record(5002, 2, 1, False, name_key, desc_key, cost)
                combat["5002"] = rounds_for(5002, 2, 1, 2)
            n += 1
            epic = 20000 + g if g >= 42 else 0
            entries[str(n)] = {"id": g, "eid": 10000 + g, "guildInstanceId": epic}
            levels[str(g)] = level_record(g, g, 1, True, name_key, desc_key, cost)
            # Normal has two rounds in chapter 1, where every hero starts at level 1, and three
            # after it, so that a chapter replayed after a defeat still takes half a minute a stage.
            combat[str(g)] = rounds_for(g, g, 1, 2 if c == 1 else 3)
            levels[str(10000 + g)] = level_record(10000 + g, g, 2, True, name_key, desc_key, cost)
            # Four rounds: Elite is replayed for its gems with the shortest pauses, by a hero
            # grown well past it, and fewer rounds would be over in under half a minute.
            combat[str(10000 + g)] = rounds_for(10000 + g, g, 2, 4)
            if epic:
                levels[str(epic)] = level_record(epic, g, 3, True, name_key, desc_key, cost)
                combat[str(epic)] = rounds_for(epic, g, 3, 3)
        level_map[str(c)] = entries
    return level_map, levels, combat


def patch_notes():
    notes = [
        ("0.4.0", "2024-05-02", "<color=#FBCF18>Chapter 7</color> opens with two Epic stages.\\nNew hero: the Vanguard."),
        ("0.3.0", "2024-03-18", "Trophies for every quality tier up to Gold.\\nThe power wheel now shows its odds."),
        ("0.2.0", "2024-02-01", "Elite difficulty for every stage.\\nBread refills while the game is closed."),
        ("0.1.0", "2023-12-12", "First playable chapters."),
    ]
    return {str(i): {"Version": v, "DateStamp": d, "Text": t.replace("\\n", "\n")} for i, (v, d, t) in enumerate(notes, start=1)}


def main():
    write("Role", roles())
    write("GlobalConfig", global_config())
    lm, lv, cc = campaign()
    write("LevelMap", lm)
    write("Levels", lv)
    write("CombatConfig", cc)
    write("RoleGear", role_gear())
    write("RoleQuality", role_quality())
    write("RoleConfig", role_config())
    write("TeamLevel", team_level())
    write("Gear", gears())
    write("Numbric", numerics())
    write("RoleSkilljson", role_skills())
    write("PatchNote", patch_notes())


if __name__ == "__main__":
    main()
