// The screens between battles driven by keys or a gamepad alone, through the input layer: the
// options (a setting changed, back out), a dialog answered by Enter, the chapter list scrolling to
// the focused entry, the controls screen rebinding with a conflict, the comfort settings, and a
// battle started and paused from the pad.
#include <algorithm>
#include <string>

#include "battle/MainSceneFixture.h"
#include "camera/CameraShake.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Application.h"
#include "engine/app/AppDesktop.h"
#include "engine/core/GameSpeed.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "runtime/ComfortSettings.h"
#include "skills/DeliveryUtil.h"
#include "ui/ScreenHooks.h"
#include "ui/UIBindings.h"
#include "ui/UIChapterSelector.h"
#include "ui/UIComfort.h"
#include "ui/UIDialog.h"
#include "ui/UIOptions.h"
#include "ui/UIPause.h"
#include "ui/UIPrepare.h"
#include "runtime/ObjectPoolManager.h"

namespace {

using namespace wg;
using eng::Key;
using eng::GamepadButton;

class KeyNavigation : public wgtest::BattleMaster {
protected:
    void SetUp() override {
        for (const char* k : {eng::BindingTable::kPrefsKey, eng::GraphicsQuality::kPrefKey, ComfortSettings::kScreenShakeKey,
                              ComfortSettings::kReducedFlashesKey, ComfortSettings::kInterfaceScaleKey})
            eng::Prefs::DeleteKey(k);
        eng::GraphicsQuality::Reset();
        ComfortSettings::ApplyInterfaceScale();
    }
    void Start() {
        Build();
        BattleScreens::Reset();
        InstallScreenHooks();
        eng::Input::Attach(engine);
        eng::Navigation::Attach(engine);
        eng::Input::ResetBindings();
        eng::Navigation::Reset();
        eng::Input::FeedGamepadAdded(7);
    }
    void TearDown() override {
        eng::Input::ResetBindings();
        eng::Input::Reset();
        eng::Navigation::Reset();
        eng::Navigation::onBack = nullptr;
        BattleScreens::Reset();
        eng::GameSpeed::Reset();
        for (const char* k : {eng::BindingTable::kPrefsKey, eng::GraphicsQuality::kPrefKey, ComfortSettings::kScreenShakeKey,
                              ComfortSettings::kReducedFlashesKey, ComfortSettings::kInterfaceScaleKey})
            eng::Prefs::DeleteKey(k);
        eng::GraphicsQuality::Reset();
        ComfortSettings::ApplyInterfaceScale();
    }
    void Press(Key k) {
        eng::Input::FeedKey(k, true);
        Step(1);
        eng::Input::FeedKey(k, false);
        Step(1);
    }
    void Pad(GamepadButton b) {
        eng::Input::FeedGamepadButton(7, b, true);
        Step(1);
        eng::Input::FeedGamepadButton(7, b, false);
        Step(1);
    }
    // The focused control's path below its screen ("Window/Row0/Down").
    static std::string Focus() {
        eng::GameObject* go = eng::Navigation::Focused();
        std::string p;
        for (eng::Transform* t = go ? &go->transform() : nullptr; t && t->Parent(); t = t->Parent())
            p = t->gameObject().Name() + (p.empty() ? "" : "/" + p);
        return go ? p : "<none>";
    }
    template <class T>
    static T* Shown() {
        for (T* c : eng::World::FindObjectsOfType<T>())
            if (c->gameObject().ActiveInHierarchy()) return c;
        return nullptr;
    }
    // Moves the focus with `k` until it is on `path`, at most `n` presses.
    bool MoveTo(Key k, const std::string& path, int n = 12) {
        for (int i = 0; i < n && Focus() != path; ++i) Press(k);
        return Focus() == path;
    }
};

TEST_F(KeyNavigation, OptionsByKeysAlone) {
    Start();
    Press(Key::Escape);  // the menu key opens the options
    ASSERT_NE(Shown<UIOptions>(), nullptr);
    EXPECT_FALSE(eng::Navigation::RingVisible()) << "no ring before a navigation key";
    Press(Key::DownArrow);  // shows the ring where the screen starts
    EXPECT_TRUE(eng::Navigation::RingVisible());
    EXPECT_EQ(Focus(), "Window/Row0/Down");
    // Quality up: right to the row's ">" and Enter, through the button's click.
    const int before = eng::GraphicsQuality::Level();
    Press(Key::RightArrow);
    EXPECT_EQ(Focus(), "Window/Row0/Up");
    Press(Key::LeftArrow);
    Press(Key::Enter);
    EXPECT_EQ(eng::GraphicsQuality::Level(), std::max(0, before - 1));
    EXPECT_EQ(eng::Prefs::GetInt(eng::GraphicsQuality::kPrefKey, -1), eng::GraphicsQuality::Level());
    // Down the rows to the mute toggle; a slider on the way steps with left and right.
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Row6/Toggle"));
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(eng::audio::kMuteKey, 0), 1);
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(eng::audio::kMuteKey, 1), 0);
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Quit"));
    Press(Key::Escape);  // back: the options close
    EXPECT_EQ(Shown<UIOptions>(), nullptr);
}

TEST_F(KeyNavigation, ADialogIsAnsweredByEnterAndItsCancelIsOneStepAway) {
    Start();
    Pad(GamepadButton::Start);  // the pad's menu button opens the options
    ASSERT_NE(Shown<UIOptions>(), nullptr);
    Pad(GamepadButton::DpadDown);
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Quit"));
    Pad(GamepadButton::South);
    ASSERT_NE(UIDialog::Open(), nullptr);
    EXPECT_EQ(Focus(), "Window/Ok") << "a dialog starts on its OK";
    // Cancel is beside it: the dialog closes, the options stay, the focus goes back where it was.
    ASSERT_TRUE(MoveTo(Key::LeftArrow, "Window/Cancel", 2));
    Press(Key::Enter);
    EXPECT_EQ(UIDialog::Open(), nullptr);
    EXPECT_FALSE(eng::Application::QuitRequested());
    ASSERT_NE(Shown<UIOptions>(), nullptr);
    EXPECT_EQ(Focus(), "Window/Quit");
    // The east button answers a dialog with its Cancel too.
    Press(Key::Enter);
    ASSERT_NE(UIDialog::Open(), nullptr);
    Pad(GamepadButton::East);
    EXPECT_EQ(UIDialog::Open(), nullptr);
    EXPECT_FALSE(eng::Application::QuitRequested());
    // Enter on the OK it starts on quits.
    Press(Key::Enter);
    ASSERT_NE(UIDialog::Open(), nullptr);
    Press(Key::Enter);
    EXPECT_TRUE(eng::Application::QuitRequested());
}

TEST_F(KeyNavigation, TheChapterListScrollsToTheFocusedEntry) {
    prepareAccount = [](Server::User& u) {
        if (!u.userStage) u.userStage = std::make_unique<Server::UserStage>();
        u.userStage->normalStageStars = std::vector<std::uint32_t>(41, 3);  // seven chapters listed
    };
    Start();
    Press(Key::DownArrow);
    ASSERT_TRUE(MoveTo(Key::LeftArrow, "StageBar/Chapters") || MoveTo(Key::DownArrow, "StageBar/Chapters") ||
                MoveTo(Key::RightArrow, "StageBar/Chapters"))
        << Focus();
    Press(Key::Enter);
    UIChapterSelector* s = Shown<UIChapterSelector>();
    ASSERT_NE(s, nullptr);
    eng::ScrollRect* list = s->gameObject().GetComponentInChildren<eng::ScrollRect>();
    ASSERT_NE(list, nullptr);
    const eng::Rect view = list->gameObject().GetComponent<eng::RectTransform>()->ScreenRect();
    // Down through the whole list: each focused entry is inside the view.
    int entries = 0;
    eng::GameObject* last = nullptr;
    for (int i = 0; i < 20; ++i) {
        Press(Key::DownArrow);
        eng::GameObject* f = eng::Navigation::Focused();
        ASSERT_NE(f, nullptr);
        if (f == last) break;
        last = f;
        if (!f->GetComponentInParent<UIChapterSelectItem>()) continue;
        ++entries;
        const eng::Rect r = f->GetComponent<eng::RectTransform>()->ScreenRect();
        EXPECT_GE(r.y, view.y - 1) << entries;
        EXPECT_LE(r.yMax(), view.yMax() + 1) << entries;
    }
    EXPECT_GE(entries, 5) << "the list was walked through";
    EXPECT_LT(list->verticalNormalizedPosition(), 0.2f) << "scrolled down to the last entries";
    // Enter on an entry chooses its stage and closes the list.
    eng::GameObject* entry = eng::Navigation::Focused();
    ASSERT_NE(entry->GetComponentInParent<UIChapterSelectItem>(), nullptr);
    const int stage = entry->GetComponentInParent<UIChapterSelectItem>()->stageID;
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(UIChapterSelectItem::kStagePref, -1), stage);
}

TEST_F(KeyNavigation, TheControlsScreenRebindsAndAsksOnAConflict) {
    Start();
    Press(Key::Escape);
    Press(Key::UpArrow);
    ASSERT_TRUE(MoveTo(Key::UpArrow, "Window/Controls", 3));
    Press(Key::Enter);
    UIBindings* b = Shown<UIBindings>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Focus(), "Window/Row0/Keys") << "attack's key";
    // A free key: attack on J, stored at once.
    Press(Key::Enter);
    EXPECT_TRUE(b->Waiting());
    Press(Key::J);
    EXPECT_FALSE(b->Waiting());
    EXPECT_EQ(eng::Input::Bindings().Find("attack")->inputs.front(), "<Keyboard>/j");
    EXPECT_NE(eng::Prefs::GetString(eng::BindingTable::kPrefsKey, "").find("<Keyboard>/j"), std::string::npos);
    // Escape while waiting cancels the wait, not the screen.
    Press(Key::Enter);
    Press(Key::Escape);
    EXPECT_FALSE(b->Waiting());
    EXPECT_NE(Shown<UIBindings>(), nullptr);
    EXPECT_EQ(eng::Input::Bindings().Find("attack")->inputs.front(), "<Keyboard>/j");
    // Skill 1 onto X, which skill 2 has: a dialog asks; Cancel leaves both.
    Press(Key::DownArrow);
    EXPECT_EQ(Focus(), "Window/Row1/Keys");
    Press(Key::Enter);
    Press(Key::X);
    ASSERT_NE(UIDialog::Open(), nullptr);
    Pad(GamepadButton::East);
    EXPECT_EQ(UIDialog::Open(), nullptr);
    EXPECT_EQ(eng::Input::Bindings().Find("skill1")->inputs.front(), "<Keyboard>/c");
    EXPECT_EQ(eng::Input::Bindings().Find("skill2")->inputs.front(), "<Keyboard>/x");
    // Again, and swap: Enter on the dialog's OK.
    EXPECT_EQ(Focus(), "Window/Row1/Keys") << "back where it was once the dialog is gone";
    Press(Key::Enter);
    Press(Key::X);
    ASSERT_NE(UIDialog::Open(), nullptr);
    Press(Key::Enter);
    EXPECT_EQ(UIDialog::Open(), nullptr);
    EXPECT_EQ(eng::Input::Bindings().Find("skill1")->inputs.front(), "<Keyboard>/x");
    EXPECT_EQ(eng::Input::Bindings().Find("skill2")->inputs.front(), "<Keyboard>/c");
    // The keys now drive the commands: X holds skill 1's key.
    eng::Input::FeedKey(Key::X, true);
    Step(1);
    EXPECT_TRUE(eng::Input::GetCommand("skill1"));
    EXPECT_FALSE(eng::Input::GetCommand("skill2"));
    eng::Input::FeedKey(Key::X, false);
    Step(1);
    // A pad cell takes pad inputs only: ultimate's pad input onto the right shoulder.
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Row3/Keys", 3));
    Press(Key::RightArrow);
    EXPECT_EQ(Focus(), "Window/Row3/Pad");
    Pad(GamepadButton::South);
    Press(Key::K);  // a key: not for this column
    EXPECT_TRUE(b->Waiting());
    Pad(GamepadButton::RightShoulder);  // skill 2 has it: swap
    ASSERT_NE(UIDialog::Open(), nullptr);
    Pad(GamepadButton::South);
    const auto& ult = eng::Input::Bindings().Find("ultimate")->inputs;
    EXPECT_NE(std::find(ult.begin(), ult.end(), "<Gamepad>/rightShoulder"), ult.end());
    const auto& s2 = eng::Input::Bindings().Find("skill2")->inputs;
    EXPECT_NE(std::find(s2.begin(), s2.end(), "<Gamepad>/buttonEast"), s2.end());
    // Stored: a new start reads them back.
    auto loaded = eng::BindingTable::LoadForGame();
    EXPECT_EQ(loaded.Find("skill1")->inputs, eng::Input::Bindings().Find("skill1")->inputs);
    EXPECT_EQ(loaded.Find("ultimate")->inputs, eng::Input::Bindings().Find("ultimate")->inputs);
    // Move up on I: the arrow still moves the focus in the menus, and so does I.
    ASSERT_TRUE(MoveTo(Key::LeftArrow, "Window/Row3/Keys", 2)) << Focus();
    Press(Key::DownArrow);
    ASSERT_EQ(Focus(), "Window/Row4/Keys");
    Press(Key::Enter);
    Press(Key::I);
    EXPECT_EQ(eng::Input::Bindings().Find("moveUp")->inputs.front(), "<Keyboard>/i");
    Press(Key::UpArrow);
    EXPECT_EQ(Focus(), "Window/Row3/Keys");
    Press(Key::I);
    EXPECT_EQ(Focus(), "Window/Row2/Keys");
    // Back closes the screen; the options are under it.
    Press(Key::Escape);
    EXPECT_EQ(Shown<UIBindings>(), nullptr);
    EXPECT_NE(Shown<UIOptions>(), nullptr);
}

TEST_F(KeyNavigation, ComfortSettingsAreStoredAndActAtOnce) {
    Start();
    Press(Key::Escape);
    Press(Key::UpArrow);
    ASSERT_TRUE(MoveTo(Key::UpArrow, "Window/Controls", 3));
    ASSERT_TRUE(MoveTo(Key::RightArrow, "Window/Comfort", 2));
    Press(Key::Enter);
    ASSERT_NE(Shown<UIComfort>(), nullptr);
    EXPECT_EQ(Focus(), "Window/Shake/Toggle");
    EXPECT_TRUE(Shown<UIComfort>()->shakeToggle->isOn());
    // Shake off: stored, and the camera keeps still.
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(ComfortSettings::kScreenShakeKey, 1), 0);
    CameraShake* shake = eng::World::FindObjectOfType<CameraShake>();
    ASSERT_NE(shake, nullptr);
    shake->Shake(1, 1);
    EXPECT_FALSE(shake->ImpulseActive()) << "the camera keeps still";
    Press(Key::Enter);
    shake->Shake(1, 1);
    EXPECT_TRUE(shake->ImpulseActive()) << "on again, it shakes";
    Press(Key::Enter);
    EXPECT_FALSE(ComfortSettings::ScreenShake());
    // Reduced flashes on.
    Press(Key::DownArrow);
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(ComfortSettings::kReducedFlashesKey, 0), 1);
    // The interface one step larger: every canvas at once.
    eng::Canvas* options = Shown<UIOptions>()->gameObject().GetComponentInParent<eng::Canvas>();
    const float scale = options->ScaleFactor();
    Press(Key::DownArrow);
    ASSERT_TRUE(MoveTo(Key::RightArrow, "Window/Scale/Up", 2));
    Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(ComfortSettings::kInterfaceScaleKey, 0), 110);
    EXPECT_NEAR(options->ScaleFactor(), scale * 1.1f, 1e-4f);
    for (int i = 0; i < 3; ++i) Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(ComfortSettings::kInterfaceScaleKey, 0), 110) << "held at the largest step";
    Press(Key::LeftArrow);
    for (int i = 0; i < 5; ++i) Press(Key::Enter);
    EXPECT_EQ(eng::Prefs::GetInt(ComfortSettings::kInterfaceScaleKey, 0), 80) << "held at the smallest step";
    EXPECT_NEAR(options->ScaleFactor(), scale * 0.8f, 1e-4f);
    Press(Key::Escape);
    EXPECT_EQ(Shown<UIComfort>(), nullptr);
    EXPECT_NE(Shown<UIOptions>(), nullptr);
}

TEST_F(KeyNavigation, ReducedFlashesDimTheHitSparksAndNothingElse) {
    Start();
    struct Case {
        const char* fx;
        bool reduced;
        float peak;  // the brightest alpha its sprites show over its life, relative to full
    };
    for (const Case c : {Case{"fx_hit_slash", false, 1.f}, Case{"fx_hit_slash", true, ComfortSettings::kFlashDim},
                         Case{"fx_fire_explosion", true, ComfortSettings::kFlashDim}, Case{"fx_shield", true, 1.f}}) {
        ComfortSettings::SetReducedFlashes(c.reduced);
        eng::GameObject* fx = TakeFX(c.fx, "test");
        ASSERT_NE(fx, nullptr) << c.fx;
        float peak = 0;
        for (int i = 0; i < 20; ++i) {
            Step(1);
            std::vector<eng::SpriteRenderer*> sprites;
            fx->GetComponentsInChildren(sprites);
            for (auto* s : sprites) peak = std::max(peak, s->color.a);
        }
        EXPECT_NEAR(peak, c.peak, 0.12f) << c.fx << (c.reduced ? " reduced" : "");
        ObjectPoolManager::Unspawn(fx);
    }
}

TEST_F(KeyNavigation, AGamepadStartsABattleAndPausesAndResumesIt) {
    Start();
    Pad(GamepadButton::DpadDown);
    // Down to the stage bar at the bottom, then along it to Fight!.
    MoveTo(Key::DownArrow, "StageBar/Chapters");
    ASSERT_TRUE(MoveTo(Key::RightArrow, "StageBar/Start")) << Focus();
    Pad(GamepadButton::South);
    ASSERT_TRUE(StepUntil([&] { return gm().InBattle(); }, 600));
    // In the fight the pad's buttons are the hero's: nothing on screen takes the focus.
    Step(30);
    std::string shown;
    for (const auto& c : eng::Navigation::Controls()) shown += c.object->Name() + " ";
    EXPECT_EQ(shown, "");
    Pad(GamepadButton::Start);
    UIPrepare* p = gm().uiPrepare.Get();
    ASSERT_TRUE(p && p->uIPause.Get());
    EXPECT_TRUE(p->uIPause->gameObject().ActiveSelf());
    Pad(GamepadButton::East);  // back: the pause screen's resume
    EXPECT_FALSE(p->uIPause->gameObject().ActiveSelf());
    EXPECT_TRUE(gm().InBattle());
}

TEST(WindowModes, TheStoredModeAndTheOldFullscreenChoice) {
    struct Case {
        int oldFullscreen;  // -1: not stored
        int mode;           // -1: not stored
        eng::WindowMode expected;
    };
    for (const Case c : {Case{-1, -1, eng::WindowMode::Windowed}, Case{1, -1, eng::WindowMode::Borderless},
                         Case{0, -1, eng::WindowMode::Windowed}, Case{1, 2, eng::WindowMode::Fullscreen},
                         Case{1, 0, eng::WindowMode::Windowed}, Case{0, 7, eng::WindowMode::Windowed}}) {
        eng::Prefs::DeleteKey(eng::kFullscreenSetting);
        eng::Prefs::DeleteKey(eng::kWindowModeSetting);
        if (c.oldFullscreen >= 0) eng::Prefs::SetInt(eng::kFullscreenSetting, c.oldFullscreen);
        if (c.mode >= 0) eng::Prefs::SetInt(eng::kWindowModeSetting, c.mode);
        EXPECT_EQ(eng::StoredWindowMode(), c.expected) << c.oldFullscreen << " " << c.mode;
        if (c.oldFullscreen == 1 && c.mode < 0)
            EXPECT_EQ(eng::Prefs::GetInt(eng::kWindowModeSetting, -1), 1) << "carried over under the new key";
    }
    eng::Prefs::DeleteKey(eng::kFullscreenSetting);
    eng::Prefs::DeleteKey(eng::kWindowModeSetting);
}

TEST_F(KeyNavigation, TheWindowRowCyclesTheThreeModesThroughTheHost) {
    std::vector<int> asked;
    int mode = 0;
    OptionsHost::setWindowMode = [&](int m) {
        asked.push_back(m);
        mode = m;
        return true;
    };
    OptionsHost::windowMode = [&] { return mode; };
    Start();
    Press(Key::Escape);
    Press(Key::DownArrow);
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Row3/Down"));
    Press(Key::RightArrow);
    for (int i = 0; i < 3; ++i) Press(Key::Enter);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 0}));
    Press(Key::LeftArrow);
    Press(Key::Enter);
    EXPECT_EQ(asked.back(), 2);
    EXPECT_EQ(Shown<UIOptions>()->windowModeText->text(), "Fullscreen");
    // A window that refuses keeps its mode and says so.
    OptionsHost::setWindowMode = [&](int) { return false; };
    Press(Key::Enter);
    EXPECT_EQ(Shown<UIOptions>()->windowModeText->text(), "Fullscreen");
    OptionsHost::setWindowMode = nullptr;
    OptionsHost::windowMode = nullptr;
}

} // namespace
