// A sliced image drawn the same for a few frames is composed whole and drawn as one texture: the
// screen must not change by a single value when it switches, whatever the image's size, place,
// tint or fade; an image whose size keeps changing is not composed at all.
#include <fstream>

#include "UiFixture.h"
#include "engine/render/sdlRenderer.h"
#include "engine/ui/Image.h"

using namespace eng;

namespace {

class SlicedComposition : public wgtest::UiFixture {
protected:
    SlicedComposition() : UiFixture(320, 200) {}

    // A panel with rounded translucent corners, a gradient and a rim, as the game's panels are.
    std::shared_ptr<Sprite> Panel(const std::string& name, const char* opacity) {
        const std::string file = wgtest::TempDir("sliced-" + name) + "/" + name + ".svg";
        std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\"><defs>"
                            << "<linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0.3\" y2=\"1\"><stop offset=\"0\" "
                            << "stop-color=\"#1e3a6e\" stop-opacity=\"" << opacity << "\"/><stop offset=\"1\" "
                            << "stop-color=\"#c08020\" stop-opacity=\"" << opacity << "\"/></linearGradient></defs>"
                            << "<rect x=\"2\" y=\"2\" width=\"68\" height=\"68\" rx=\"18\" fill=\"url(#g)\" "
                            << "stroke=\"#f0d080\" stroke-width=\"3\"/></svg>";
        auto s = Sprite::FromFile(file, name);
        if (s) s->border = {22, 22, 22, 22};
        return s;
    }
    Image* MakeImage(const std::shared_ptr<Sprite>& sprite, Rect r) {
        auto* img = Element("panel", r)->AddComponent<Image>();
        img->SetSprite(sprite);
        img->type = ImageType::Sliced;
        return img;
    }
};

TEST_F(SlicedComposition, TheComposedImageLandsAsItsPiecesDid) {
    auto translucent = Panel("translucent", "0.75");
    auto opaque = Panel("opaque", "1");
    ASSERT_TRUE(translucent && opaque);
    struct Case {
        const char* what;
        bool clear;  // an opaque panel in the middle
        Rect rect;
        Color color;
    };
    const Case cases[] = {
        {"stretched both ways", false, {10, 10, 300, 180}, {1, 1, 1, 1}},
        {"at a fraction of a pixel", false, {20.4f, 15.7f, 201.3f, 96.6f}, {1, 1, 1, 1}},
        {"tinted and faded", false, {30, 40, 180, 120}, {0.6f, 1, 0.8f, 0.55f}},
        {"narrower than its borders", false, {100, 60, 30, 110}, {1, 1, 1, 1}},
        {"hanging off the screen", false, {-50, -30, 200, 120}, {1, 1, 1, 1}},
        {"opaque middle", true, {12, 22, 260, 140}, {1, 1, 1, 1}},
        {"opaque middle, tinted", true, {40, 30, 200, 150}, {0.5f, 0.7f, 1, 1}},
        {"opaque middle, faded", true, {15, 10, 240, 170}, {1, 1, 1, 0.6f}},
        {"opaque middle off the screen", true, {-80, 40, 260, 200}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Over a background that shows any difference of blending.
        Image* back = MakeImage(nullptr, {0, 0, 320, 200});
        back->type = ImageType::Simple;
        back->color = {0.2f, 0.5f, 0.3f, 1};
        Image* img = MakeImage(c.clear ? opaque : translucent, c.rect);
        img->color = c.color;
        Draw();
        const std::vector<uint8_t> pieces = pixels;
        const uint64_t before = SdlRenderCounts().textures;
        for (int i = 0; i < 5; ++i) Draw();
        EXPECT_EQ(SdlRenderCounts().textures, before + 1) << "composed once";
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != pieces[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "first at " << (first / 4) % 320 << "," << (first / 4) / 320;
        for (int i = 0; i < 3; ++i) Draw();
        EXPECT_EQ(SdlRenderCounts().textures, before + 1) << "kept";
        engine.DestroyImmediate(&img->gameObject());
        engine.DestroyImmediate(&back->gameObject());
    }
}

TEST_F(SlicedComposition, AnImageChangingSizeIsDrawnByPieces) {
    auto sprite = Panel("growing", "0.8");
    ASSERT_TRUE(sprite);
    Image* img = MakeImage(sprite, {10, 10, 100, 60});
    auto* rt = img->gameObject().GetComponent<RectTransform>();
    Draw();
    const uint64_t before = SdlRenderCounts().textures;
    for (int i = 0; i < 20; ++i) {
        rt->sizeDelta = {100.f + i * 7, 60.f + i * 3};
        Draw();
    }
    EXPECT_EQ(SdlRenderCounts().textures, before);
    // Settled, it is composed.
    for (int i = 0; i < 6; ++i) Draw();
    EXPECT_EQ(SdlRenderCounts().textures, before + 1);
}

} // namespace
