// Rect transforms inside a canvas, the canvas scaler, and the letterbox that maps pointers.
#include <gtest/gtest.h>

#include "engine/app/AppLetterbox.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

// Checks the UI geometry against worked numbers. Tables feed the static calculations
// RectTransform::Compute, Canvas::ScaleFor and Letterbox::Fit directly, while the nested test
// builds a small canvas tree in an Engine and reads the rectangles back. Rectangles are x, y,
// width, height with y growing upwards; window points grow downwards, so the letterbox cases also
// cover the flip.
struct AnchorCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;
};

TEST(RectTransformLayout, AnchorsPivotAndSize) {
    // The parent's origin is not zero, so a result that leaves out the parent's offset fails.
    const Rect parent{100, 50, 400, 200};
    // The size adds to the span between the anchors, and the pivot is the point of the rectangle
    // that is placed. For the bottom-right corner the anchor point is (500, 50), the position
    // moves it to (490, 55), and pivot x 1 takes off the full width of 60, giving x 430.
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {260, 110, 100, 40}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 5}, {60, 30}, {430, 55, 60, 30}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220, 400, 30}},
        {"fill to 42%", {0, 0}, {0.42f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 168, 200}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rect r = RectTransform::Compute(parent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_NEAR(r.w, c.expected.w, 1e-3);
        EXPECT_NEAR(r.h, c.expected.h, 1e-3);
    }
}

TEST(RectTransformLayout, NestedRectsFollowTheCanvasScale) {
    Engine engine;  // no renderer: the screen reads as 1920x1080
    GameObject* root = engine.Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {960, 540};  // twice smaller: scale 2
    root->AddComponent<RectTransform>();
    GameObject* panel = engine.Create("Panel");
    panel->transform().SetParent(&root->transform(), false);
    auto* p = panel->AddComponent<RectTransform>();
    p->anchorMin = {0, 0};
    p->anchorMax = {0.5f, 1};
    // The panel spans half of 960 by all of 540; taking 20 off each gives 460x520, centred with a
    // margin of 10.
    p->sizeDelta = {-20, -20};
    GameObject* child = engine.Create("Child");
    child->transform().SetParent(&panel->transform(), false);
    auto* c = child->AddComponent<RectTransform>();
    c->anchorMin = c->anchorMax = {1, 1};
    c->pivot = {1, 1};
    c->sizeDelta = {50, 20};

    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    EXPECT_EQ(p->CanvasRect(), (Rect{10, 10, 460, 520}));
    // The panel's top right corner is (470, 530); the child hangs from it by its own top right
    // corner, so 50x20 less gives (420, 510).
    EXPECT_EQ(c->CanvasRect(), (Rect{420, 510, 50, 20}));
    EXPECT_EQ(c->ScreenRect(), (Rect{840, 1020, 100, 40}));
    // The local rectangle is measured from the pivot, here the top right corner, hence the
    // negative origin.
    EXPECT_EQ(c->rect(), (Rect{-50, -20, 50, 20}));
}

TEST(CanvasScaler, MatchBlendsWidthAndHeight) {
    const Vec2 ref{1920, 1080};
    // A 19.5:9 phone at 2340x1080: matching height keeps scale 1, matching width grows it.
    EXPECT_FLOAT_EQ(Canvas::ScaleFor({2340, 1080}, ref, 1), 1);
    EXPECT_FLOAT_EQ(Canvas::ScaleFor({2340, 1080}, ref, 0), 2340.f / 1920);
    // Half way is the geometric mean.
    EXPECT_NEAR(Canvas::ScaleFor({3840, 1080}, ref, 0.5f), std::sqrt(2.f), 1e-5);
    EXPECT_FLOAT_EQ(Canvas::ScaleFor({960, 540}, ref, 0.5f), 0.5f);
}

struct LetterboxCase {
    const char* name;
    int windowW, windowH;
    Rect viewport;
    Vec2 window, screen;  // a window point and where it lands on the logical screen
};

TEST(LetterboxMapping, PointersMapIntoTheLogicalScreen) {
    // In the 4:3 rows the scale is 1440 / 1920 = 0.75, so the picture is 810 high with bars of
    // 135.
    const LetterboxCase cases[] = {
        {"same size", 1920, 1080, {0, 0, 1920, 1080}, {100, 80}, {100, 1000}},
        {"half size", 960, 540, {0, 0, 960, 540}, {480, 270}, {960, 540}},
        {"wide phone: bars left and right", 2340, 1080, {210, 0, 1920, 1080}, {210, 0}, {0, 1080}},
        {"wide phone: far corner", 2340, 1080, {210, 0, 1920, 1080}, {2130, 1080}, {1920, 0}},
        {"4:3: bars top and bottom", 1440, 1080, {0, 135, 1440, 810}, {720, 135}, {960, 1080}},
        {"4:3: point in the bar clamps", 1440, 1080, {0, 135, 1440, 810}, {720, 20}, {960, 1080}},
        {"tall window", 1080, 1920, {0, 656, 1080, 608}, {540, 960}, {960, 540}},
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Letterbox b = Letterbox::Fit(c.windowW, c.windowH, 1920, 1080);
        // Compared exactly, so the viewport must be in whole pixels: the tall window's height of
        // 607.5 is expected as 608.
        EXPECT_EQ(b.viewport, c.viewport);
        Vec2 s = b.WindowToScreen(c.window);
        EXPECT_NEAR(s.x, c.screen.x, 0.01);
        EXPECT_NEAR(s.y, c.screen.y, 0.01);
    }
}

} // namespace
