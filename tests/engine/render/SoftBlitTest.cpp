// Axis-aligned copies on the headless software renderer are drawn by the engine's blitter. It must
// land the same bytes SDL's software renderer lands for the same copy: stretched up and down,
// mirrored, tinted, faded, blended and added, cut by the screen's edges and by a clip rectangle.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <random>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/sdlRenderer.h"

namespace {

using namespace eng;

constexpr int kW = 160, kH = 120;

// A w x h PNG of noise: every channel random, alpha random where `translucent` (with runs of
// fully clear and fully opaque pixels, as drawn art has), else opaque.
std::shared_ptr<Texture> Noise(Renderer& r, const std::string& name, int w, int h, bool translucent, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    std::mt19937 rng(seed);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(rng());
            const unsigned pick = rng() % 4;
            p[3] = !translucent || pick == 0 ? 255 : pick == 1 ? 0 : static_cast<uint8_t>(rng());
        }
    const std::string file = wgtest::TempDir("soft-blit") + "/" + name + ".png";
    const bool saved = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return saved ? r.LoadTexture(file, 1) : nullptr;
}

struct Draw {
    const char* name;
    int texture;  // 0 translucent 24x20, 1 opaque 24x20, 2 translucent 7x5
    Rect src;
    Rect dst;
    Color color = Color::White();
    BlendMode blend = BlendMode::Alpha;
    bool flipX = false, flipY = false;
    bool clipped = false;
};

class SoftBlit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        Renderer& r = *host.renderer();
        textures = {Noise(r, "translucent", 24, 20, true, 1), Noise(r, "opaque", 24, 20, false, 2),
                    Noise(r, "small", 7, 5, true, 3)};
        backdrop = Noise(r, "backdrop", kW / 2, kH / 2, true, 4);
        for (auto& t : textures) ASSERT_TRUE(t);
        ASSERT_TRUE(backdrop);
    }
    void TearDown() override { SdlSetOwnQuads(true); }

    // The frame of one draw over a varied backdrop (translucent noise over a half-transparent
    // clear, so the target's colour and alpha both vary), drawn `times` times, by the engine's
    // blitter or by SDL.
    std::vector<uint8_t> Frame(const Draw& d, bool own, int times = 1) {
        Renderer& r = *host.renderer();
        SdlSetOwnQuads(own);
        for (int i = 0; i < times; ++i) {
            r.Clear({0.3f, 0.2f, 0.6f, 0.5f});
            // The backdrop itself is drawn by SDL, so both frames start alike.
            SdlSetOwnQuads(false);
            r.DrawTexture(*backdrop, {0, 0, kW / 2.f, kH / 2.f}, {0, 0, float(kW), float(kH)}, Color::White(),
                          BlendMode::Alpha);
            SdlSetOwnQuads(own);
            const Rect clip{31.5f, 22, 70, 61.2f};
            if (d.clipped) r.SetClipRect(&clip);
            Texture& t = *textures[static_cast<size_t>(d.texture)];
            r.DrawTexture(t, d.src, d.dst, d.color, d.blend, 0, {}, d.flipX, d.flipY);
            r.SetClipRect(nullptr);
        }
        return r.ReadPixels();
    }

    static int Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::string* first) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                if (a[i + k] != b[i + k]) {
                    if (n == 0 && first) {
                        const size_t p = i / 4;
                        *first = "first at " + std::to_string(p % kW) + "," + std::to_string(p / kW) + " channel " +
                                 std::to_string(k) + ": sdl " + std::to_string(a[i + k]) + " own " + std::to_string(b[i + k]);
                    }
                    ++n;
                    break;
                }
        return n;
    }

    Engine engine;
    AppHost host{{.headless = true, .width = kW, .height = kH}};
    std::vector<std::shared_ptr<Texture>> textures;
    std::shared_ptr<Texture> backdrop;
};

} // namespace

TEST_F(SoftBlit, CopiesLandTheBytesSdlLands) {
    const Rect whole{0, 0, 24, 20};
    const Color tint{1, 0.55f, 0.2f, 1}, faded{1, 1, 1, 0.45f}, both{0.7f, 0.9f, 0.4f, 0.6f};
    const Draw cases[] = {
        {"1:1 translucent", 0, whole, {40, 30, 24, 20}},
        {"1:1 opaque", 1, whole, {40, 30, 24, 20}},
        {"1:1 faded", 0, whole, {40, 30, 24, 20}, faded},
        {"1:1 tinted opaque", 1, whole, {40, 30, 24, 20}, tint},
        {"up 2.7x", 0, whole, {20, 10, 65, 54}},
        {"down to 0.4x", 0, whole, {50, 40, 10, 8}},
        {"wider and shorter", 0, whole, {30, 30, 70, 13}},
        {"narrower and taller", 0, whole, {30, 5, 15, 107}},
        {"taller, a little", 0, whole, {30, 30, 70, 23}, tint},
        {"opaque up", 1, whole, {12, 9, 91, 77}},
        {"opaque down tinted", 1, whole, {12, 9, 17, 11}, tint},
        {"tinted and faded", 0, whole, {20, 10, 60, 50}, both},
        {"added", 0, whole, {20, 10, 60, 50}, Color::White(), BlendMode::Additive},
        {"added faded", 0, whole, {20, 10, 60, 50}, faded, BlendMode::Additive},
        {"mirrored", 0, whole, {20, 10, 61, 47}, Color::White(), BlendMode::Alpha, true},
        {"upside down tinted", 0, whole, {20, 10, 61, 47}, tint, BlendMode::Alpha, false, true},
        {"mirrored both 1:1", 0, whole, {40, 30, 24, 20}, Color::White(), BlendMode::Alpha, true, true},
        {"part of the image", 0, {5, 3, 11, 9}, {30, 20, 50, 40}},
        {"part mirrored", 0, {5, 3, 11, 9}, {30, 20, 50, 40}, faded, BlendMode::Alpha, true},
        {"tiny source", 2, {0, 0, 7, 5}, {10, 10, 100, 90}},
        {"one texel wide", 2, {3, 0, 1, 5}, {10, 10, 40, 30}},
        {"between pixels", 0, whole, {20.7f, 10.4f, 60.6f, 50.9f}},
        // A sprite's rectangle a little wider than its raster, as rounding leaves it.
        {"source past the image", 0, {0, 0, 26, 20}, {-31.3f, 20, 170.2f, 60}},
        {"source past the image mirrored", 0, {0, 0, 26, 21}, {-31.3f, 20, 170.2f, 60}, faded, BlendMode::Alpha, true},
        {"off the left and top", 0, whole, {-37.3f, -21.8f, 90, 70}},
        {"off the right and bottom", 0, whole, {110.2f, 80.6f, 90, 70}, both},
        {"1:1 off the edges", 0, whole, {-9, 108, 24, 20}},
        {"clipped up", 0, whole, {20, 10, 65, 54}, Color::White(), BlendMode::Alpha, false, false, true},
        {"clipped mirrored down", 0, whole, {25, 15, 19, 16}, faded, BlendMode::Alpha, true, false, true},
        {"clipped 1:1", 0, whole, {20, 10, 24, 20}, Color::White(), BlendMode::Alpha, false, false, true},
        {"clipped and off the edge", 0, whole, {-30, 40, 120, 50}, tint, BlendMode::Alpha, false, false, true},
    };
    for (const Draw& d : cases) {
        SCOPED_TRACE(d.name);
        const auto sdl = Frame(d, false), own = Frame(d, true);
        ASSERT_EQ(sdl.size(), own.size());
        std::string first;
        EXPECT_EQ(Differ(sdl, own, &first), 0) << first;
        // The draw changed the frame: the comparison is not between two empty frames.
        const Draw none{"nothing", 0, whole, {-500, -500, 24, 20}};
        EXPECT_GT(Differ(Frame(none, false), sdl, nullptr), 20);
    }
}

TEST_F(SoftBlit, LargeCopiesMatchOnceTheirSizeHasSettled) {
    // A whole texture drawn large is resampled once its size repeats; both renderers draw it from
    // the same resampled pixels, mirrored or not.
    const Rect whole{0, 0, 24, 20};
    const Draw cases[] = {
        {"settled", 0, whole, {-100.4f, -80.7f, 600.3f, 520.6f}},
        {"settled mirrored", 0, whole, {-100.4f, -80.7f, 600.3f, 520.6f}, Color::White(), BlendMode::Alpha, true},
        {"settled opaque upside down", 1, whole, {-90, -70, 560, 530}, Color::White(), BlendMode::Alpha, false, true},
    };
    for (const Draw& d : cases) {
        SCOPED_TRACE(d.name);
        for (int times : {1, 9}) {
            const auto sdl = Frame(d, false, times), own = Frame(d, true, times);
            std::string first;
            EXPECT_EQ(Differ(sdl, own, &first), 0) << times << " draws: " << first;
        }
    }
}

TEST(SoftBlitStretch, SamplesLikeSdlsLinearStretch) {
    // SDL's linear stretch of a row of distinct values, read back pixel by pixel, against the
    // samples the blitter takes.
    for (const auto& [src, dst] : {std::pair{5, 13}, {13, 5}, {24, 65}, {1, 9}, {2, 2}, {40, 39}, {7, 100}}) {
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, src, 1, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, dst, 1, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(a && b);
        auto* in = static_cast<uint8_t*>(a->pixels);
        for (int i = 0; i < src; ++i) in[i * 4] = static_cast<uint8_t>(i * 255 / std::max(1, src - 1)), in[i * 4 + 3] = 255;
        ASSERT_EQ(SDL_SoftStretchLinear(a, nullptr, b, nullptr), 0);
        const auto* out = static_cast<const uint8_t*>(b->pixels);
        for (int i = 0; i < dst; ++i) {
            const soft::StretchTap t = soft::StretchSample(src, dst, i);
            const int want = (in[t.first * 4] * 128 * (128 - t.weight) + in[t.second * 4] * 128 * t.weight) >> 14;
            EXPECT_EQ(out[i * 4], want) << src << " -> " << dst << " at " << i;
        }
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
}

TEST_F(SoftBlit, ARepeatedBackdropIsRedrawnFromKeptPixels) {
    // Large layers drawn on a clear, frame after frame, under a small sprite that moves: once the
    // layers have repeated, the engine starts a frame from the pixels they left. Every frame must
    // still match SDL's: while a scaled layer's size settles, when a layer moves, when the clear
    // changes and when a layer goes missing. Each renderer gets textures of its own (the same
    // pixels), so neither inherits the other's settled sizes.
    Renderer& r = *host.renderer();
    struct Layers {
        std::shared_ptr<Texture> far, near;
    };
    const Layers forSdl{Noise(r, "far-sdl", 600, 540, false, 7), Noise(r, "near-sdl", 300, 260, true, 8)};
    const Layers forOwn{Noise(r, "far-own", 600, 540, false, 7), Noise(r, "near-own", 300, 260, true, 8)};
    ASSERT_TRUE(forSdl.far && forSdl.near && forOwn.far && forOwn.near);
    constexpr int kFrames = 30;
    auto frame = [&](int i, bool own) {
        const Layers& l = own ? forOwn : forSdl;
        SdlSetOwnQuads(own);
        r.Clear(i == 22 ? Color{0.9f, 0.1f, 0.1f, 1} : Color{0.1f, 0.2f, 0.3f, 1});
        r.DrawTexture(*l.far, {0, 0, 600, 540}, {-200, -150, 600, 540}, Color::White(), BlendMode::Alpha);
        if (i != 25)
            r.DrawTexture(*l.near, {0, 0, 300, 260}, {i == 15 ? -190.f : -180.5f, -170.2f, 560.6f, 500.3f},
                          Color::White(), BlendMode::Alpha, 0, {}, true);
        r.DrawTexture(*textures[0], {0, 0, 24, 20}, {float(10 + 3 * i), 30, 40, 33}, Color::White(), BlendMode::Alpha);
        return r.ReadPixels();
    };
    std::vector<std::vector<uint8_t>> sdl;
    for (int i = 0; i < kFrames; ++i) sdl.push_back(frame(i, false));
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        const auto own = frame(i, true);
        std::string first;
        EXPECT_EQ(Differ(sdl[static_cast<size_t>(i)], own, &first), 0) << first;
    }
    // The frames differ from each other (the sprite moves, the scaled layer settles), so a stale
    // backdrop would show.
    EXPECT_GT(Differ(sdl[3], sdl[4], nullptr), 100);
    EXPECT_GT(Differ(sdl[13], sdl[14], nullptr), 100);
}

TEST(SoftBlitFill, ChannelTablesMapEveryPixelAlike) {
    // A blended fill's tables (k + v * keep / 255) and tables of no such form: every pixel of the
    // area, whatever its width, comes out as the tables say, and none outside it changes.
    std::mt19937 rng(11);
    std::vector<uint8_t> fill(1024), scrambled(1024);
    const int keep = 255 - 150;
    const uint8_t base[4] = {20, 90, 33, 150};
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < 256; ++v) {
            fill[static_cast<size_t>(ch * 256 + v)] = static_cast<uint8_t>(base[ch] + v * keep / 255);
            scrambled[static_cast<size_t>(ch * 256 + v)] = static_cast<uint8_t>(rng());
        }
    constexpr int w = 23, h = 7;
    for (const std::vector<uint8_t>* tables : {&fill, &scrambled}) {
        std::vector<uint32_t> pixels(w * h);
        for (uint32_t& p : pixels) p = static_cast<uint32_t>(rng());
        const std::vector<uint32_t> before = pixels;
        const soft::Clip area{2, 1, 21, 6};
        soft::MapChannels({reinterpret_cast<uint8_t*>(pixels.data()), w, h, w * 4}, area, tables->data(), keep);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = before[static_cast<size_t>(y * w + x)];
                const bool inside = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
                uint32_t want = p;
                if (inside) {
                    want = 0;
                    for (int ch = 0; ch < 4; ++ch) want |= uint32_t{(*tables)[static_cast<size_t>(ch * 256 + (p >> (8 * ch) & 0xff))]} << (8 * ch);
                }
                EXPECT_EQ(pixels[static_cast<size_t>(y * w + x)], want) << x << "," << y;
            }
    }
}
