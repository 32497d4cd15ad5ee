// The app host's windowed path (a resizable window on SDL's dummy video driver): frames are drawn
// at the logical size into the letterboxed target, and a screenshot reads that logical frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

TEST(AppHost, WindowedFramesDrawAtTheLogicalSize) {
    Engine engine;
    AppHost host({.headless = false, .width = 64, .height = 32, .windowWidth = 300, .windowHeight = 300, .vsync = false});
    if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
    EXPECT_FALSE(Application::IsHeadless());
    // A square window around a 2:1 screen: bars above and below.
    EXPECT_EQ(host.letterbox().viewport, (Rect{0, 75, 300, 150}));

    GameObject* root = engine.Create("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {64, 32};
    root->AddComponent<RectTransform>();
    GameObject* left = engine.Create("Left");
    left->transform().SetParent(&root->transform(), false);
    auto* rt = left->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 1};
    rt->sizeDelta = {};
    left->AddComponent<Image>()->color = {0, 1, 0, 1};

    EXPECT_EQ(host.Run(3), 3);
    std::vector<uint8_t> px = host.renderer()->ReadPixels();
    ASSERT_EQ(px.size(), 64u * 32 * 4);
    auto green = [&](int x, int y) { return px[(size_t(y) * 64 + x) * 4 + 1]; };
    EXPECT_EQ(green(10, 16), 255);
    EXPECT_EQ(green(50, 16), 0);
    std::string shot = wgtest::TempDir("shots") + "/frame.png";
    EXPECT_TRUE(host.SaveScreenshot(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    Application::SetHeadless(true);
}

// A window on SDL's software renderer draws its frames with the engine's own rasterizers, as a
// headless run does: the same draws give the same pixels in both (SDL's own rotation differs).
TEST(AppHost, ASoftwareWindowDrawsThePixelsOfAHeadlessRun) {
    const std::string art = wgtest::TempDir("soft-window") + "/art.svg";
    std::ofstream(art) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"24\">"
                          "<rect width=\"40\" height=\"24\" fill=\"#e04020\"/>"
                          "<circle cx=\"20\" cy=\"12\" r=\"9\" fill=\"#20c0f0\" fill-opacity=\"0.6\"/></svg>";
    auto frame = [&](bool headless) {
        Engine engine;
        AppHost host({.headless = headless, .width = 96, .height = 64, .windowWidth = 96, .windowHeight = 64,
                      .vsync = false, .renderer = "software"});
        if (!host.Ok()) return std::vector<uint8_t>{};
        Renderer& r = *host.renderer();
        auto tex = r.LoadTexture(art, 1.5f);
        if (!tex) return std::vector<uint8_t>{};
        r.Clear({0.1f, 0.2f, 0.3f, 1});
        r.DrawTexture(*tex, {0, 0, 60, 36}, {10, 8, 50, 30}, {1, 1, 1, 1}, BlendMode::Alpha, 33, {25, 15});
        r.DrawTexture(*tex, {0, 0, 60, 36}, {40, 30, 45, 27}, {1, 0.8f, 0.6f, 0.7f}, BlendMode::Alpha, 0, {}, true);
        r.FillRect({0, 40, 96, 20}, {0, 0, 0, 0.4f});
        return r.ReadPixels();
    };
    const std::vector<uint8_t> windowed = frame(false);
    Application::SetHeadless(true);
    if (windowed.empty()) GTEST_SKIP() << "no software window on this machine";
    const std::vector<uint8_t> headless = frame(true);
    ASSERT_EQ(windowed.size(), headless.size());
    EXPECT_TRUE(windowed == headless);
}

} // namespace
