#!/usr/bin/env python3
"""Writes the settings screens opened from the options, in the options' own look, and the rows the
options screen gains for them.

- "UI/Prefabs/UIComfort": screen shake, reduced flashes, interface scale.
- "UI/Prefabs/UIBindings": the controls: every command with its key and its gamepad input; a cell
  pressed waits for the new key or button.
- "UI/Prefabs/UIOptions": its "Window" row (windowed, borderless, fullscreen) and the two buttons in
  its header that open the screens above. Other rows and panels are left as they are.

The output is committed; the build only copies it.
Run again after changing them:  python3 tools/content/generate_settings_screens.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_languages as languages  # noqa: E402
from svgkit import write_json  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFABS = os.path.join(ROOT, "content", "Resources", "UI", "Prefabs")

NAME_COLOUR, VALUE_COLOUR, INK = "#9fd8f0", "#fff3cf", "#2a1a04"

# The commands of the binding table, top to bottom, with their language keys.
COMMANDS = [("attack", "KEY.BindAttack"), ("skill1", "KEY.BindSkill1"), ("skill2", "KEY.BindSkill2"),
            ("ultimate", "KEY.BindUltimate"), ("moveUp", "KEY.BindMoveUp"), ("moveDown", "KEY.BindMoveDown"),
            ("moveLeft", "KEY.BindMoveLeft"), ("moveRight", "KEY.BindMoveRight")]


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def words(key):
    """The en-US words of a key, as the language file writes them."""
    for table in (languages.SETTINGS, languages.WIDGETS, languages.SCREENS, languages.FIXED, languages.HERO_SCREENS):
        if key in table:
            return table[key][0]
    raise KeyError(key)


def label(name, key, size, colour, align="MiddleCenter", bold=False, r=None):
    """A label of fixed words (key) or, with key None, one its screen fills in."""
    comps = [r or rect((0, 0), (1, 1)),
             {"type": "Label", "text": words(key) if key else "", "fontSize": size, "bold": bold, "wrap": False,
              "alignment": align, "color": colour, "bestFit": True, "minFontSize": 18}]
    comps.append({"type": "LocalizedLabel", "key": key} if key else {"type": "LocalizedLabel", "byCode": True})
    return {"name": name, "components": comps}


def cap(text):
    """A key cap's sign: no words, no mark."""
    return {"name": "Label", "components": [rect((0, 0), (1, 1)),
            {"type": "Label", "text": text, "fontSize": 40, "bold": True, "wrap": False,
             "alignment": "MiddleCenter", "color": INK}]}


def button(name, r, calls, child):
    return {"name": name, "components": [r, {"type": "Image", "sprite": "UI/PatchNotes/Button", "imageType": "Sliced"},
                                         {"type": "Button", "onClick": calls}], "children": [child]}


def row(name, y):
    return {"name": name, "components": [rect((0, 1), (1, 1), (0, y), (-120, 72), (0.5, 1))], "children": []}


def stepper(name, y, key, target, down, up):
    r = row(name, y)
    r["children"] = [
        label("Name", key, 34, NAME_COLOUR, "MiddleLeft", r=rect((0, 0), (0.45, 1))),
        button("Down", rect((0.45, 0.5), (0.45, 0.5), (40, 0), (72, 64)), [f"{target}.{down}"], cap("<")),
        label("Value", None, 34, VALUE_COLOUR, bold=True, r=rect((0.45, 0), (1, 1), (40, 0), (-160, 0))),
        button("Up", rect((1, 0.5), (1, 0.5), (-40, 0), (72, 64)), [f"{target}.{up}"], cap(">")),
    ]
    return r


def toggle_row(name, y, key, path):
    r = row(name, y)
    box = {"name": "Box", "components": [rect((0.5, 0.5), (0.5, 0.5), size=(60, 60)),
                                         {"type": "Image", "sprite": "UI/PatchNotes/CheckBox", "raycastTarget": False}],
           "children": [{"name": "Check", "components": [rect((0.5, 0.5), (0.5, 0.5), size=(50, 50)),
                                                         {"type": "Image", "sprite": "UI/PatchNotes/Check", "raycastTarget": False}]}]}
    r["children"] = [
        label("Name", key, 34, NAME_COLOUR, "MiddleLeft", r=rect((0, 0), (0.45, 1))),
        {"name": "Toggle", "components": [rect((0.45, 0.5), (0.45, 0.5), (40, 0), (72, 64), (0, 0.5)),
                                          {"type": "Image", "color": "#00000000"},
                                          {"type": "Toggle", "graphic": f"{path}/Toggle/Box/Check", "targetGraphic": f"{path}/Toggle/Box"}],
         "children": [box]},
    ]
    return r


def bottom_button(name, key, anchor_x, x, call):
    return button(name, rect((anchor_x, 0), (anchor_x, 0), (x, 80), (380, 88)), [call],
                  label("Label", key, 40, INK, bold=True))


def screen(name, order, window_children, component, size=(1400, 1000)):
    return {
        "name": name,
        "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": order},
                       rect((0, 0), (1, 1)), {"type": "PopupWidow"}],
        "children": [
            {"name": "Dim", "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": "#020814c8"}]},
            {"name": "Window", "components": [rect((0.5, 0.5), (0.5, 0.5), size=size),
                                              {"type": "Image", "sprite": "UI/PatchNotes/Panel", "imageType": "Sliced"}, component],
             "children": window_children},
        ],
    }


def title(key):
    return label("Title", key, 60, VALUE_COLOUR, bold=True, r=rect((0.5, 1), (0.5, 1), (0, -30), (1100, 90), (0.5, 1)))


def comfort():
    children = [
        title("KEY.ComfortTitle"),
        toggle_row("Shake", -150, "KEY.ComfortShake", "Window/Shake"),
        toggle_row("Flashes", -230, "KEY.ComfortFlashes", "Window/Flashes"),
        stepper("Scale", -310, "KEY.ComfortScale", "Window:UIComfort", "ClickScaleDown", "ClickScaleUp"),
        label("Note", "KEY.ComfortNote", 28, NAME_COLOUR, "MiddleLeft",
              r=rect((0, 1), (1, 1), (0, -400), (-120, 60), (0.5, 1))),
        bottom_button("Close", "KEY.Close", 1, -260, "Window:UIComfort.Close"),
    ]
    comp = {"type": "UIComfort", "shakeToggle": "Window/Shake/Toggle", "flashesToggle": "Window/Flashes/Toggle",
            "scaleText": "Window/Scale/Value"}
    return screen("UIComfort", 190, children, comp, size=(1400, 640))


def bindings():
    children = [
        title("KEY.BindTitle"),
        label("KeysHeading", "KEY.BindKeyboard", 32, NAME_COLOUR, bold=True,
              r=rect((0.4, 1), (0.69, 1), (0, -120), (0, 56), (0.5, 1))),
        label("PadHeading", "KEY.BindGamepad", 32, NAME_COLOUR, bold=True,
              r=rect((0.7, 1), (0.99, 1), (0, -120), (0, 56), (0.5, 1))),
    ]
    for i, (command, key) in enumerate(COMMANDS):
        r = row(f"Row{i}", -185 - 78 * i)
        r["components"][0]["sizeDelta"] = [-120, 70]
        r["children"] = [
            label("Name", key, 34, NAME_COLOUR, "MiddleLeft", r=rect((0, 0), (0.38, 1))),
            button("Keys", rect((0.4, 0), (0.69, 1), (0, 0), (0, -6)), [f"Window:UIBindings.Pick({2 * i})"],
                   label("Label", None, 32, INK, bold=True)),
            button("Pad", rect((0.7, 0), (0.99, 1), (0, 0), (0, -6)), [f"Window:UIBindings.Pick({2 * i + 1})"],
                   label("Label", None, 32, INK, bold=True)),
        ]
        children.append(r)
    children += [
        label("Prompt", None, 30, VALUE_COLOUR, r=rect((0, 1), (1, 1), (0, -815), (-120, 50), (0.5, 1))),
        bottom_button("Reset", "KEY.BindReset", 0, 260, "Window:UIBindings.ResetAll"),
        bottom_button("Close", "KEY.Close", 1, -260, "Window:UIBindings.Close"),
    ]
    comp = {"type": "UIBindings", "prompt": "Window/Prompt", "commands": [c for c, _ in COMMANDS]
            }
    return screen("UIBindings", 190, children, comp)


def patch_options():
    path = os.path.join(PREFABS, "UIOptions.prefab")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    window = next(c for c in doc["children"] if c["name"] == "Window")
    kids = window["children"]
    # The window row: three modes where a fullscreen switch was.
    at = next(i for i, c in enumerate(kids) if c["name"] == "Row3")
    kids[at] = stepper("Row3", -390, "KEY.OptionsWindow", "Window:UIOptions", "ClickWindowModeDown", "ClickWindowModeUp")
    comp = next(c for c in window["components"] if c["type"] == "UIOptions")
    comp.pop("fullscreenToggle", None)
    comp["windowModeText"] = "Window/Row3/Value"
    # The header's buttons to the settings screens, as children of their own.
    kids[:] = [c for c in kids if c["name"] not in ("Controls", "Comfort")]
    kids.append(button("Controls", rect((0, 1), (0, 1), (40, -36), (300, 76), (0, 1)), ["Window:UIOptions.ShowControls"],
                       label("Label", "KEY.OptionsControls", 32, INK, bold=True)))
    kids.append(button("Comfort", rect((1, 1), (1, 1), (-40, -36), (300, 76), (1, 1)), ["Window:UIOptions.ShowComfort"],
                       label("Label", "KEY.OptionsComfort", 32, INK, bold=True)))
    # Written as the hand-made template is (plain indented JSON), so that only these rows differ.
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(doc, indent=1, ensure_ascii=False) + "\n")


def main():
    write_json(os.path.join(PREFABS, "UIComfort.prefab"), comfort())
    write_json(os.path.join(PREFABS, "UIBindings.prefab"), bindings())
    patch_options()


if __name__ == "__main__":
    main()
