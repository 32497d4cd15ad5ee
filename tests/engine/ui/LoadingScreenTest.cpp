// The loading screen template at the phone aspect ratios: the named parts the boot drives are
// there, the slider moves the fill, and a screenshot of each is written for a look.
#include <filesystem>

#include "../render/RenderFixture.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

using namespace eng;

namespace {

struct Ratio {
    int width, height;
};

class LoadingScreenTest : public ::testing::TestWithParam<Ratio> {};

TEST_P(LoadingScreenTest, PartsAreThereAndTheBarFills) {
    Engine engine;
    AppHost host({.headless = true, .width = GetParam().width, .height = GetParam().height});
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto tpl = Resources::LoadTemplate("UI/Prefabs/LoadingScreen");
    ASSERT_NE(tpl, nullptr);
    GameObject* screen = tpl->Instantiate();
    ASSERT_NE(screen, nullptr);

    GameObject* bar = engine.Find("ProgressBar");
    ASSERT_NE(bar, nullptr);
    auto* slider = bar->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maxValue, 100);
    ASSERT_NE(engine.Find("LoadingText"), nullptr);
    auto* status = engine.Find("LoadingText")->GetComponent<Label>();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(engine.Find("VersionText"), nullptr);
    ASSERT_NE(engine.Find("VersionText")->GetComponent<Label>(), nullptr);

    slider->SetValue(42);
    status->SetText("Loading tables... 42%");
    host.Frame();
    host.Frame();

    // The fill covers 42% of its area.
    RectTransform* fill = engine.Find("Fill")->GetComponent<RectTransform>();
    RectTransform* area = engine.Find("Fill Area")->GetComponent<RectTransform>();
    EXPECT_NEAR(fill->ScreenRect().w, area->ScreenRect().w * 0.42f, 0.5f);

    // The bar and the version label stay on screen at every ratio.
    for (const char* name : {"ProgressBar", "VersionText", "LoadingText"}) {
        Rect r = engine.Find(name)->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, 0) << name;
        EXPECT_LE(r.xMax(), GetParam().width) << name;
    }

    // Inside the fill the bar is bright blue; past it, the dark frame.
    auto px = host.renderer()->ReadPixels();
    Rect f = fill->ScreenRect();
    auto at = [&](float x, float yUp) {
        int ix = int(x), iy = GetParam().height - 1 - int(yUp);
        const uint8_t* p = &px[(size_t(iy) * GetParam().width + ix) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto inside = at(f.x + f.w * 0.5f, f.Center().y - 4);
    auto past = at(f.xMax() + 40, f.Center().y - 4);
    EXPECT_GT(inside[2], 150);
    EXPECT_LT(past[2], 90);

    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    std::string file = std::string(WG_BINARY_DIR "/screens/loading_") + std::to_string(GetParam().width) + "x" +
                       std::to_string(GetParam().height) + ".png";
    EXPECT_TRUE(host.SaveScreenshot(file));
    EXPECT_TRUE(std::filesystem::file_size(file) > 1000);
}

INSTANTIATE_TEST_SUITE_P(AspectRatios, LoadingScreenTest,
                         ::testing::Values(Ratio{1920, 1080}, Ratio{2340, 1080}, Ratio{1440, 1080}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

} // namespace
