// Rotated copies on the headless software renderer are drawn by the engine's quad rasterizer.
// Where SDL's own rotated copy is exact (quarter turns at whole pixels) both must give the same
// pixels; at other angles they may differ only along the quad's edges, where SDL cuts the
// position and size to whole pixels and resamples twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftQuad.h"
#include "engine/render/sdlRenderer.h"

namespace {

using namespace eng;

constexpr int kW = 120, kH = 100;

// A 40x40 picture of four coloured quadrants and a darker corner square, so any turn or mirror
// shows; `alpha` below 1 makes the top half translucent.
std::shared_ptr<Texture> Pattern(Renderer& r, const std::string& name, float alpha) {
    std::string file = wgtest::TempDir("soft-quad") + "/" + name + ".svg";
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
        << "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#e02010\" fill-opacity=\"" << alpha << "\"/>"
        << "<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#10c040\" fill-opacity=\"" << alpha << "\"/>"
        << "<rect x=\"0\" y=\"20\" width=\"20\" height=\"20\" fill=\"#2040e0\"/>"
        << "<rect x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"#f0e020\"/>"
        << "<rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#301008\"/>"
        << "</svg>";
    out.close();
    return r.LoadTexture(file, 1);
}

struct Draw {
    Rect dst;
    float angle = 0;
    Vec2 center;
    bool flipX = false, flipY = false;
    Color color = Color::White();
    BlendMode blend = BlendMode::Alpha;
};

class SoftQuad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Ok()) << host.Error(); }
    void TearDown() override { SdlSetOwnQuads(true); }

    // The frame with one draw over a grey backdrop, by the engine's rasterizer or by SDL.
    std::vector<uint8_t> Frame(Texture& t, const Draw& d, bool own, const Rect* clip = nullptr) {
        Renderer& r = *host.renderer();
        SdlSetOwnQuads(own);
        r.Clear({0.3f, 0.3f, 0.35f, 1});
        if (clip) r.SetClipRect(clip);
        r.DrawTexture(t, {0, 0, float(t.Width()), float(t.Height())}, d.dst, d.color, d.blend, d.angle, d.center,
                      d.flipX, d.flipY);
        r.SetClipRect(nullptr);
        return r.ReadPixels();
    }

    static int Diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
        int m = 0;
        for (int k = 0; k < 4; ++k) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4 + k;
            m = std::max(m, std::abs(int(a[i]) - int(b[i])));
        }
        return m;
    }

    Engine engine;
    AppHost host{{.headless = true, .width = kW, .height = kH}};
};

} // namespace

TEST_F(SoftQuad, QuarterTurnsAndMirrorsAtWholePixelsMatchSdl) {
    Renderer& r = *host.renderer();
    auto opaque = Pattern(r, "opaque", 1.f), translucent = Pattern(r, "translucent", 0.5f);
    ASSERT_TRUE(opaque && translucent);
    struct Case {
        const char* name;
        Texture* texture;
        Draw draw;
        int tolerance;  // SDL's blitter rounds translucent blends its own way, by one step at most
    };
    const Rect at{30, 20, 40, 40};
    const Case cases[] = {
        {"90", opaque.get(), {at, 90, {20, 20}}, 0},
        {"180", opaque.get(), {at, 180, {20, 20}}, 0},
        {"270", opaque.get(), {at, 270, {20, 20}}, 0},
        {"-90 mirrored", opaque.get(), {at, -90, {20, 20}, true}, 0},
        {"90 upside down", opaque.get(), {at, 90, {20, 20}, false, true}, 0},
        {"180 about a corner", opaque.get(), {{60, 50, 40, 40}, 180, {0, 0}}, 0},
        {"90 tinted", opaque.get(), {at, 90, {20, 20}, false, false, {1, 0.5f, 0.25f, 1}}, 1},
        {"90 faded", opaque.get(), {at, 90, {20, 20}, false, false, {1, 1, 1, 0.6f}}, 1},
        {"90 translucent", translucent.get(), {at, 90, {20, 20}}, 1},
        {"90 added", translucent.get(), {at, 90, {20, 20}, false, false, Color::White(), BlendMode::Additive}, 1},
    };
    const auto backdrop = Frame(*opaque, {{-100, -100, 1, 1}}, true);  // nothing lands on screen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sdl = Frame(*c.texture, c.draw, false), own = Frame(*c.texture, c.draw, true);
        ASSERT_EQ(sdl.size(), own.size());
        int worst = 0, changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                worst = std::max(worst, Diff(sdl, own, x, y));
                changed += Diff(own, backdrop, x, y) > 0;
            }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_GT(changed, 1000) << "the quad was drawn";
    }
}

TEST_F(SoftQuad, OtherAnglesDifferFromSdlOnlyAlongTheEdges) {
    Renderer& r = *host.renderer();
    auto opaque = Pattern(r, "opaque", 1.f);
    ASSERT_TRUE(opaque);
    for (float angle : {17.f, 30.f, 135.f, -62.f}) {
        SCOPED_TRACE(angle);
        const Draw d{{40, 30, 40, 40}, angle, {20, 20}};
        const auto sdl = Frame(*opaque, d, false), own = Frame(*opaque, d, true);
        const float rad = angle * 3.14159265f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
        int inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The pixel centre in the picture's own frame, and its distance from the edges
                // of the picture and of the quadrants.
                const float px = x + 0.5f - 60, py = y + 0.5f - 50;
                const float lx = px * cs + py * sn + 20, ly = -px * sn + py * cs + 20;
                const float edge = std::min({lx, ly, 40 - lx, 40 - ly});
                const float seam = std::min({std::fabs(lx - 20), std::fabs(ly - 20), std::fabs(lx - 6), std::fabs(ly - 6)});
                const uint8_t* p = &own[(static_cast<size_t>(y) * kW + x) * 4];
                if (edge < -1.f) {
                    EXPECT_EQ(Diff(own, sdl, x, y), 0) << "outside the quad at " << x << "," << y;
                    EXPECT_EQ(p[0], 77) << "backdrop at " << x << "," << y;
                } else if (edge > 1.5f && seam > 1.5f) {
                    ++inside;
                    EXPECT_EQ(Diff(own, sdl, x, y), 0) << "inside the quad at " << x << "," << y;
                    const bool top = ly < 20, left = lx < 20;
                    const int red = lx < 6 && ly < 6 ? 0x30 : top ? (left ? 0xe0 : 0x10) : (left ? 0x20 : 0xf0);
                    EXPECT_EQ(p[0], red) << "picture at " << x << "," << y;
                }
            }
        EXPECT_GT(inside, 900);
    }
}

TEST_F(SoftQuad, RotatedCopiesKeepToTheClipRectangle) {
    Renderer& r = *host.renderer();
    auto opaque = Pattern(r, "opaque", 1.f);
    ASSERT_TRUE(opaque);
    const Rect clip{52, 42, 16, 16};  // wholly inside the turned quad
    const Draw d{{40, 30, 40, 40}, 30, {20, 20}};
    const auto plain = Frame(*opaque, {{-100, -100, 1, 1}}, true);  // nothing drawn on screen
    const auto own = Frame(*opaque, d, true, &clip);
    int inClip = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool in = x >= 52 && x < 68 && y >= 42 && y < 58;
            if (!in) {
                EXPECT_EQ(Diff(own, plain, x, y), 0) << "outside the clip at " << x << "," << y;
            } else {
                inClip += Diff(own, plain, x, y) > 0;
            }
        }
    EXPECT_EQ(inClip, 16 * 16);
}

TEST(SoftQuadRaster, SharedEdgesAreDrawnOnce) {
    // Two translucent quads side by side, turned together about their common corner: a pixel on
    // their shared edge is blended by one of them only, and none between them is missed.
    constexpr int w = 64, h = 64;
    std::vector<uint32_t> target(w * h, 0xff000000u);
    const uint8_t texel[4] = {255, 255, 255, 128};
    const soft::Image image{texel, 1, 1, 4};
    const soft::Target t{reinterpret_cast<uint8_t*>(target.data()), w, h, w * 4};
    for (float angle : {0.f, 11.f, 45.f, 73.f}) {
        std::fill(target.begin(), target.end(), 0xff000000u);
        soft::Quad a{0, 0, 1, 1, 12.3f, 20.1f, 20, 20, angle, 20, 0};
        soft::Quad b = a;
        b.dx += 20, b.cx = 0;
        soft::DrawQuad(t, {0, 0, w, h}, image, a);
        soft::DrawQuad(t, {0, 0, w, h}, image, b);
        int once = 0;
        for (uint32_t p : target) {
            const uint32_t red = p >> 16 & 0xff;
            EXPECT_TRUE(red == 0 || red == 128) << "a pixel blended twice: " << red;
            once += red == 128;
        }
        // The two quads cover 800 square pixels: the pixels whose centres they hold come close.
        EXPECT_NEAR(once, 800, 40) << angle;
    }
}

TEST_F(SoftQuad, TranslucentFillsMatchSdl) {
    // A dim over a varied backdrop, drawn through SDL's blended fill and through the tables made
    // from it, cut to whole pixels and clipped alike.
    Renderer& r = *host.renderer();
    auto pattern = Pattern(r, "fill-backdrop", 0.5f);
    ASSERT_TRUE(pattern);
    struct Case {
        Rect rect;
        Color color;
        bool clipped;
    };
    const Case cases[] = {
        {{0, 0, float(kW), float(kH)}, {0, 0, 0, 0.6f}, false},
        {{5.7f, 3.2f, 100.6f, 80.9f}, {0.9f, 0.4f, 0.1f, 0.35f}, false},
        {{-20, -10, 150, 90}, {1, 1, 1, 0.02f}, true},
    };
    auto frame = [&](const Case& c, bool own) {
        SdlSetOwnQuads(own);
        r.Clear({0.1f, 0.5f, 0.8f, 1});
        for (int i = 0; i < 3; ++i)
            r.DrawTexture(*pattern, {0, 0, 40, 40}, {float(i * 37), float(i * 23), 60, 60}, {1, 1, 1, 1}, BlendMode::Alpha);
        const Rect clip{30, 20, 50, 50};
        if (c.clipped) r.SetClipRect(&clip);
        r.FillRect(c.rect, c.color);
        r.SetClipRect(nullptr);
        return r.ReadPixels();
    };
    for (const Case& c : cases) {
        const auto sdl = frame(c, false), own = frame(c, true);
        ASSERT_EQ(sdl.size(), own.size());
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) differ += Diff(sdl, own, x, y) > 0;
        EXPECT_EQ(differ, 0) << c.rect.x << "," << c.rect.y;
    }
}
