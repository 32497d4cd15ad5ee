// The tutorial's ten tips drawn as a new player meets them in the first battle, at every shipped
// screen shape (1920x1080, 2400x1080, 1280x720) in every shipped language. On each the spotlight
// is on the screen and not under the tip's box, the tip reads the language file's text with no raw
// key, and the text fits its box. Each is written to <build>/screens/tutorial-<step>-<w>x<h>-<lang>.png.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "app/Scenes.h"
#include "battle/MainSceneFixture.h"
#include "battle/TutorialManager.h"
#include "engine/app/AppHost.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/UITutoStep.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;

using Shape = std::tuple<int, int, std::string>;  // width, height, language

// Walks the whole tutorial once for each shape and language. The constructor sizes a headless host
// from the parameters, SetUp stores the language and loads that language's file into words as the
// expected text, and only then does the test call Build(). The tips are checked in one continuous
// battle: each is awaited, photographed, measured and closed with its OK button before the wait
// for the next begins.
class TutorialShot : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    TutorialShot() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam()), .drawLastFrameOnly = true}) {}
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a host that did not
        // start ends the run here with its own error.
        ASSERT_TRUE(host.Ok()) << host.Error();
        tutorial = true;
        SetMainSceneOptions(true, nullptr);
        // Has to be stored before Build(), so that the tips come up in the language under test.
        eng::Prefs::SetString("Language", Lang());
        std::ifstream in(std::string(WG_SOURCE_RESOURCES) + "/Data/Language/" + Lang() + ".txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        words = ParseLanguageFile(text.str());
        // Opening a missing file raises no error by itself: the stream just yields no text, and
        // that shows up here.
        ASSERT_FALSE(words.entries.empty()) << Lang();
    }
    void TearDown() override {
        // Options, preference and game speed live outside the fixture, so without this they would
        // carry over into the next test.
        SetMainSceneOptions(false, nullptr);
        eng::Prefs::DeleteKey("Language");
        eng::GameSpeed::Reset();
    }
    const std::string& Lang() const { return std::get<2>(GetParam()); }
    int W() const { return std::get<0>(GetParam()); }
    int H() const { return std::get<1>(GetParam()); }

    eng::AppHost host;
    LanguageFile words;
};

TEST_P(TutorialShot, EveryTipWithItsSpotlight) {
    Build();
    fs::create_directories(WG_BINARY_DIR "/screens");
    for (const int step : TutorialManager::availableTuto) {
        const std::string name = "step " + std::to_string(step);
        ASSERT_TRUE(StepUntil([] { return UITutoStep::Showing() != nullptr; }, 6000)) << name;
        UITutoStep* tip = UITutoStep::Showing();
        const TutorialManager* m = eng::World::FindObjectOfType<TutorialManager>();
        ASSERT_NE(m, nullptr);
        // Catches a skipped or reordered tip here, before its text is compared with the wrong
        // entry.
        ASSERT_EQ(m->Step(), step);
        host.DrawNow();
        const std::string file = std::string(WG_BINARY_DIR "/screens/tutorial-") + std::to_string(step) + "-" + std::to_string(W()) +
                                 "x" + std::to_string(H()) + "-" + Lang() + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        // A size floor is a cheap sign that something was drawn, since a picture of one flat
        // colour compresses to a much smaller PNG.
        EXPECT_GT(fs::file_size(file), 20000u) << file;

        const auto entry = words.entries.find(TutorialManager::TextKey(step));
        ASSERT_NE(entry, words.entries.end()) << name;
        eng::Label* text = tip->text.Get();
        EXPECT_EQ(text->text(), entry->second) << name;
        // Equality alone would still pass if the language file's own entry held a raw key.
        EXPECT_EQ(text->text().find("KEY."), std::string::npos) << name;
        const eng::Rect textBox = text->GetComponent<eng::RectTransform>()->ScreenRect();
        EXPECT_LE(text->RenderedSize().x, textBox.w + 2) << name << ": the text is wider than its box";
        EXPECT_LE(text->RenderedSize().y, textBox.h + 2) << name << ": the text is taller than its box";

        // The spotlight shows its object: on the screen, and clear of the tip's panel.
        const eng::Vec2 spot = tip->mask->ScreenPivot();
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // argument at the commas inside the braces.
        EXPECT_TRUE((eng::Rect{0, 0, static_cast<float>(W()), static_cast<float>(H())}.Contains(spot))) << name;
        const eng::Transform* panel = tip->textPanel->transform().Find("Panel");
        ASSERT_NE(panel, nullptr);
        // Only the spotlight's pivot point is tested, so its outer part may still reach the panel.
        EXPECT_FALSE(panel->gameObject().GetComponent<eng::RectTransform>()->ScreenRect().Contains(spot))
            << name << ": the spotlight is under the tip at " << spot.x << "," << spot.y;

        const eng::Vec2 ok = tip->btnOk->GetComponent<eng::RectTransform>()->ScreenRect().Center();
        eng::EventSystem::PointerDown(eng::EventSystem::kMousePointer, ok);
        eng::EventSystem::PointerUp(eng::EventSystem::kMousePointer, ok);
        // The tip must be gone before the loop goes on, or the next StepUntil would return at once
        // with this one.
        ASSERT_EQ(UITutoStep::Showing(), nullptr) << name << ": OK closes the tip";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialShot,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "en-US"},
                                           Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "en-US"}, Shape{1280, 720, "de-DE"}),
                         [](const auto& p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the hyphen of the language code is dropped, as in
                             // 1920x1080_enUS. Names must also be unique, so a third language
                             // needs a label of its own.
                             return std::to_string(std::get<0>(p.param)) + "x" + std::to_string(std::get<1>(p.param)) + "_" +
                                    (std::get<2>(p.param) == "en-US" ? "enUS" : "deDE");
                         });

} // namespace
