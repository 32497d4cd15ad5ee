// What keeps frames cheap must not change what they show: draws skipped off the screen, opaque
// textures copied without blending, rasters and resampled copies kept between frames. Each case
// checks the pixels or the work counted by the backend.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/sdlRenderer.h"

namespace {

using namespace eng;

constexpr int kW = 320, kH = 240;

std::string Svg(const std::string& name, int w, int h, const char* fill, const char* opacity = "1") {
    const std::string file = wgtest::TempDir("draw-cost") + "/" + name + ".svg";
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
                        << "\"><rect width=\"" << w << "\" height=\"" << h << "\" fill=\"" << fill
                        << "\" fill-opacity=\"" << opacity << "\"/></svg>";
    return file;
}

class DrawCost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Ok()) << host.Error(); }
    Renderer& r() { return *host.renderer(); }
    int At(const std::vector<uint8_t>& px, int x, int y, int c) const {
        return px[(static_cast<size_t>(y) * kW + x) * 4 + c];
    }
    Engine engine;
    AppHost host{{.headless = true, .width = kW, .height = kH}};
};

// Draws that reach the screen by a corner only, rotated or not, are still drawn.
TEST_F(DrawCost, DrawsReachingTheScreenByACornerAreDrawn) {
    auto tex = r().LoadTexture(Svg("red", 40, 20, "#ff0000"), 1);
    ASSERT_TRUE(tex);
    struct Case {
        const char* what;
        Rect dst;
        float angle;
        Vec2 center;
        int x, y;  // a screen pixel the draw covers
    };
    const Case cases[] = {
        {"hanging off the left", {-38, 100, 40, 20}, 0, {}, 1, 110},
        {"hanging off the bottom right", {kW - 3, kH - 3, 40, 20}, 0, {}, kW - 2, kH - 2},
        // Its rectangle lies wholly left of the screen; turned a quarter about its right end it
        // swings up onto the screen's left column.
        {"turned onto the screen", {-41, 100, 40, 20}, 90, {40, 10}, 3, 90},
        // Above the screen; turned by 45 degrees about its middle, its lowest corner reaches y 7.
        {"turned by 45 degrees over the top", {100, -24, 40, 20}, 45, {20, 10}, 127, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r().Clear({0, 0, 0, 1});
        r().DrawTexture(*tex, {0, 0, 40, 20}, c.dst, {1, 1, 1, 1}, BlendMode::Alpha, c.angle, c.center);
        const auto px = r().ReadPixels();
        EXPECT_GT(At(px, c.x, c.y, 0), 200) << "red at " << c.x << "," << c.y;
    }
    // Wholly outside, rotated or not: nothing drawn, and nothing drawn inside a clip that misses it.
    r().Clear({0, 0, 0, 1});
    r().DrawTexture(*tex, {0, 0, 40, 20}, {-100, 50, 40, 20}, {1, 1, 1, 1}, BlendMode::Alpha, 30, {20, 10});
    const Rect clip{0, 0, 50, 50};
    r().SetClipRect(&clip);
    r().DrawTexture(*tex, {0, 0, 40, 20}, {100, 100, 40, 20}, {1, 1, 1, 1}, BlendMode::Alpha);
    r().SetClipRect(nullptr);
    const auto px = r().ReadPixels();
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i], 0) << "pixel " << i / 4;
}

// An opaque texture at full alpha covers what is under it; with any transparency it blends.
TEST_F(DrawCost, OpaqueTexturesCoverAndTranslucentOnesBlend) {
    struct Case {
        const char* what;
        const char* opacity;
        float alpha;
        int red, blue;  // at the middle, over a blue screen
    };
    const Case cases[] = {
        {"opaque", "1", 1.f, 255, 0},
        {"opaque at half alpha", "1", 0.5f, 128, 127},
        {"half transparent art", "0.5", 1.f, 128, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tex = r().LoadTexture(Svg(std::string("red-") + c.opacity, 64, 64, "#ff0000", c.opacity), 1);
        ASSERT_TRUE(tex);
        r().Clear({0, 0, 1, 1});
        r().DrawTexture(*tex, {0, 0, 64, 64}, {100, 100, 64, 64}, {1, 1, 1, c.alpha}, BlendMode::Alpha);
        const auto px = r().ReadPixels();
        EXPECT_NEAR(At(px, 132, 132, 0), c.red, 2);
        EXPECT_NEAR(At(px, 132, 132, 2), c.blue, 2);
        EXPECT_EQ(At(px, 10, 10, 2), 255) << "the screen around it untouched";
    }
}

// A sprite drawn at sizes that move between raster steps (a health bar's fill) rasterizes each
// step once; the frames after make no texture at all.
TEST_F(DrawCost, SpriteSizesMovingBetweenStepsRasterizeEachOnce) {
    auto sprite = Sprite::FromFile(Svg("bar", 100, 10, "#00ff00"));
    const float densities[] = {1.f, 0.5f, 0.25f, 0.75f};
    for (float d : densities) ASSERT_TRUE(sprite->TextureFor(d));
    const RenderCounts before = SdlRenderCounts();
    for (int frame = 0; frame < 20; ++frame)
        for (float d : densities) {
            Texture* t = sprite->TextureFor(d);
            ASSERT_TRUE(t);
            EXPECT_NEAR(t->Scale(), Sprite::RasterScaleFor(d), 0.01f);
        }
    const RenderCounts after = SdlRenderCounts();
    EXPECT_EQ(after.rasters - before.rasters, 0u);
    EXPECT_EQ(after.textures - before.textures, 0u);
}

// A large layer whose drawn size crosses into another raster step (a camera easing its zoom) goes
// on with the raster it has while the new one is made off the frame; the new one comes into use
// on the same frame whether its thread was quick or slow, is rasterized once, and the layer going
// back and forth across the step makes no raster again.
TEST_F(DrawCost, ALargeLayerChangingStepIsRasterizedOffTheFrame) {
    auto switchFrame = [&](const char* name, bool slowFrames) {
        // Larger than the cache keeps once no sprite draws it.
        auto sprite = Sprite::FromFile(Svg(name, 1200, 1000, "#2040ff"));
        r().Clear({0, 0, 0, 1});
        Texture* first = sprite->TextureFor(1.f);
        EXPECT_TRUE(first && first->Scale() == 1.f) << "the first raster is made at once";
        const RenderCounts before = SdlRenderCounts();
        int at = -1;
        for (int frame = 0; frame < 40 && at < 0; ++frame) {
            r().Clear({0, 0, 0, 1});
            Texture* t = sprite->TextureFor(1.25f);
            if (!t) return -2;
            if (t->Scale() > 1.f) at = frame;
            // Frames slower than the rasterizing thread.
            if (slowFrames && frame == 0) SDL_Delay(400);
        }
        EXPECT_EQ(SdlRenderCounts().rasters - before.rasters, 1u) << "one raster at the new size";
        const RenderCounts settled = SdlRenderCounts();
        for (int frame = 0; frame < 6; ++frame) {
            r().Clear({0, 0, 0, 1});
            EXPECT_EQ(sprite->TextureFor(frame % 2 ? 1.25f : 1.f)->Scale(), frame % 2 ? 1.25f : 1.f);
        }
        EXPECT_EQ(SdlRenderCounts().rasters - settled.rasters, 0u) << "back and forth across the step";
        return at;
    };
    const int quick = switchFrame("layer-quick", false), slow = switchFrame("layer-slow", true);
    EXPECT_GT(quick, 0) << "drawn with the old raster first";
    EXPECT_EQ(quick, slow);
}

// A large layer drawn scaled, as two tiles side by side one mirrored. Drawn by SDL, each tile gets
// its own resampled copy (the two do not push each other out), and then the frames make no
// texture; drawn by the engine's blitter, which stretches as it copies, no frame makes one.
TEST_F(DrawCost, MirroredTilesOfAScaledLayerKeepTheirCopies) {
    auto tex = r().LoadTexture(Svg("layer", 1400, 1000, "#808080"), 1);
    ASSERT_TRUE(tex);
    auto frame = [&] {
        r().Clear({0, 0, 0, 1});
        r().DrawTexture(*tex, {0, 0, 1400, 1000}, {-540, 0, 700, 500}, {1, 1, 1, 1}, BlendMode::Alpha);
        r().DrawTexture(*tex, {0, 0, 1400, 1000}, {160, 0, 700, 500}, {1, 1, 1, 1}, BlendMode::Alpha, 0, {}, true);
    };
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "engine's blitter" : "SDL");
        SdlSetOwnQuads(own);
        const RenderCounts start = SdlRenderCounts();
        for (int i = 0; i < 10; ++i) frame();
        const RenderCounts warm = SdlRenderCounts();
        if (own)
            EXPECT_EQ(warm.textures - start.textures, 0u) << "no resampled copies";
        else
            EXPECT_GE(warm.textures - start.textures, 2u) << "a resampled copy for each tile";
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(SdlRenderCounts().textures - warm.textures, 0u);
        const auto px = r().ReadPixels();
        EXPECT_NEAR(At(px, 100, 100, 0), 128, 2);
        EXPECT_NEAR(At(px, 200, 100, 0), 128, 2);
    }
    SdlSetOwnQuads(true);
}

// The renderer is chosen by name; a name SDL does not know stops the start with a clear error,
// and a headless run only draws in software.
TEST(RendererChoice, ByNameWithAClearErrorForAnUnknownOne) {
    struct Case {
        bool headless;
        const char* name;
        bool ok;
        const char* said;  // in the error, or the renderer's name
    };
    const Case cases[] = {
        {true, "", true, "software"},
        {true, "software", true, "software"},
        {true, "opengl", false, "software renderer"},
        {false, "software", true, "software"},
        {false, "no-such-renderer", false, "No renderer named \"no-such-renderer\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headless ? "headless " : "window ") + c.name);
        Engine engine;
        AppConfig config{.headless = c.headless, .width = 320, .height = 240};
        config.renderer = c.name;
        AppHost host(config);
        ASSERT_EQ(host.Ok(), c.ok) << host.Error();
        if (c.ok) EXPECT_EQ(host.RendererName(), c.said);
        else EXPECT_NE(host.Error().find(c.said), std::string::npos) << host.Error();
    }
}

} // namespace
