// Trails: a ribbon through the object's recent positions, its width and colour along its age,
// points that expire, emitting off, and a pooled object's trail starting again when shown.
#include "RenderFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"

using namespace eng;
using wgtest::Rgb;

namespace {

constexpr float kDt = 1.f / 60;

// 100x100 screen, orthographic size 5: 10 pixels per world unit, world origin at the centre.
class TrailTest : public wgtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        GameObject* camObj = engine.Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetLocalPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 5;
        cam->backgroundColor = Color::Black();
        mover = engine.Create("Mover");
        mover->transform().SetLocalPosition({-3, 0, 0});
        trail = mover->AddComponent<TrailRenderer>();
        trail->startWidth = trail->endWidth = 1;
        trail->startColor = trail->endColor = {0, 1, 0, 1};
        trail->time = 10;
    }
    // Moves the object to x over `frames` frames, one step a frame.
    void MoveTo(float x, int frames) {
        const float from = mover->transform().Position().x;
        for (int i = 1; i <= frames; ++i) {
            mover->transform().SetLocalPosition({from + (x - from) * static_cast<float>(i) / frames, 0, 0});
            engine.Frame(kDt);
        }
    }

    Camera* cam = nullptr;
    GameObject* mover = nullptr;
    TrailRenderer* trail = nullptr;
};

const Rgb kGreen{0, 255, 0}, kBackground{0, 0, 0};

TEST_F(TrailTest, TheRibbonCoversThePathWithItsWidth) {
    engine.Frame(kDt);
    MoveTo(3, 30);
    Draw();
    for (int x : {25, 40, 50, 70}) {  // world -2.5 .. 2
        EXPECT_EQ(At(x, 50), kGreen) << x;
        EXPECT_EQ(At(x, 46), kGreen) << x << ": half a unit wide each side";
        EXPECT_EQ(At(x, 43), kBackground) << x;
        EXPECT_EQ(At(x, 57), kBackground) << x;
    }
    EXPECT_EQ(At(15, 50), kBackground) << "nothing behind the start";
    EXPECT_EQ(At(85, 50), kBackground) << "nothing ahead of the object";
}

TEST_F(TrailTest, WidthAndColourFollowAgeAndOldPointsExpire) {
    trail->startWidth = 0.4f;
    trail->endWidth = 0;
    trail->widthMultiplier = 2;
    trail->startColor = {1, 1, 1, 1};
    trail->endColor = {1, 1, 1, 0};
    trail->time = 0.5f;
    struct Case {
        float f, width;
    };
    for (const Case& c : {Case{0, 0.8f}, Case{0.5f, 0.4f}, Case{1, 0}, Case{2, 0}})
        EXPECT_FLOAT_EQ(trail->WidthAt(c.f), c.width) << c.f;

    MoveTo(0, 12);
    ASSERT_GE(trail->Points().size(), 10u);
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    trail->BuildStrip(*cam, 100, vertices, indices);
    ASSERT_GE(vertices.size(), 4u);
    EXPECT_EQ(indices.size(), (vertices.size() / 2 - 1) * 6);
    // Newest first: wide and opaque at the object, narrower and fainter towards the tail.
    const auto span = [&](std::size_t node) { return std::fabs(vertices[2 * node].position.y - vertices[2 * node + 1].position.y); };
    const std::size_t last = vertices.size() / 2 - 1;
    EXPECT_NEAR(span(0), 8, 1e-3f);
    EXPECT_LT(span(last), span(0));
    EXPECT_FLOAT_EQ(vertices[0].color.a, 1);
    EXPECT_LT(vertices[2 * last].color.a, 1);

    // Switched off, the ribbon fades out point by point within its lifetime.
    trail->emitting = false;
    const std::size_t had = trail->Points().size();
    for (int i = 0; i < 25; ++i) engine.Frame(kDt);  // the oldest points are past half a second
    EXPECT_LT(trail->Points().size(), had);
    EXPECT_FALSE(trail->Points().empty());
    for (int i = 0; i < 15; ++i) engine.Frame(kDt);
    EXPECT_TRUE(trail->Points().empty());
    trail->BuildStrip(*cam, 100, vertices, indices);
    EXPECT_TRUE(indices.empty());
}

TEST_F(TrailTest, NotEmittingAddsNothingAndShowingAgainStartsAfresh) {
    trail->emitting = false;
    MoveTo(0, 10);
    EXPECT_TRUE(trail->Points().empty());
    trail->emitting = true;
    MoveTo(3, 10);
    EXPECT_GE(trail->Points().size(), 5u);
    trail->Clear();
    EXPECT_TRUE(trail->Points().empty());
    MoveTo(2, 10);
    ASSERT_FALSE(trail->Points().empty());
    // A pooled object goes away and comes back elsewhere: no streak from where it was.
    mover->SetActive(false);
    mover->transform().SetLocalPosition({-4, 0, 0});
    mover->SetActive(true);
    EXPECT_TRUE(trail->Points().empty());
    engine.Frame(kDt);
    ASSERT_EQ(trail->Points().size(), 1u);
    EXPECT_FLOAT_EQ(trail->Points()[0].position.x, -4);
}

} // namespace
