// The app host's windowed path (a resizable window on SDL's dummy video driver): frames are drawn
// at the logical size into the letterboxed target, and a screenshot reads that logical frame.
#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
