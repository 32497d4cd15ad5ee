// The shipped chapter backgrounds: every chapter's template builds three parallax layers whose
// sprites exist, they draw over the whole view, and no two chapters look alike. The battlefield
// template holds spawn points on both sides, far enough from the hero's start for the warner.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "../engine/render/RenderFixture.h"
#include "camera/Parallaxing.h"
#include "camera/Tiling.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "waves/EnemySpawner.h"

namespace {

// Fixture for tests that load shipped templates into the engine and read back what the main camera
// draws. The camera exists before a test body runs, so a background instantiated there can find it
// by its MainCamera tag.
class BackgroundContent : public wgtest::RenderFixture {
protected:
    BackgroundContent() : RenderFixture(192, 108) {}
    void SetUp() override {
        RenderFixture::SetUp();
        auto* cam = engine.Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<eng::Camera>();
        camera->orthographicSize = 3.79f;  // the battle framing
        cam->transform().SetPosition({0, 0, -10});
    }
    eng::Camera* camera = nullptr;
};

// Mean colour of the frame, as a fingerprint.
std::array<double, 3> Mean(const std::vector<uint8_t>& px) {
    // The braces zero the sums; without them the additions below would start from indeterminate
    // values.
    std::array<double, 3> m{};
    // A pixel takes four bytes and only the first three are summed, so the fourth has no influence
    // on the fingerprint. The bound i + 3 < size keeps the inner loop inside the buffer.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (int k = 0; k < 3; ++k) m[k] += px[i + k];
    // Needs at least one whole pixel, as the sum is divided by the pixel count.
    for (double& v : m) v /= static_cast<double>(px.size() / 4);
    return m;
}

} // namespace

TEST_F(BackgroundContent, EveryChapterHasThreeLayersThatFillTheViewAndLookItsOwn) {
    std::vector<std::array<double, 3>> looks;
    for (int c = 1; c <= 7; ++c) {
        const std::string path = "Backgrounds/Background_" + std::to_string(c);
        auto t = eng::Resources::LoadTemplate(path);
        ASSERT_TRUE(t) << path;
        eng::GameObject* bg = t->Instantiate();
        auto* px = bg->GetComponent<wg::Parallaxing>();
        ASSERT_NE(px, nullptr) << path;
        ASSERT_EQ(px->backgrounds.size(), 3u) << path;
        // Starts far above any plausible depth so that the first layer passes. After that each
        // layer must be strictly nearer than the one before: two layers at the same z fail.
        float lastZ = 1e9f;
        for (auto& layer : px->backgrounds) {
            ASSERT_TRUE(layer.Get()) << path;
            const float z = layer.Get()->transform().Position().z;
            EXPECT_LT(z, lastZ) << path << ": layers from far to near";
            EXPECT_GT(z, 1.5f) << path << ": behind every unit";
            lastZ = z;
            auto* sr = layer.Get()->GetComponentInChildren<eng::SpriteRenderer>();
            ASSERT_NE(sr, nullptr) << path;
            ASSERT_TRUE(sr->sprite()) << path << " " << layer.Get()->Name();
            EXPECT_NE(layer.Get()->GetComponentInChildren<wg::Tiling>(), nullptr);
        }
        Draw();
        // Nothing of the camera's clear colour shows through: the layers cover the view.
        const eng::Color clear = camera->backgroundColor;
        // Converts the clear colour from the 0 to 1 scale to bytes with rounding, so it compares
        // exactly with a read pixel: 0.2 becomes 51.
        const wgtest::Rgb cc{static_cast<int>(std::lround(clear.r * 255)), static_cast<int>(std::lround(clear.g * 255)),
                             static_cast<int>(std::lround(clear.b * 255))};
        // Samples a grid of 12 by 12 points, x from 0 to 176 and y from 0 to 99. The match is
        // exact, so artwork that has precisely the clear colour at a sample point fails as well.
        for (int y = 0; y < 108; y += 9)
            for (int x = 0; x < 192; x += 16) ASSERT_NE(At(x, y), cc) << path << " at " << x << "," << y;
        looks.push_back(Mean(pixels));
        // Destroyed at once, not at the end of a frame, so the next chapter is drawn without this
        // one's layers in the scene.
        engine.DestroyImmediate(bg);
    }
    // Compares each pair once, 21 pairs for seven chapters. Index 0 holds chapter 1, hence the + 1
    // in the message.
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b) {
            // Sum of the channel differences on the 0 to 255 scale. Means of (100, 120, 140) and
            // (110, 125, 150) give 10 + 5 + 10 = 25 and pass; a sum of exactly 20 fails.
            double d = 0;
            for (int k = 0; k < 3; ++k) d += std::fabs(looks[a][k] - looks[b][k]);
            EXPECT_GT(d, 20) << "chapters " << a + 1 << " and " << b + 1 << " look alike";
        }
}

TEST_F(BackgroundContent, BattlefieldSpawnPointsLieOnBothSidesBeyondTheWarnDistance) {
    auto t = eng::Resources::LoadTemplate("Scenes/Battlefield");
    ASSERT_TRUE(t);
    eng::GameObject* field = t->Instantiate();
    auto* wave = field->transform().Find("UIWave");
    ASSERT_NE(wave, nullptr);
    auto* spawner = wave->gameObject().GetComponent<wg::EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_GE(spawner->spawnPoints.size(), 2u);
    int left = 0, right = 0;
    for (auto& p : spawner->spawnPoints) {
        ASSERT_TRUE(p.Get());
        const eng::Vec3 at = p.Get()->transform().Position();
        // Each comparison adds 0 or 1. A point within the warn distance, or exactly on it, counts
        // for neither side.
        left += at.x < -wg::EnemyWarner::kWarnDistance;
        right += at.x > wg::EnemyWarner::kWarnDistance;
        EXPECT_FLOAT_EQ(at.z, at.y) << "depth equals ground height";
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // The two counts add up to the number of points only if none lies in the band around x = 0, so
    // one misplaced point is enough to fail here.
    EXPECT_EQ(left + right, static_cast<int>(spawner->spawnPoints.size()));
    auto* warner = wave->gameObject().GetComponent<wg::EnemyWarner>();
    ASSERT_NE(warner, nullptr);
    EXPECT_TRUE(warner->leftWarner.Get());
    EXPECT_TRUE(warner->rightWarner.Get());
}
