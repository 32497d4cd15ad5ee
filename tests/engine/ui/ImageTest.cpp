// UI images drawn headless: fill amounts, colours, and the canvas scale.
#include "UiFixture.h"
#include "engine/ui/Image.h"

using namespace eng;
using wgtest::Rgb;

namespace {

class ImageTest : public wgtest::UiFixture {};

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    // Whether the whole left, right, top and bottom half is coloured.
    bool left, right, top, bottom;
};

TEST_F(ImageTest, HalfFillCoversHalf) {
    GameObject* o = Element("bar", {0, 0, 100, 100});
    auto* img = o->AddComponent<Image>();
    img->SetSprite(SolidSprite("white", 20, 20, "#ffffff"));
    img->type = ImageType::Filled;
    img->fillAmount = 0.5f;
    const FillCase cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, true, false, false, false},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, false, true, false, false},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, false, false, false, true},
        {"vertical from the top", FillMethod::Vertical, 1, true, false, false, true, false},
        {"radial from the bottom, clockwise", FillMethod::Radial360, 0, true, true, false, false, false},
        {"radial from the top, counter-clockwise", FillMethod::Radial360, 2, false, true, false, false, false},
        {"radial from the top, clockwise", FillMethod::Radial360, 2, true, false, true, false, false},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        Draw();
        auto on = [&](int x, int y) { return At(x, y).r > 200; };
        // Probes well inside each half, away from the centre line.
        EXPECT_EQ(on(20, 40) && on(20, 60), c.left);
        EXPECT_EQ(on(80, 40) && on(80, 60), c.right);
        EXPECT_EQ(on(40, 20) && on(60, 20), c.top);
        EXPECT_EQ(on(40, 80) && on(60, 80), c.bottom);
    }
    // The horizontal split is exact: 50 columns.
    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = 0;
    Draw();
    int lit = 0;
    for (int x = 0; x < 100; ++x) lit += At(x, 50).r > 128;
    EXPECT_EQ(lit, 50);
}

TEST_F(ImageTest, PlainColourImageSaturatesAndFollowsCanvasScale) {
    canvas->referenceResolution = {50, 50};  // each canvas unit is two pixels
    GameObject* o = Element("box", {10, 10, 10, 5});
    auto* img = o->AddComponent<Image>();
    img->color = {0.f, 2.f, 0.f, 1.f};
    Draw();
    // Canvas rect {10,10,10,5} is screen {20,20,20,10} from the bottom-left: rows 70..79 from the top.
    EXPECT_EQ(At(25, 75), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(39, 70), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(41, 75), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(25, 68), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(25, 81), (Rgb{0, 0, 0}));
}

TEST_F(ImageTest, LaterSiblingsDrawOnTop) {
    Element("under", {0, 0, 60, 60})->AddComponent<Image>()->color = {1, 0, 0, 1};
    Element("over", {40, 40, 60, 60})->AddComponent<Image>()->color = {0, 0, 1, 1};
    Draw();
    EXPECT_EQ(At(50, 50), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(20, 80), (Rgb{255, 0, 0}));
}

} // namespace
