// Canvas groups: alpha multiplied down the tree, controls switched off below a non-interactable
// group, and the pointer let through where a group does not block it.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace eng;

namespace {

// Pointer state in EventSystem is static and outlives a test, so it is reset after each one.
class CanvasGroupTest : public wgtest::UiFixture {
protected:
    void TearDown() override { EventSystem::Reset(); }
    // Press and release at the same point, which the controls take as a click.
    void Click(Vec2 p) {
        EventSystem::PointerDown(EventSystem::kMousePointer, p);
        EventSystem::PointerUp(EventSystem::kMousePointer, p);
    }
};

TEST_F(CanvasGroupTest, AlphaMultipliesDownTheTree) {
    struct Case {
        const char* name;
        float outer, inner;
        bool innerIgnoresParents;
        // 255 times the alphas that count: nested halves give 255 * 0.5 * 0.5 = 63.75, about 64,
        // while an inner group that ignores its parents gives 255 * 0.5, about 128.
        int expectedRed;  // white image over black, red channel
        // Defaults to true, so only the last row has to name it.
        bool outerEnabled = true;
    } cases[] = {
        {"no fade", 1, 1, false, 255},
        {"outer half", 0.5f, 1, false, 128},
        {"nested halves", 0.5f, 0.5f, false, 64},
        {"inner starts afresh", 0.25f, 0.5f, true, 128},
        {"outer invisible", 0, 1, false, 0},
        {"outer disabled: no part in it", 0.25f, 0.5f, false, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* outer = Element("outer", {0, 0, 100, 100});
        auto* og = outer->AddComponent<CanvasGroup>();
        og->alpha = c.outer;
        og->SetEnabled(c.outerEnabled);
        GameObject* inner = Element("inner", {0, 0, 100, 100}, outer);
        auto* g = inner->AddComponent<CanvasGroup>();
        g->alpha = c.inner;
        g->ignoreParentGroups = c.innerIgnoresParents;
        Element("image", {20, 20, 60, 60}, inner)->AddComponent<Image>();
        Draw();
        // The margin of 2 leaves room for rounding while blending.
        EXPECT_NEAR(At(50, 50).r, c.expectedRed, 2);
        // The image covers 20 to 80, so this point stays black: a group draws nothing itself.
        EXPECT_EQ(At(5, 5).r, 0);
        // Takes the inner group and the image along, so the next case starts over black again.
        engine.DestroyImmediate(outer);
    }
}

TEST_F(CanvasGroupTest, NonInteractableGroupSwitchesControlsOffBelowIt) {
    GameObject* panel = Element("panel", {0, 0, 100, 100});
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    GameObject* bo = Element("button", {0, 0, 50, 50}, panel);
    bo->AddComponent<Image>();
    int clicks = 0;
    bo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    GameObject* to = Element("toggle", {50, 0, 50, 50}, panel);
    to->AddComponent<Image>();
    auto* toggle = to->AddComponent<Toggle>();
    GameObject* so = Element("slider", {0, 60, 100, 20}, panel);
    so->AddComponent<Image>();
    auto* slider = so->AddComponent<Slider>();

    // One click for each control: the button spans x 0 to 50, the toggle 50 to 100, and the slider
    // lies below them at y 60 to 80.
    Click({25, 25});
    Click({75, 25});
    Click({80, 70});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(slider->value(), 0);
    // The controls' own flags are untouched; lifting the group brings them back.
    group->interactable = true;
    Click({25, 25});
    Click({75, 25});
    Click({80, 70});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toggle->isOn());
    // The slider is 100 wide from x = 0, so a press at x = 80 sets 80 / 100 = 0.8.
    EXPECT_NEAR(slider->value(), 0.8f, 0.01f);
    // A group that ignores its parents is not switched off by them.
    group->interactable = false;
    // The button gets a group of its own below the switched-off panel, and the count going from 1
    // to 2 shows that its click gets through.
    auto* own = bo->AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    Click({25, 25});
    EXPECT_EQ(clicks, 2);
}

// Both elements fill the same area and the cover is made second, so it lies on top.
TEST_F(CanvasGroupTest, GroupThatDoesNotBlockLetsThePointerThrough) {
    GameObject* under = Element("under", {0, 0, 100, 100});
    under->AddComponent<Image>();
    int underClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
    GameObject* cover = Element("cover", {0, 0, 100, 100});
    cover->AddComponent<Image>();
    auto* g = cover->AddComponent<CanvasGroup>();
    // The cover has no button, yet its image stops the click from reaching the one underneath.
    Click({50, 50});
    EXPECT_EQ(underClicks, 0) << "the cover catches it";
    g->blocksRaycasts = false;
    EXPECT_EQ(EventSystem::Raycast({50, 50}), under);
    Click({50, 50});
    EXPECT_EQ(underClicks, 1);
    // Below it, a group that blocks cannot undo that, unless it ignores its parents.
    GameObject* inner = Element("inner", {0, 0, 100, 100}, cover);
    inner->AddComponent<Image>();
    auto* ig = inner->AddComponent<CanvasGroup>();
    // The new group blocks by default, but the cover's false still wins, so the pointer passes
    // through both.
    EXPECT_EQ(EventSystem::Raycast({50, 50}), under);
    ig->ignoreParentGroups = true;
    EXPECT_EQ(EventSystem::Raycast({50, 50}), inner);
}

} // namespace
