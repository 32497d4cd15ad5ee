// Rect masks: what lies outside is neither drawn nor hit, nested masks clip to their overlap.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

using namespace eng;
using wgtest::Rgb;

namespace {

class RectMaskTest : public wgtest::UiFixture {
protected:
    void TearDown() override { EventSystem::Reset(); }
};

TEST_F(RectMaskTest, ClipsDrawingToTheMaskRectangle) {
    // Mask over canvas x 20..60, y 20..60 (y up); a white image over the whole canvas inside it.
    GameObject* mask = Element("mask", {20, 20, 40, 40});
    auto* m = mask->AddComponent<RectMask2D>();
    Element("image", {-20, -20, 100, 100}, mask)->AddComponent<Image>();  // children are placed in their parent
    Draw();
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    // Screen rows from the top: canvas y 20..60 is rows 40..79.
    EXPECT_EQ(At(20, 40), white);
    EXPECT_EQ(At(59, 79), white);
    EXPECT_EQ(At(19, 50), black);
    EXPECT_EQ(At(60, 50), black);
    EXPECT_EQ(At(40, 39), black);
    EXPECT_EQ(At(40, 80), black);
    // Padding widens it; disabling the mask lets everything through.
    m->padding = 5;
    Draw();
    EXPECT_EQ(At(16, 50), white);
    EXPECT_EQ(At(14, 50), black);
    m->SetEnabled(false);
    Draw();
    EXPECT_EQ(At(2, 2), white);
}

TEST_F(RectMaskTest, NestedMasksClipToTheirOverlapAndLaterGraphicsAreNotClipped) {
    GameObject* outer = Element("outer", {0, 0, 60, 100});
    outer->AddComponent<RectMask2D>();
    GameObject* inner = Element("inner", {40, 0, 60, 100}, outer);
    inner->AddComponent<RectMask2D>();
    Element("image", {-40, 0, 100, 100}, inner)->AddComponent<Image>();
    // A sibling after the masks, outside them: drawn normally.
    GameObject* after = Element("after", {80, 80, 20, 20});
    after->AddComponent<Image>()->color = Color{1, 0, 0, 1};
    Draw();
    EXPECT_EQ(At(50, 50), (Rgb{255, 255, 255})) << "inside both";
    EXPECT_EQ(At(30, 50), (Rgb{0, 0, 0})) << "inside the outer only";
    EXPECT_EQ(At(70, 50), (Rgb{0, 0, 0})) << "inside the inner only";
    EXPECT_EQ(At(90, 10), (Rgb{255, 0, 0})) << "after the masks";
}

TEST_F(RectMaskTest, PointerOutsideTheMaskMissesClippedTargets) {
    GameObject* under = Element("under", {0, 0, 100, 100});
    under->AddComponent<Image>();
    GameObject* mask = Element("mask", {0, 0, 50, 100});
    mask->AddComponent<RectMask2D>();
    GameObject* item = Element("item", {0, 0, 100, 100}, mask);
    item->AddComponent<Image>();
    int clicks = 0;
    item->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(EventSystem::Raycast({25, 50}), item);
    EXPECT_EQ(EventSystem::Raycast({75, 50}), under);
    EventSystem::PointerDown(1, {75, 50});
    EventSystem::PointerUp(1, {75, 50});
    EXPECT_EQ(clicks, 0);
}

} // namespace
