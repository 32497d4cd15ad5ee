"""Writes the templates of the store (content/Resources/UI/Prefabs): the store screen (UIStore)
with its six exchanges of gems and four gem-pack slots, and the desktop's test-purchase screen
(UITestPurchase), which a pack's buy button opens where no real store exists.

Labels follow the label convention: fixed words carry a LocalizedLabel with their key and the
en-US text; labels the code fills carry one marked byCode.
Run from the repository root: python3 tools/content/generate_store.py
"""
import os

from svgkit import write_json

OUT = os.path.join("content", "Resources", "UI", "Prefabs")
INK = "#2a1a04"
PALE = "#e6f4ff"
GOLD = "#ffd23f"
OFFERS = ["Icon_Coin"] * 5 + ["Rune"]  # the icon of each exchange, in the store's order
PACK_SLOTS = 4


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


def label(text, size, color=PALE, align="MiddleCenter", bold=False, wrap=False, best_fit=None):
    l = {"type": "Label", "text": text, "fontSize": size, "bold": bold, "wrap": wrap, "alignment": align, "color": color}
    if best_fit:
        l["bestFit"] = True
        l["minFontSize"] = best_fit
    l["raycastTarget"] = False
    return l


def fixed(key):
    return {"type": "LocalizedLabel", "key": key}


def by_code():
    return {"type": "LocalizedLabel", "byCode": True}


def button(name, pos, size, anchor, caption, font, key=None, sprite="UI/PatchNotes/Button", color=INK, pivot=None):
    words = [label(caption, font, color, bold=True, best_fit=20), fixed(key) if key else by_code()]
    return node(name, [rt(pos, size, anchor, pivot), image(sprite, sliced=True, raycast=True), {"type": "Button"}],
                [node("Label", [rt(stretch=True)] + words)])


def offer(i, icon):
    x = -600 + i * 240
    return node("Offer%d" % i, [rt((x, 0), (220, 270)), image("UI/Hud/Panel", sliced=True)], [
        node("Icon", [rt((0, -18), (84, 84), (0.5, 1)), image("UI/Sprites/" + icon)]),
        node("Amount", [rt((0, -112), (206, 56), (0.5, 1)), label("", 32, GOLD, bold=True, best_fit=20), by_code()]),
        button("Buy", (0, 16), (190, 84), (0.5, 0), "", 32, pivot=(0.5, 0)),
    ])


def pack(i):
    x = -495 + i * 330
    return node("Pack%d" % i, [rt((x, 0), (300, 270)), image("UI/Hud/Panel", sliced=True)], [
        node("Icon", [rt((0, -12), (62, 62), (0.5, 1)), image("UI/Sprites/Icon_Gem")]),
        node("Name", [rt((0, -78), (284, 46), (0.5, 1)), label("", 32, GOLD, bold=True, best_fit=18), by_code()]),
        node("Gems", [rt((0, -126), (284, 38), (0.5, 1)), label("", 30, PALE, best_fit=18), by_code()]),
        button("Buy", (0, 14), (230, 72), (0.5, 0), "", 32, pivot=(0.5, 0)),
    ])


def store():
    window = node("Window", [rt((0, -40), (1560, 830)), image("UI/PatchNotes/Panel", sliced=True, raycast=True)], [
        node("Title", [rt((0, -24), (900, 76), (0.5, 1)), label("Store", 56, GOLD, bold=True), fixed("KEY.StoreTitle")]),
        node("ExchangeTitle", [rt((0, -104), (1400, 48), (0.5, 1)), label("Exchange gems", 36, PALE, bold=True),
                               fixed("KEY.StoreExchange")]),
        node("Offers", [rt((0, -160), (1440, 270), (0.5, 1))], [offer(i, icon) for i, icon in enumerate(OFFERS)]),
        node("PacksTitle", [rt((0, -452), (1400, 48), (0.5, 1)), label("Gem packs", 36, PALE, bold=True),
                            fixed("KEY.StorePacks")]),
        node("Packs", [rt((0, -508), (1440, 270), (0.5, 1))], [pack(i) for i in range(PACK_SLOTS)]),
        node("NoPacks", [rt((0, -620), (1400, 60), (0.5, 1)), label("No gem packs are on offer.", 34, PALE),
                         fixed("KEY.StoreNoPacks")], active=False),
        button("Close", (-14, -14), (80, 80), (1, 1), "X", 44, pivot=(1, 1)),
    ])
    # The close button's "X" needs no key.
    window["children"][-1]["children"][0]["components"] = [rt(stretch=True), label("X", 44, INK, bold=True)]
    # Above the chapter selector and the result screen (150), whose currency bars open it too.
    return node("UIStore", [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 190},
        rt(stretch=True),
        {"type": "PopupWidow"},
        {"type": "UIStore"},
    ], [node("Shade", [rt(stretch=True), image(color="#000000b4", raycast=True)]), window])


def test_purchase():
    window = node("Window", [rt((0, 0), (1180, 660)), image("UI/PatchNotes/Panel", sliced=True, raycast=True)], [
        node("Banner", [rt((0, -30), (1100, 100), (0.5, 1)), image(color="#b3261eff")], [
            node("Label", [rt(stretch=True), label("TEST PURCHASE", 60, "#ffffff", bold=True, best_fit=30),
                           fixed("KEY.TestPurchaseBanner")]),
        ]),
        node("Note", [rt((0, -150), (1060, 120), (0.5, 1)),
                      label("No money is charged: this desktop build only pretends to buy.", 36, PALE, wrap=True, best_fit=24),
                      fixed("KEY.TestPurchaseNote")]),
        node("Product", [rt((0, -290), (1060, 80), (0.5, 1)), label("", 42, GOLD, bold=True, best_fit=24), by_code()]),
        node("Hint", [rt((0, -380), (1060, 56), (0.5, 1)), label("Choose how this test purchase ends.", 32, PALE, best_fit=20),
                      fixed("KEY.TestPurchaseHint")]),
        button("Fail", (-230, 60), (380, 104), (0.5, 0), "Fail", 40, "KEY.TestPurchaseFail", sprite="UI/Hud/Panel",
               color=PALE, pivot=(0.5, 0)),
        button("Complete", (230, 60), (380, 104), (0.5, 0), "Complete", 40, "KEY.TestPurchaseComplete", pivot=(0.5, 0)),
    ])
    return node("UITestPurchase", [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 450},
        rt(stretch=True),
        image(color="#020814dc", raycast=True),
        {"type": "UITestPurchase", "productText": "Window/Product", "completeButton": "Window/Complete",
         "failButton": "Window/Fail"},
    ], [window])


def main():
    write_json(os.path.join(OUT, "UIStore.prefab"), store())
    write_json(os.path.join(OUT, "UITestPurchase.prefab"), test_purchase())


if __name__ == "__main__":
    main()
