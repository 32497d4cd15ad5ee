// Composed texts drawn from the shared text pages land exactly as they did from textures of their
// own (1:1, scaled the way a growing popup is, cut by a clip, faded, tinted), and a steady frame
// of changing texts makes no texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdlRenderer.h"
#include "engine/ui/Label.h"
#include "../ui/UiFixture.h"

namespace {

using namespace eng;

constexpr int kW = 320, kH = 200;

std::vector<TextPiece> Pieces(const std::string& a, const std::string& b) {
    TextPiece one;
    one.text = a;
    one.pixelSize = 30;
    one.color = {1, 0.8f, 0.2f, 1};
    one.position = {1, 2};
    TextPiece two = one;
    two.text = b;
    two.pixelSize = 22;
    two.bold = true;
    two.color = {0.3f, 0.9f, 1, 0.7f};
    two.position = {60, 8};
    return {one, two};
}

struct Draw {
    const char* what;
    Rect src, dst;
    Color color;
    const Rect* clip;
};

// Draws the cases over a striped background and returns the screen.
std::vector<uint8_t> DrawCases(Renderer& r, Texture& t, const std::vector<Draw>& cases) {
    r.Clear({0.1f, 0.2f, 0.3f, 1});
    for (int i = 0; i < kW; i += 16) r.FillRect({float(i), 0, 8, float(kH)}, {0.9f, 0.9f, 0.9f, 0.6f});
    for (const Draw& d : cases) {
        r.SetClipRect(d.clip);
        r.DrawTexture(t, d.src, d.dst, d.color, BlendMode::Alpha);
    }
    r.SetClipRect(nullptr);
    return r.ReadPixels();
}

TEST(TextPages, TextsDrawnFromPagesLandAsFromTexturesOfTheirOwn) {
    Engine engine;
    AppHost host({.headless = true, .width = kW, .height = kH});
    ASSERT_TRUE(host.Ok()) << host.Error();
    Renderer& r = *host.renderer();
    ASSERT_TRUE(r.HasFont());
    const int w = 140, h = 44;
    const Rect whole{0, 0, float(w), float(h)};
    const Rect clip{30, 100, 70, 20};
    const std::vector<Draw> cases = {
        {"as composed", whole, {4, 4, float(w), float(h)}, {1, 1, 1, 1}, nullptr},
        {"faded and tinted", whole, {170, 4, float(w), float(h)}, {1, 0.5f, 0.5f, 0.4f}, nullptr},
        {"shrunk between size steps", whole, {10, 50, w * 0.9437f, h * 0.9437f}, {1, 1, 1, 0.8f}, nullptr},
        {"grown, at a fraction of a pixel", whole, {150.3f, 60.6f, w * 1.21f, h * 1.21f}, {1, 1, 1, 1}, nullptr},
        {"a part, cut by a clip", {12, 5, 90, 30}, {20, 95, 90, 30}, {1, 1, 1, 1}, &clip},
        {"half off the screen", whole, {kW - 60.f, kH - 20.f, float(w), float(h)}, {1, 1, 1, 1}, nullptr},
        {"squeezed small", whole, {250, 120, 35, 11}, {1, 1, 1, 1}, nullptr},
    };
    auto draw = [&](bool pages) {
        SdlSetTextPages(pages);
        // A few other texts first, so this one is not at the page's corner.
        std::vector<std::shared_ptr<Texture>> others;
        for (int i = 0; i < 5; ++i) others.push_back(r.ComposeText(Pieces("n" + std::to_string(i), "x"), 50 + i * 9, 30));
        auto t = r.ComposeText(Pieces("Gold 77", "+5"), w, h);
        EXPECT_TRUE(t);
        auto px = t ? DrawCases(r, *t, cases) : std::vector<uint8_t>{};
        SdlSetTextPages(true);
        return px;
    };
    const auto own = draw(false);
    const auto paged = draw(true);
    ASSERT_EQ(own.size(), paged.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < own.size(); ++i)
        if (own[i] != paged[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at pixel " << (first / 4) % kW << "," << (first / 4) / kW;
    // The text did land.
    size_t changed = 0;
    const auto bare = [&] {
        SdlSetTextPages(true);
        return DrawCases(r, *r.ComposeText({}, 1, 1), {});
    }();
    for (size_t i = 0; i < own.size(); ++i) changed += own[i] != bare[i];
    EXPECT_GT(changed, 2000u);
}

class TextPagesFrame : public wgtest::UiFixture {
protected:
    TextPagesFrame() : UiFixture(240, 160) {}
};

// A number changing at every frame is composed anew each time, into the pages: once the first
// page exists no frame makes a texture; the same text again is found without composing.
TEST_F(TextPagesFrame, ChangingTextsMakeNoTextureInASteadyFrame) {
    std::vector<Label*> labels;
    for (int i = 0; i < 12; ++i) {
        auto* l = Element("n" + std::to_string(i), {float(i % 4) * 60, float(i / 4) * 50, 60, 50})->AddComponent<Label>();
        l->fontSize = 20 + i * 3;
        l->SetText(std::to_string(i));
        labels.push_back(l);
    }
    Draw();
    const uint64_t before = SdlRenderCounts().textures;
    for (int frame = 1; frame <= 200; ++frame) {
        const std::vector<uint8_t> last = pixels;
        for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(std::to_string(frame * 37 + static_cast<int>(i) * 1000));
        Draw();
        // Each new number is drawn, not a slot's earlier text.
        ASSERT_NE(pixels, last) << "frame " << frame;
    }
    EXPECT_EQ(SdlRenderCounts().textures, before) << "textures made over 200 frames of changing numbers";
    EXPECT_EQ(labels[3]->RenderCount(), 201);
    // Back to a text shown a frame ago: the label composes it, the backend finds it.
    const std::vector<uint8_t> shown = pixels;
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(std::to_string(199 * 37 + static_cast<int>(i) * 1000));
    Draw();
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(std::to_string(200 * 37 + static_cast<int>(i) * 1000));
    Draw();
    EXPECT_EQ(pixels, shown);
    EXPECT_EQ(SdlRenderCounts().textures, before);
}

} // namespace
