// The new shared screens drawn from the main scene at 1920x1080, 2400x1080 and 1280x720, in en-US
// and de-DE: the preparation screen with its currency bar and the bread explained, the bread
// purchase dialog, the chapter selector with a locked difficulty explained, the options screen and
// a save notice. Each is checked for what a player must read and written to
// <build>/screens/<screen>-<language>-<w>x<h>.png to be looked at.
#include <filesystem>
#include <tuple>

#include "account/SaveNotice.h"
#include "battle/MainSceneFixture.h"
#include "engine/app/AppHost.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "runtime/Local.h"
#include "ui/ScreenHooks.h"
#include "ui/UIChapterSelector.h"
#include "ui/UICurrency.h"
#include "ui/UIDialog.h"
#include "ui/UIOptions.h"
#include "ui/UIToolTip.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;
using Shape = std::tuple<int, int, const char*>;

// Draws the shared screens from a running main scene, once per combination of window size and
// language, and saves a picture of each. SetUp fixes the language and the clock before a test body
// starts. Each body then calls BuildPlayer for a known account and the game's own screen hooks,
// opens a screen, checks texts or positions, and calls Shot while that screen is still up. Hooks,
// clock and language are global state, so TearDown puts them back for the next test.
class WidgetShots : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    // The test parameter is already set when the fixture is constructed, so the headless host gets
    // its window size here, ahead of SetUp.
    WidgetShots() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam())}) {}
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        eng::Prefs::SetString("Language", std::get<2>(GetParam()));
        eng::Prefs::SetInt("UseSystemLanguage", 0);
        eng::Prefs::SetString("DoNotShowPatchNotes", "x");
        const std::int64_t start = 1'900'000'000'000;
        // Time follows the frame count, not the wall clock: 60 frames add 1000 ms and 90 add 1500,
        // so a slow machine sees the same times. The start is captured by value because the lambda
        // outlives SetUp.
        Local::SetClock([start] { return start + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
    }
    void TearDown() override {
        // An empty function takes out the lambda set in SetUp.
        Local::SetClock({});
        eng::Prefs::DeleteKey("Language");
        BattleScreens::Reset();
        SaveNotices::show = nullptr;
        eng::GameSpeed::Reset();
    }
    bool German() const { return std::string(std::get<2>(GetParam())) == "de-DE"; }
    // Draws one more frame so the picture shows the current state, then saves it. "dialog-bread"
    // in German at 1280x720 becomes dialog-bread-de-DE-1280x720.png.
    void Shot(const std::string& name) {
        host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/") + name + "-" + std::get<2>(GetParam()) + "-" +
                                 std::to_string(std::get<0>(GetParam())) + "x" + std::to_string(std::get<1>(GetParam())) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        // A picture with hardly anything on it compresses to a small PNG, so the size serves as a
        // rough check that something was drawn.
        EXPECT_GT(fs::file_size(file), 20000u) << file;
    }
    // Hands a press or a release straight to the handlers on this one object, with no hit test and
    // a default event. Disabled components are skipped. A press stays held until a second call
    // with down set to false.
    void Hold(eng::GameObject& o, bool down) {
        eng::PointerEventData e;
        for (auto& c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<eng::IPointerDownHandler*>(c.get()); h && down) h->OnPointerDown(e);
            if (auto* h = dynamic_cast<eng::IPointerUpHandler*>(c.get()); h && !down) h->OnPointerUp(e);
        }
    }
    static eng::Rect ScreenRect(eng::GameObject& o) { return o.GetComponent<eng::RectTransform>()->ScreenRect(); }

    // The main scene of a player with some loot and bread below the cap, the game's own screens answering.
    void BuildPlayer() {
        // Set before Build, which creates the account these amounts go into.
        prepareAccount = [](Server::User& u) {
            u.gem = 1250;
            u.money = 48200;
            u.rune = 36;
        };
        Build();
        BattleScreens::Reset();
        InstallScreenHooks();
        InstallSaveNoticeHook();
        Step(70);
        // 41 less 3 leaves the 38 that the currency bar test looks for.
        SetBread(41);
        ASSERT_EQ(account().AddVitality(-3, 0), VitalityResult::Applied);
    }

    // Declared in the derived class, so it is built after the BattleMaster base and destroyed
    // before it.
    eng::AppHost host;
};

TEST_P(WidgetShots, CurrencyBarAndBreadExplained) {
    BuildPlayer();
    // The preparation screen: the bar clear of the hero panel and the stats, the bread explained.
    UICurrency* bar = UICurrency::Find(gm().uiPrepare->gameObject());
    ASSERT_NE(bar, nullptr);
    UIBread* bread = bar->gameObject().GetComponentInChildren<UIBread>();
    ASSERT_NE(bread, nullptr);
    Hold(bread->tooltip->gameObject(), true);
    Step(60);
    ASSERT_TRUE(bread->tooltip->Showing());
    // Both sides are booleans: the English words must be absent exactly when the language is
    // German, so one line checks both languages.
    EXPECT_EQ(bread->tooltip->toolTip->Text().find("Bread. Used") == std::string::npos, German());
    // The slash ties 38 to the current amount and leaves the cap open.
    EXPECT_NE(bread->text->text().find("38/"), std::string::npos) << bread->text->text();
    eng::Transform* heroPanel = gm().uiPrepare->transform().Find("HeroPanel");
    ASSERT_NE(heroPanel, nullptr);
    const eng::Rect b = ScreenRect(bar->gameObject()), h = ScreenRect(heroPanel->gameObject());
    // The bar's left edge must lie at or beyond the panel's right edge, x plus width.
    EXPECT_GE(b.x, h.x + h.w) << "the bar overlaps the hero panel";
    if (eng::Transform* stats = gm().uiPrepare->transform().Find("StatsPanel"))
        EXPECT_LE(b.x + b.w, ScreenRect(stats->gameObject()).x) << "the bar overlaps the stats";
    Shot("currency-bread");
    Hold(bread->tooltip->gameObject(), false);
}

TEST_P(WidgetShots, BreadPurchaseDialog) {
    BuildPlayer();
    SetBread(0);
    // With no bread the battle is refused, and the purchase dialog is what opens instead.
    EXPECT_FALSE(gm().StartBattle());
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->btnCancel->transform().Find("Label")->gameObject().GetComponent<eng::Label>()->text(), German() ? "Abbrechen" : "Cancel");
    // The question itself is in the player's language, with the prices filled in.
    const std::string question = d->text->text();
    EXPECT_NE(question.find(German() ? "Möchtest du" : "Do you want to spent"), std::string::npos) << question;
    // A brace left in the text would be a placeholder that got no price.
    EXPECT_EQ(question.find("{"), std::string::npos) << question;
    Shot("dialog-bread");
    d->btnCancel->onClick.Invoke();
}

TEST_P(WidgetShots, ChapterSelectorLockExplained) {
    BuildPlayer();
    // The chapter selector, Elite pressed while locked.
    gm().ShowChapterSelector();
    Step(2);
    eng::GameObject* sel = engine.Find("UIChapterSelector");
    ASSERT_NE(sel, nullptr);
    UIChapterSelector* s = sel->GetComponent<UIChapterSelector>();
    Hold(s->eliteToggle->gameObject(), true);
    Step(40);
    auto* r = s->eliteToggle->gameObject().GetComponent<UIToolTipRenderer>();
    ASSERT_TRUE(r && r->Showing());
    // Digits read the same in both languages, so this check needs no German variant.
    EXPECT_NE(r->toolTip->Text().find("13"), std::string::npos);
    Shot("chapters-locked-tooltip");
    Hold(s->eliteToggle->gameObject(), false);
    s->Close();
    Step(2);
}

TEST_P(WidgetShots, OptionsQuitAndSaveNotices) {
    BuildPlayer();
    // The options.
    gm().ShowOptions();
    Step(2);
    UIOptions* o = nullptr;
    // Inactive options screens are passed over; if several are active, the last one found is used.
    for (UIOptions* x : eng::World::FindObjectsOfType<UIOptions>())
        if (x->gameObject().ActiveInHierarchy()) o = x;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->languageText->text(), German() ? "Deutsch" : "English");
    EXPECT_EQ(o->qualityText->text(), German() ? "Hoch" : "High");
    Shot("options");
    o->Quit();
    ASSERT_NE(UIDialog::Open(), nullptr);
    Shot("options-quit");
    // The quit question is cancelled first, so the options screen can be closed and the save
    // notices start without it.
    UIDialog::Open()->btnCancel->onClick.Invoke();
    o->Close();
    Step(2);

    // A save that cannot be written, and a damaged one set aside.
    SaveNotices::show({SaveNotice::Kind::WriteFailed, "No space left on device", ""});
    // Both notices are raised before the next step, so the second arrives while the first is still
    // pending or showing.
    SaveNotices::show({SaveNotice::Kind::DamagedSetAside, "checksum mismatch", "save.dat.corrupt-20261225-101500"});
    Step(2);
    ASSERT_NE(UIDialog::Open(), nullptr);
    Shot("save-notices");
}

// Three sizes in two languages make six shapes, and each of the four tests runs once for every
// shape.
INSTANTIATE_TEST_SUITE_P(Shapes, WidgetShots,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const auto& info) {
                             std::string lang = std::get<2>(info.param);
                             // Test names may hold only letters, digits and underscores, so the
                             // dash goes: 1920, 1080 and "en-US" give "1920x1080enUS". The
                             // language code must contain a dash, or erase throws.
                             lang.erase(lang.find('-'), 1);
                             return std::to_string(std::get<0>(info.param)) + "x" + std::to_string(std::get<1>(info.param)) + lang;
                         });

} // namespace
