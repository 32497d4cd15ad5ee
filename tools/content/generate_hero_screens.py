"""Writes the templates of the hero screens (content/Resources/UI/Prefabs): the trophy panel that
the preparation screen places under its hero panel (UITrophies), the information popup of a
trophy slot (UIEquipInformation) and the star screen (UIStarUpgrade).

Labels follow the label convention: fixed words carry a LocalizedLabel with their key and the
en-US text; labels the code fills carry one marked byCode.
Run from the repository root: python3 tools/content/generate_hero_screens.py
"""
import os

from svgkit import write_json

OUT = os.path.join("content", "Resources", "UI", "Prefabs")
INK = "#2a1a04"
PALE = "#e6f4ff"


def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    r["pivot"] = list(pivot if pivot else anchor)
    return r


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def image(sprite=None, color=None, sliced=False, raycast=False):
    i = {"type": "Image"}
    if sprite:
        i["sprite"] = sprite
    if sliced:
        i["imageType"] = "Sliced"
    if color:
        i["color"] = color
    if not raycast:
        i["raycastTarget"] = False
    return i


def label(text, size, color=PALE, align="MiddleCenter", bold=False, wrap=False):
    return {"type": "Label", "text": text, "fontSize": size, "bold": bold, "wrap": wrap, "alignment": align, "color": color}


def fixed(key):
    return {"type": "LocalizedLabel", "key": key}


def by_code():
    return {"type": "LocalizedLabel", "byCode": True}


def button_node(name, pos, size, anchor, caption=None, key=None, caption_size=40, pivot=None, code=False):
    children = []
    if caption is not None or code:
        comps = [rt(stretch=True), label(caption or "", caption_size, INK, bold=True)]
        if key:
            comps.append(fixed(key))
        elif code:
            comps.append(by_code())
        children.append(node("Label", comps))
    return node(name, [rt(pos, size, anchor, pivot), image("UI/PatchNotes/Button", sliced=True, raycast=True), {"type": "Button"}],
                children)


def trophies():
    slots = []
    for i in range(6):
        x = 20 + i * 100
        slots.append(node(f"Slot{i}", [
            rt((x, -20), (92, 92), (0, 1), (0, 1)),
            image("UI/Gear/Frame1", sliced=True, raycast=True),
            {"type": "Button"},
            {"type": "UIEquip", "icon": f"Slot{i}/Icon", "frame": f"Slot{i}", "plus": f"Slot{i}/Plus",
             "buyButton": f"Slot{i}", "fire": f"Slot{i}/Fire"},
        ], [
            node("Icon", [rt((0, 0), (74, 74)), image("UI/Gear/Gear101")]),
            node("Plus", [rt((4, 4), (34, 34), (1, 1), (1, 1)), image("UI/Gear/Plus")]),
            node("Fire", [rt((0, 0), (110, 110)), image("UI/Gear/Frame7", color="#ffffffaa", sliced=True)], active=False),
        ]))
    return node("UITrophies", [
        rt((40, -300), (640, 230), (0, 1), (0, 1)),
        image("UI/PatchNotes/Panel", sliced=True),
        {"type": "HeroTrophies", "trophies": [f"Slot{i}" for i in range(6)], "promoteButton": "Promote",
         "promoteButtonText": "Promote/Label", "promoteTooltip": "Tooltip"},
    ], slots + [
        button_node("Promote", (20, 18), (390, 80), (0, 0), pivot=(0, 0), caption_size=30, code=True),
        node("Tooltip", [rt((-16, 18), (200, 80), (1, 0), (1, 0)),
                         label("Buy all trophies to promote", 20, "#ffd23f", "MiddleLeft", wrap=True),
                         fixed("KEY.TrophiesPromoteTip")]),
        node("RedDot", [rt((8, 8), (34, 34), (1, 1), (1, 1)), image("UI/Prepare/RedDot")]),
    ])


def information():
    window = node("Window", [rt((0, 0), (900, 640)), image("UI/PatchNotes/Panel", sliced=True, raycast=True)], [
        node("Frame", [rt((60, -60), (200, 200), (0, 1), (0, 1)), image("UI/Gear/Frame1", sliced=True)], [
            node("Icon", [rt((0, 0), (164, 164)), image("UI/Gear/Gear101")]),
        ]),
        node("Name", [rt((300, -60), (540, 70), (0, 1), (0, 1)), label("", 48, "#fff3cf", "MiddleLeft", bold=True), by_code()]),
        node("Level", [rt((300, -140), (540, 50), (0, 1), (0, 1)), label("", 32, "#00ff00", "MiddleLeft"), by_code()]),
        node("PriceIcon", [rt((300, -200), (50, 50), (0, 1), (0, 1)), image("UI/Sprites/Icon_Coin")]),
        node("Price", [rt((360, -200), (480, 50), (0, 1), (0, 1)), label("", 36, "#ffffff", "MiddleLeft", bold=True), by_code()]),
        node("Stats", [rt((60, -290), (780, 180), (0, 1), (0, 1)), label("", 30, PALE, "UpperLeft", wrap=True), by_code()]),
        button_node("Ok", (-180, 40), (300, 100), (0.5, 0), "OK", "KEY.EquipOk", 44, (0.5, 0)),
        button_node("Cancel", (180, 40), (300, 100), (0.5, 0), "Cancel", "KEY.EquipCancel", 44, (0.5, 0)),
        button_node("Back", (-20, -20), (90, 90), (1, 1), "X", None, 48, (1, 1)),
    ])
    return node("UIEquipInformation", [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 60},
        rt(stretch=True),
        {"type": "UIEquipInformation", "icon": "Window/Frame/Icon", "frame": "Window/Frame", "buyButton": "Window/Ok",
         "equipName": "Window/Name", "level": "Window/Level", "price": "Window/Price", "stats": "Window/Stats",
         "btnOk": "Window/Ok", "btnCancel": "Window/Cancel", "btnBack": "Window/Back"},
    ], [
        node("Shade", [rt(stretch=True), image(color="#000000aa", raycast=True)]),
        window,
    ])


def star_upgrade():
    def column(name, x, title, key):
        return [
            node(name + "Title", [rt((x, -50), (340, 60), (0.5, 1), (0.5, 1)), label(title, 40, "#ffd23f", bold=True), fixed(key)]),
            node(name, [rt((x, -120), (340, 300), (0.5, 1), (0.5, 1)), label("", 30, PALE, "UpperCenter", wrap=True), by_code()]),
        ]
    window = node("Window", [rt((0, 0), (1000, 640)), image("UI/PatchNotes/Panel", sliced=True, raycast=True)],
                  column("Current", -210, "Now", "KEY.StarNow") + column("Next", 210, "Next star", "KEY.StarNext") + [
                      node("Arrow", [rt((0, -220), (80, 80), (0.5, 1), (0.5, 1)), image("UI/Sprites/UpArrow")]),
                      button_node("Promote", (0, 40), (480, 100), (0.5, 0), pivot=(0.5, 0), caption_size=36, code=True),
                      button_node("Close", (-14, -14), (80, 80), (1, 1), "X", None, 44, (1, 1)),
                  ])
    return node("UIStarUpgrade", [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 60},
        rt(stretch=True),
        {"type": "UIStarUpgrade", "currentStat": "Window/Current", "nextStat": "Window/Next",
         "promoteButton": "Window/Promote", "promoteButtonText": "Window/Promote/Label", "closeButton": "Window/Close"},
    ], [
        node("Shade", [rt(stretch=True), image(color="#000000aa", raycast=True)]),
        window,
    ])


def main():
    write_json(os.path.join(OUT, "UITrophies.prefab"), trophies())
    write_json(os.path.join(OUT, "UIEquipInformation.prefab"), information())
    write_json(os.path.join(OUT, "UIStarUpgrade.prefab"), star_upgrade())


if __name__ == "__main__":
    main()
