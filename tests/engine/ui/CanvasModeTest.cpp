// Canvas render modes: world canvases placed by their transform and drawn among the sprites in
// painter's order (mirrored under a negative scale), camera canvases under the overlays.
#include "../render/RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;
using wgtest::Rgb;

namespace {

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// 100x100 screen, orthographic size 5: 10 pixels per world unit, world origin at the centre.
class CanvasModeTest : public wgtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        GameObject* camObj = engine.Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetLocalPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 5;
        cam->backgroundColor = Color::Black();
    }
    void TearDown() override { EventSystem::Reset(); }

    // A world canvas of 20x10 units at `pos`, 0.1 world units per canvas unit: 2x1 world units.
    Canvas* WorldCanvas(Vec3 pos, float scaleX = 0.1f) {
        GameObject* o = engine.Create("World Canvas");
        o->transform().SetLocalPosition(pos);
        o->transform().SetLocalScale({scaleX, 0.1f, 1});
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = {20, 10};
        Canvas* c = o->AddComponent<Canvas>();
        c->renderMode = RenderMode::World;
        return c;
    }
    // A child image over the part of `parent` between the anchors.
    Image* Fill(GameObject* parent, Color color, Vec2 anchorMin = {0, 0}, Vec2 anchorMax = {1, 1}) {
        GameObject* o = engine.Create("Fill");
        o->transform().SetParent(&parent->transform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = {};
        auto* img = o->AddComponent<Image>();
        img->color = color;
        return img;
    }

    Camera* cam = nullptr;
};

TEST_F(CanvasModeTest, WorldCanvasFollowsItsTransformThroughTheCamera) {
    Canvas* c = WorldCanvas({2, 1, 0});
    Image* img = Fill(&c->gameObject(), Color{0, 0, 1, 1});
    Rect r = img->ScreenRect();
    // Centre (2, 1) is screen (70, 60) from the bottom-left; 2x1 world units are 20x10 pixels.
    EXPECT_NEAR(r.x, 60, 1e-3);
    EXPECT_NEAR(r.y, 55, 1e-3);
    EXPECT_NEAR(r.w, 20, 1e-3);
    EXPECT_NEAR(r.h, 10, 1e-3);
    Draw();
    EXPECT_EQ(At(70, 40), kBlue);
    EXPECT_EQ(At(58, 40), kBlack);
    // The camera moves, the canvas stays in the world.
    cam->transform().SetLocalPosition({2, 1, -10});
    Draw();
    EXPECT_EQ(At(50, 50), kBlue);
    EXPECT_EQ(EventSystem::Raycast({50, 50}), &img->gameObject());
}

TEST_F(CanvasModeTest, NegativeScaleMirrorsAWorldCanvas) {
    for (float sx : {0.1f, -0.1f}) {
        SCOPED_TRACE(sx);
        Canvas* c = WorldCanvas({0, 0, 0}, sx);
        Fill(&c->gameObject(), Color{1, 0, 0, 1}, {0, 0}, {0.5f, 1});  // left half in canvas units
        Fill(&c->gameObject(), Color{0, 1, 0, 1}, {0.5f, 0}, {1, 1});
        Draw();
        // The canvas covers screen x 40..60; its left half lands on the right when mirrored.
        EXPECT_EQ(At(45, 50), sx > 0 ? kRed : kGreen);
        EXPECT_EQ(At(55, 50), sx > 0 ? kGreen : kRed);
        engine.DestroyImmediate(&c->gameObject());
    }
}

TEST_F(CanvasModeTest, WorldCanvasTakesItsPlaceAmongTheSprites) {
    struct Case {
        const char* name;
        int canvasOrder, spriteOrder;
        float canvasZ, spriteZ;
        Rgb expected;
    } cases[] = {
        {"higher order over the sprite", 1, 0, 0, 0, kBlue},
        {"lower order under the sprite", -1, 0, 0, 0, kRed},
        {"nearer the ground (smaller z) in front", -1, 0, -0.5f, 0, kBlue},
        {"on a tie the canvas goes over", 0, 0, 0, 0, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* so = engine.Create("sprite");
        so->transform().SetLocalPosition({0, 0, c.spriteZ});
        auto* sr = so->AddComponent<SpriteRenderer>();
        auto sprite = SolidSprite("red", 40, 40, "#ff0000");
        sprite->pixelsPerUnit = 10;
        sr->SetSprite(sprite);
        sr->sortingOrder = c.spriteOrder;
        Canvas* canvas = WorldCanvas({0, 0, c.canvasZ});
        canvas->sortingOrder = c.canvasOrder;
        Fill(&canvas->gameObject(), Color{0, 0, 1, 1});
        Draw();
        EXPECT_EQ(At(50, 50), c.expected);
        EXPECT_EQ(At(38, 50), kRed) << "the sprite around the canvas";
        engine.DestroyImmediate(so);
        engine.DestroyImmediate(&canvas->gameObject());
    }
}

TEST_F(CanvasModeTest, CameraCanvasesAreDrawnUnderTheOverlays) {
    auto screenCanvas = [&](RenderMode mode, int order, Color color) {
        GameObject* o = engine.Create("Canvas");
        o->AddComponent<RectTransform>();
        Canvas* c = o->AddComponent<Canvas>();
        c->renderMode = mode;
        c->worldCamera = cam;
        c->referenceResolution = {100, 100};
        c->sortingOrder = order;
        Fill(o, color);
        return c;
    };
    screenCanvas(RenderMode::Overlay, -5, Color{1, 0, 0, 1});
    Canvas* camera = screenCanvas(RenderMode::Camera, 10, Color{0, 0, 1, 1});
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    // Pointer order matches: the overlay is on top.
    GameObject* hit = EventSystem::Raycast({50, 50});
    ASSERT_NE(hit, nullptr);
    EXPECT_FALSE(hit->transform().IsChildOf(camera->transform()));
}

TEST_F(CanvasModeTest, PivotAsAWorldPointFollowsTheCanvasMode) {
    // A 10x10 element centred at canvas point (70, 60) of a 100x100 screen canvas: screen (70, 60).
    auto element = [&](RenderMode mode) {
        GameObject* o = engine.Create("Canvas");
        o->AddComponent<RectTransform>();
        Canvas* c = o->AddComponent<Canvas>();
        c->renderMode = mode;
        c->worldCamera = cam;
        c->referenceResolution = {100, 100};
        GameObject* e = engine.Create("e");
        e->transform().SetParent(&o->transform(), false);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = {70, 60};
        rt->sizeDelta = {10, 10};
        return rt;
    };
    Vec3 overlay = element(RenderMode::Overlay)->WorldPivot();
    EXPECT_FLOAT_EQ(overlay.x, 70) << "overlay: screen pixels";
    EXPECT_FLOAT_EQ(overlay.y, 60);
    Vec3 camera = element(RenderMode::Camera)->WorldPivot();
    EXPECT_FLOAT_EQ(camera.x, 2) << "camera canvas: the camera's world point";
    EXPECT_FLOAT_EQ(camera.y, 1);
    // A world canvas: the element's pivot where the canvas puts it in the world.
    Canvas* w = WorldCanvas({2, 1, 0.5f});
    GameObject* e = engine.Create("e");
    e->transform().SetParent(&w->transform(), false);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->sizeDelta = {};
    Vec3 world = rt->WorldPivot();
    EXPECT_NEAR(world.x, 3, 1e-4) << "the canvas's top-right corner";
    EXPECT_NEAR(world.y, 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(world.z, 0.5f);
}

TEST_F(CanvasModeTest, BarOnAUnitMovesAndTurnsWithIt) {
    // A unit with a floating bar 1.4 above its feet; the bar is re-mirrored when the unit turns,
    // so it always reads from the left (red half left, green half right).
    GameObject* unit = engine.Create("unit");
    unit->transform().SetLocalScale({2, 2, 1});
    Canvas* bar = WorldCanvas({0, 0, 0});
    bar->transform().SetParent(&unit->transform(), false);
    bar->transform().SetLocalScale({0.05f, 0.05f, 1});  // 0.1 world units a canvas unit under the unit's 2
    bar->transform().SetLocalPosition({0, 1.4f, 0});
    Image* left = Fill(&bar->gameObject(), Color{1, 0, 0, 1}, {0, 0}, {0.5f, 1});
    Fill(&bar->gameObject(), Color{0, 1, 0, 1}, {0.5f, 0}, {1, 1});
    struct Case {
        const char* name;
        Vec3 unitAt;
        float facing;
    } cases[] = {
        {"at the start", {0, 0, 0}, 1},
        {"moved right and up", {1.5f, -2, 0}, 1},
        {"turned left", {1.5f, -2, 0}, -1},
        {"moved left while turned", {-2, 0.5f, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->transform().SetLocalPosition(c.unitAt);
        unit->transform().SetLocalScale({2 * c.facing, 2, 1});
        bar->transform().SetLocalScale({0.05f * c.facing, 0.05f, 1});
        // Bar centre in the world: unit + (0, 2.8); on the screen 10 px a unit from the centre.
        float cx = 50 + 10 * c.unitAt.x, cy = 50 + 10 * (c.unitAt.y + 2.8f);
        Rect r = left->ScreenRect();
        EXPECT_NEAR(r.x, cx - 10, 1e-3) << "the bar is 20 pixels wide, its left half on the left";
        EXPECT_NEAR(r.y, cy - 5, 1e-3);
        EXPECT_NEAR(r.w, 10, 1e-3);
        Draw();
        int row = 100 - static_cast<int>(cy);
        EXPECT_EQ(At(static_cast<int>(cx) - 5, row), kRed);
        EXPECT_EQ(At(static_cast<int>(cx) + 5, row), kGreen);
        // The pointer finds it where it is drawn, through the main camera.
        EXPECT_EQ(EventSystem::Raycast({cx - 5, cy}), &left->gameObject());
    }
}

TEST_F(CanvasModeTest, WorldCanvasWithoutACameraCatchesNoPointer) {
    Canvas* c = WorldCanvas({0, 0, 0});
    Image* img = Fill(&c->gameObject(), Color{0, 0, 1, 1});
    EXPECT_EQ(EventSystem::Raycast({50, 50}), &img->gameObject());
    cam->gameObject().SetActive(false);
    // Unseen, it would otherwise sit at the screen's bottom-left corner in canvas units.
    EXPECT_EQ(EventSystem::Raycast({5, 5}), nullptr);
    EXPECT_EQ(EventSystem::Raycast({50, 50}), nullptr);
    cam->gameObject().SetActive(true);
    EXPECT_EQ(EventSystem::Raycast({50, 50}), &img->gameObject());
}

TEST_F(CanvasModeTest, CameraCanvasStaysOnTheScreenWhileItsCameraMoves) {
    GameObject* o = engine.Create("Canvas");
    o->AddComponent<RectTransform>();
    Canvas* c = o->AddComponent<Canvas>();
    c->renderMode = RenderMode::Camera;
    c->worldCamera = cam;
    c->referenceResolution = {200, 200};  // half a pixel a unit on this screen
    GameObject* e = engine.Create("e");
    e->transform().SetParent(&o->transform(), false);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {140, 120};
    rt->sizeDelta = {20, 20};
    e->AddComponent<Image>();
    cam->transform().SetLocalPosition({3, -1, -10});
    Rect r = rt->ScreenRect();
    EXPECT_NEAR(r.x, 65, 1e-3);
    EXPECT_NEAR(r.y, 55, 1e-3);
    EXPECT_NEAR(r.w, 10, 1e-3);
    // Its world point is where the camera sees that screen point now.
    Vec3 w = rt->WorldPivot();
    EXPECT_NEAR(w.x, 3 + 2, 1e-4);
    EXPECT_NEAR(w.y, -1 + 1, 1e-4);
    EXPECT_EQ(EventSystem::Raycast({70, 60}), e);
}

} // namespace
