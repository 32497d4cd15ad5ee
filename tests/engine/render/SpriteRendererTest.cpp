// World sprites drawn headless and read back: placement, painter's order, mirroring, saturation.
#include "RenderFixture.h"
#include "engine/core/Console.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

using namespace eng;
using wgtest::Rgb;

namespace {

const Rgb kBackground{0, 0, 0};
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// 100x100 screen, orthographic size 5: 10 pixels per world unit, world origin at the centre.
class SpriteRendererTest : public wgtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        GameObject* camObj = engine.Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetLocalPosition({0, 0, -10});
        Camera* cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 5;
        cam->backgroundColor = Color::Black();
    }

    // A sprite of 10x10 source pixels at 10 pixels per unit: one world unit square.
    SpriteRenderer* Square(const std::string& name, const std::string& fill, Vec3 pos, const std::string& right = "") {
        GameObject* o = engine.Create(name);
        o->transform().SetLocalPosition(pos);
        auto* r = o->AddComponent<SpriteRenderer>();
        auto s = SolidSprite(name, 10, 10, fill, right);
        s->pixelsPerUnit = 10;
        r->SetSprite(s);
        return r;
    }
};

TEST_F(SpriteRendererTest, SpriteLandsOnTheExpectedPixels) {
    Square("red", "#ff0000", {2, 1, 0});
    Draw();
    // Centre (2, 1) is pixel (70, 40) from the top-left; the square covers x 65..74, y 35..44.
    EXPECT_EQ(At(70, 40), kRed);
    EXPECT_EQ(At(65, 35), kRed);
    EXPECT_EQ(At(74, 44), kRed);
    EXPECT_EQ(At(64, 40), kBackground);
    EXPECT_EQ(At(75, 40), kBackground);
    EXPECT_EQ(At(70, 34), kBackground);
    EXPECT_EQ(At(70, 45), kBackground);
    EXPECT_EQ(At(50, 50), kBackground);
}

TEST_F(SpriteRendererTest, CameraConvertsBetweenWorldAndScreen) {
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    cam->transform().SetLocalPosition({1, -2, -10});
    Vec3 s = cam->WorldToScreenPoint({3, 0, 0});
    EXPECT_FLOAT_EQ(s.x, 70);  // 2 units right of the camera
    EXPECT_FLOAT_EQ(s.y, 70);  // 2 units above, y up from the bottom
    EXPECT_FLOAT_EQ(s.z, 10);
    Vec3 w = cam->ScreenToWorldPoint(s);
    EXPECT_FLOAT_EQ(w.x, 3);
    EXPECT_FLOAT_EQ(w.y, 0);
}

// Two overlapping squares; which colour shows where they overlap.
struct OrderCase {
    const char* name;
    Vec3 redPos, bluePos;
    const char* redLayer = "Default";
    const char* blueLayer = "Default";
    int redOrder = 0, blueOrder = 0;
    bool blueFirst = false;  // creation order must not matter
    Rgb expected;
};

TEST_F(SpriteRendererTest, PainterOrderByLayerThenDepthThenOrder) {
    const OrderCase cases[] = {
        {"lower on the ground is in front", {0, 0.3f, 0.3f}, {0, -0.3f, -0.3f}, "Default", "Default", 0, 0, false, kBlue},
        {"same, created the other way round", {0, 0.3f, 0.3f}, {0, -0.3f, -0.3f}, "Default", "Default", 0, 0, true, kBlue},
        {"depth beats order in layer", {0, -0.3f, -0.3f}, {0, 0.3f, 0.3f}, "Default", "Default", 0, 5, true, kRed},
        {"order in layer at equal depth", {0, 0, 0}, {0, 0, 0}, "Default", "Default", 2, 1, true, kRed},
        {"sorting layer beats depth", {0, 0.3f, 0.3f}, {0, -0.3f, -0.3f}, "Foreground", "Default", 0, 0, false, kRed},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> made;
        auto make = [&](bool blue) {
            SpriteRenderer* r = blue ? Square("blue", "#0000ff", c.bluePos) : Square("red", "#ff0000", c.redPos);
            r->SetSortingLayer(blue ? c.blueLayer : c.redLayer);
            r->sortingOrder = blue ? c.blueOrder : c.redOrder;
            made.push_back(&r->gameObject());
        };
        make(c.blueFirst);
        make(!c.blueFirst);
        Draw();
        EXPECT_EQ(At(50, 50), c.expected);
        for (GameObject* o : made) engine.DestroyImmediate(o);
    }
}

TEST_F(SpriteRendererTest, NegativeScaleMirrors) {
    // Left half red, right half blue, pivot at the left edge.
    SpriteRenderer* r = Square("halves", "#ff0000", {0, 0, 0}, "#0000ff");
    r->sprite()->pivot = {0, 0.5f};
    Draw();
    EXPECT_EQ(At(52, 50), kRed);
    EXPECT_EQ(At(57, 50), kBlue);
    EXPECT_EQ(At(45, 50), kBackground);

    // Mirrored, the sprite extends to the left of its pivot and its halves swap.
    r->transform().SetLocalScale({-1, 1, 1});
    Draw();
    EXPECT_EQ(At(48, 50), kRed);
    EXPECT_EQ(At(43, 50), kBlue);
    EXPECT_EQ(At(55, 50), kBackground);

    // A mirrored parent mirrors its children too.
    r->transform().SetLocalScale({1, 1, 1});
    GameObject* parent = engine.Create("parent");
    parent->transform().SetLocalScale({-1, 1, 1});
    r->transform().SetParent(&parent->transform(), false);
    Draw();
    EXPECT_EQ(At(48, 50), kRed);
    EXPECT_EQ(At(43, 50), kBlue);
}

TEST_F(SpriteRendererTest, ColourAboveOneSaturatesOnlyWhenDrawn) {
    SpriteRenderer* r = Square("white", "#ffffff", {0, 0, 0});
    r->color = {3.f, 0.5f, 0.5f, 1.f};
    Draw();
    EXPECT_EQ(r->color.r, 3.f);  // kept as assigned
    Rgb c = At(50, 50);
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 128, 1);

    // Saturation happens after the material's colour multiplies in: 2 x 0.25 draws as 0.5.
    r->color = {2.f, 2.f, 2.f, 1.f};
    r->material().color = {0.25f, 1.f, 0.f, 1.f};
    Draw();
    c = At(50, 50);
    EXPECT_NEAR(c.r, 128, 1);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
}

TEST_F(SpriteRendererTest, PrivateMaterialCopyLeavesTheSharedOneAlone) {
    SpriteRenderer* a = Square("a", "#ffffff", {-2, 0, 0});
    SpriteRenderer* b = Square("b", "#ffffff", {2, 0, 0});
    auto shared = Material::Default();
    ASSERT_EQ(a->sharedMaterial(), shared);
    a->material().color = {0, 1, 0, 1};
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(shared->color, Color::White());
    // One copy shared by two renderers tints both.
    auto unit = Material::Default()->Clone();
    a->SetSharedMaterial(unit);
    b->SetSharedMaterial(unit);
    unit->color = {0, 1, 0, 1};
    Draw();
    EXPECT_EQ(At(30, 50), kGreen);
    EXPECT_EQ(At(70, 50), kGreen);
}

TEST_F(SpriteRendererTest, GrayscaleAndAdditiveShaderKinds) {
    SpriteRenderer* r = Square("red", "#ff0000", {0, 0, 0});
    r->SetSharedMaterial(Material::Find("Custom/UI/Grayscale"));
    Draw();
    Rgb g = At(50, 50);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    EXPECT_NEAR(g.r, 76, 2);  // the red's luminance

    // Additive: red over blue makes magenta.
    r->SetSharedMaterial(Material::Find("Sprites/Additive"));
    r->transform().SetLocalPosition({0, 0, -1});
    Square("blue", "#0000ff", {0, 0, 0});
    Draw();
    EXPECT_EQ(At(50, 50), (Rgb{255, 0, 255}));
}

TEST_F(SpriteRendererTest, MissingSpriteLogsOnceAndYieldsNothing) {
    int errors = 0;
    auto previous = Console::SetSink([&](LogLevel l, std::string_view) { errors += l == LogLevel::Error; });
    EXPECT_EQ(Sprite::Load("Nowhere/Missing"), nullptr);
    EXPECT_EQ(Sprite::Load("Nowhere/Missing"), nullptr);
    Console::SetSink(previous);
    EXPECT_EQ(errors, 1);
}

} // namespace
