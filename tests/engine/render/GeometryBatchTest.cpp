// Textured quads batched for an accelerated renderer: cut to their texture's alpha they still map
// every texel where it was, and a frame drawn through the batch shows the same pixels as the same
// draws made one SDL copy at a time, with draw order, blend modes, clip changes, fills and textures
// destroyed mid-frame all kept. The pixel cases run on SDL's OpenGL renderer in an off-screen
// window (Mesa's software OpenGL where there is no GPU).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/render/GeometryBatch.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/sdlRenderer.h"

namespace {

using namespace eng;

// The affine map from a queued quad's screen positions to its texture coordinates, solved from
// three corners; evaluated at `p`.
SDL_FPoint UvAt(const SDL_Vertex c[4], SDL_FPoint p) {
    const float ax = c[1].position.x - c[0].position.x, ay = c[1].position.y - c[0].position.y;
    const float bx = c[3].position.x - c[0].position.x, by = c[3].position.y - c[0].position.y;
    const float det = ax * by - ay * bx;
    const float px = p.x - c[0].position.x, py = p.y - c[0].position.y;
    const float s = (px * by - py * bx) / det, t = (ax * py - ay * px) / det;
    return {c[0].tex_coord.x + s * (c[1].tex_coord.x - c[0].tex_coord.x) + t * (c[3].tex_coord.x - c[0].tex_coord.x),
            c[0].tex_coord.y + s * (c[1].tex_coord.y - c[0].tex_coord.y) + t * (c[3].tex_coord.y - c[0].tex_coord.y)};
}

// Cut to the alpha, a quad keeps the mapping of the whole one, and covers the alpha with a texel of
// margin (clamped to the source rectangle).
TEST(GeometryBatchCorners, TrimmedQuadsMapTexelsWhereTheWholeQuadDoes) {
    constexpr int kTexW = 64, kTexH = 48;
    struct Case {
        const char* what;
        SDL_Rect src;
        SDL_FRect dst;
        float angle;
        SDL_FPoint center;
        bool flipX, flipY;
        SDL_Rect alpha;       // x0, y0, x1, y1
        SDL_Rect kept;        // the source texels the trimmed quad covers: x0, y0, x1, y1
    };
    const Case cases[] = {
        {"plain", {0, 0, 64, 48}, {10, 20, 64, 48}, 0, {}, false, false, {10, 8, 30, 40}, {9, 7, 31, 41}},
        {"scaled", {0, 0, 64, 48}, {-5, 3, 160, 72}, 0, {}, false, false, {10, 8, 30, 40}, {9, 7, 31, 41}},
        {"mirrored across", {0, 0, 64, 48}, {10, 20, 128, 48}, 0, {}, true, false, {2, 0, 20, 48}, {1, 0, 21, 48}},
        {"mirrored down", {0, 0, 64, 48}, {10, 20, 64, 96}, 0, {}, false, true, {0, 30, 64, 47}, {0, 29, 64, 48}},
        {"turned about a pivot", {0, 0, 64, 48}, {100, 50, 96, 72}, 37, {12, 60}, false, false, {10, 8, 30, 40},
         {9, 7, 31, 41}},
        {"turned and mirrored", {0, 0, 64, 48}, {100, 50, 64, 48}, -120, {32, 24}, true, true, {40, 1, 63, 20},
         {39, 0, 64, 21}},
        {"a source part", {16, 8, 32, 32}, {0, 0, 48, 48}, 15, {24, 24}, true, false, {10, 8, 30, 40}, {16, 8, 31, 40}},
        {"alpha everywhere", {0, 0, 64, 48}, {3, 4, 50, 30}, 10, {5, 5}, false, false, {0, 0, 64, 48}, {0, 0, 64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchQuad q;
        q.src = c.src, q.dst = c.dst, q.angle = c.angle, q.center = c.center, q.flipX = c.flipX, q.flipY = c.flipY;
        SDL_Vertex whole[4], cut[4];
        ASSERT_TRUE(GeometryBatch::Corners(q, kTexW, kTexH, whole));
        q.trim = true;
        q.x0 = c.alpha.x, q.y0 = c.alpha.y, q.x1 = c.alpha.w, q.y1 = c.alpha.h;
        ASSERT_TRUE(GeometryBatch::Corners(q, kTexW, kTexH, cut));
        float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
        for (const SDL_Vertex& v : cut) {
            // Where the trimmed quad puts a corner, the whole quad samples the same texel.
            const SDL_FPoint uv = UvAt(whole, v.position);
            EXPECT_NEAR(uv.x * kTexW, v.tex_coord.x * kTexW, 1e-3f);
            EXPECT_NEAR(uv.y * kTexH, v.tex_coord.y * kTexH, 1e-3f);
            u0 = std::min(u0, v.tex_coord.x * kTexW), u1 = std::max(u1, v.tex_coord.x * kTexW);
            v0 = std::min(v0, v.tex_coord.y * kTexH), v1 = std::max(v1, v.tex_coord.y * kTexH);
        }
        EXPECT_NEAR(u0, c.kept.x, 1e-3f);
        EXPECT_NEAR(v0, c.kept.y, 1e-3f);
        EXPECT_NEAR(u1, c.kept.w, 1e-3f);
        EXPECT_NEAR(v1, c.kept.h, 1e-3f);
    }
    // No alpha at all, or none within the source rectangle: nothing to draw.
    BatchQuad q;
    q.src = {0, 0, 32, 48}, q.dst = {0, 0, 32, 48}, q.trim = true;
    SDL_Vertex out[4];
    q.x0 = q.y0 = q.x1 = q.y1 = 0;
    EXPECT_FALSE(GeometryBatch::Corners(q, kTexW, kTexH, out));
    q.x0 = 33, q.y0 = 0, q.x1 = 60, q.y1 = 48;
    EXPECT_FALSE(GeometryBatch::Corners(q, kTexW, kTexH, out));
    q.x0 = 32;  // the texel just beyond the source's right edge still reaches it through the filter
    EXPECT_TRUE(GeometryBatch::Corners(q, kTexW, kTexH, out));
}

// The packer places rectangles within its square without overlap, says so when one no longer
// fits, and has all its room again after a reset.
TEST(SpriteAtlasPacker, PacksWithinBoundsWithoutOverlapUntilFull) {
    ShelfPacker packer(256);
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    const int sizes[][2] = {{40, 30}, {66, 70}, {12, 12}, {256, 20}, {30, 28}, {100, 31}, {1, 1}, {70, 66}};
    long area = 0;
    for (int round = 0; round < 40; ++round) {
        const auto& s = sizes[round % 8];
        int x = -1, y = -1;
        if (!packer.Allocate(s[0], s[1], x, y)) continue;
        placed.push_back({x, y, s[0], s[1]});
        area += static_cast<long>(s[0]) * s[1];
    }
    ASSERT_GT(placed.size(), 8u);
    EXPECT_GT(area, 256L * 256 / 2) << "the square is used to more than half before it is full";
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 256 && a.y + a.h <= 256) << a.x << "," << a.y;
        for (size_t j = 0; j < i; ++j) {
            const Placed& b = placed[j];
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << "#" << i << " overlaps #" << j;
        }
    }
    int x = 0, y = 0;
    EXPECT_FALSE(packer.Allocate(200, 200, x, y)) << "full";
    EXPECT_FALSE(packer.Allocate(257, 1, x, y)) << "wider than the square";
    EXPECT_FALSE(packer.Allocate(0, 5, x, y));
    packer.Reset();
    ASSERT_TRUE(packer.Allocate(256, 256, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

constexpr int kW = 160, kH = 120;

std::string Svg(const std::string& name, const std::string& body, int w, int h) {
    const std::string file = wgtest::TempDir("geometry-batch") + "/" + name + ".svg";
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\">"
                        << body << "</svg>";
    return file;
}

// An app host with a window on SDL's OpenGL renderer, drawn off screen.
class GlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* was = std::getenv("SDL_VIDEODRIVER");
        if (was) saved_ = was;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppConfig config{.headless = false, .width = kW, .height = kH};
        config.windowWidth = kW;
        config.windowHeight = kH;
        config.vsync = false;
        config.renderer = "opengl";
        config.audio = false;
        host = std::make_unique<AppHost>(config);
        if (!host->Ok()) GTEST_SKIP() << "no OpenGL renderer here: " << host->Error();
    }
    void TearDown() override {
        SdlSetBatching(true);
        host.reset();
        Application::SetHeadless(true);
        if (saved_.empty()) unsetenv("SDL_VIDEODRIVER");
        else setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    }
    Renderer& r() { return *host->renderer(); }

    Engine engine;
    std::unique_ptr<AppHost> host;
    std::string saved_;
};

// Per channel: the largest difference between two frames, and how many pixels differ at all.
struct Difference {
    int most = 0;
    int pixels = 0;
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int m = 0;
        for (int k = 0; k < 4; ++k) m = std::max(m, std::abs(a[i + k] - b[i + k]));
        d.most = std::max(d.most, m);
        d.pixels += m > 0;
    }
    return d;
}

TEST_F(GlWindow, BatchedFrameShowsTheSamePixelsAsOneCopyPerDraw) {
    ASSERT_TRUE(host->RendererName().starts_with("opengl")) << host->RendererName();
    // A sprite with a wide transparent border and soft edges, a second one, and an opaque one.
    auto sprite = r().LoadTexture(
        Svg("sprite",
            "<rect x='9' y='7' width='21' height='15' fill='#e03020' stroke='#2040f0' stroke-width='2'/>"
            "<circle cx='30' cy='12' r='5' fill='#20ff60' fill-opacity='0.6'/>",
            44, 30),
        1);
    auto other = r().LoadTexture(Svg("other", "<ellipse cx='16' cy='10' rx='14' ry='8' fill='#ffd020'/>", 32, 20), 1);
    auto opaque = r().LoadTexture(
        Svg("opaque",
            "<defs><linearGradient id='g'><stop offset='0' stop-color='#103080'/><stop offset='1' "
            "stop-color='#f0a040'/></linearGradient></defs><rect width='24' height='24' fill='url(#g)'/>",
            24, 24),
        1);
    ASSERT_TRUE(sprite && other && opaque);
    const Rect all{0, 0, 44, 30};
    auto frame = [&] {
        r().Clear({0.3f, 0.35f, 0.4f, 1});
        // A run of one texture: scaled, turned, mirrored, tinted, a source part.
        r().DrawTexture(*sprite, all, {4, 4, 66, 45}, {1, 1, 1, 1}, BlendMode::Alpha);
        r().DrawTexture(*sprite, all, {30, 10, 44, 30}, {1, 0.5f, 0.5f, 0.8f}, BlendMode::Alpha, 30, {22, 15}, true);
        r().DrawTexture(*sprite, {8, 6, 24, 18}, {60, 50, 48, 36}, {1, 1, 1, 1}, BlendMode::Alpha, 90, {0, 0}, false, true);
        // A source rectangle rounded up past the texture's edge, as a sprite's raster rectangle can be.
        r().DrawTexture(*other, {0, 0, 34, 21}, {118, 2, 40, 25}, {1, 1, 1, 1}, BlendMode::Alpha);
        // Another texture over it, added; then the first one again over that: the order shows.
        r().DrawTexture(*other, {0, 0, 32, 20}, {20, 20, 64, 40}, {1, 1, 1, 0.7f}, BlendMode::Additive, -15, {32, 20});
        r().DrawTexture(*sprite, all, {26, 22, 44, 30}, {0.5f, 1, 1, 1}, BlendMode::Alpha);
        // A clip rectangle in the middle of a run of one texture.
        const Rect clip{90, 10, 40, 40};
        r().SetClipRect(&clip);
        r().DrawTexture(*sprite, all, {80, 0, 88, 60}, {1, 1, 1, 1}, BlendMode::Alpha);
        r().SetClipRect(nullptr);
        r().DrawTexture(*sprite, all, {100, 30, 44, 30}, {1, 1, 0.3f, 1}, BlendMode::Alpha, 200, {10, 10});
        // A fill between two quads of one texture.
        r().FillRect({95, 60, 50, 40}, {0, 0, 0, 0.5f});
        r().DrawTexture(*sprite, all, {110, 70, 44, 30}, {1, 1, 1, 1}, BlendMode::Alpha, 10, {22, 15});
        // An opaque texture covering, and the same drawn translucent.
        r().DrawTexture(*opaque, {0, 0, 24, 24}, {2, 80, 36, 36}, {1, 1, 1, 1}, BlendMode::Alpha);
        r().DrawTexture(*opaque, {0, 0, 24, 24}, {30, 84, 24, 24}, {1, 1, 1, 0.5f}, BlendMode::Alpha, 45, {12, 12});
        // A texture that goes away before the frame is shown.
        if (auto temp = r().LoadTexture(Svg("temp", "<rect x='2' y='2' width='12' height='12' fill='#ff00ff'/>", 16, 16), 1))
            r().DrawTexture(*temp, {0, 0, 16, 16}, {60, 92, 24, 24}, {1, 1, 1, 1}, BlendMode::Alpha);
        r().DropTextureCache();
        return r().ReadPixels();
    };
    SdlSetBatching(false);
    const RenderCounts before = SdlRenderCounts();
    const std::vector<uint8_t> copies = frame();
    EXPECT_EQ(SdlRenderCounts().batchedQuads, before.batchedQuads) << "batching off queues nothing";
    SdlSetBatching(true);
    const RenderCounts start = SdlRenderCounts();
    const std::vector<uint8_t> batched = frame();
    const RenderCounts end = SdlRenderCounts();
    ASSERT_EQ(copies.size(), static_cast<size_t>(kW) * kH * 4);
    ASSERT_EQ(batched.size(), copies.size());
    EXPECT_EQ(end.batchedQuads - start.batchedQuads, 12u);
    // The small rasters share an atlas page, so runs break only at blend modes and other draws:
    // sprite x3, other | other (added) | sprite | (clip) sprite | (clip off) sprite | (fill) sprite |
    // opaque covering | opaque blended | temp, whose raster written into the page mid-frame has
    // what was queued of the page drawn first.
    EXPECT_EQ(end.batchCalls - start.batchCalls, 9u);
    // The picture is there, and the same: the quads are cut to their alpha, so the filter may
    // weigh an edge texel a rounding step differently at a few pixels.
    const Difference d = Compare(copies, batched);
    EXPECT_LE(d.most, 1) << d.pixels << " pixels differ";
    EXPECT_LE(d.pixels, kW * kH / 200) << d.pixels << " pixels differ";
    const uint8_t* magenta = &batched[(static_cast<size_t>(104) * kW + 72) * 4];
    EXPECT_GT(magenta[0], 200);
    EXPECT_LT(magenta[1], 40);
    EXPECT_GT(magenta[2], 200);
}

} // namespace
