// The options screen in the main scene: every choice is stored under its key and takes effect at
// once (quality levels and what they change, the camera feel, the language, the sound settings),
// the sign-in toggle without a games service, quitting through the dialog, and Escape.
#include <string>

#include "battle/MainSceneFixture.h"
#include "camera/Camera2DFollow.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Application.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "runtime/LocalizationManager.h"
#include "ui/LocalizedLabel.h"
#include "ui/ScreenHooks.h"
#include "ui/UIDialog.h"
#include "ui/UIOptions.h"

namespace {

using namespace wg;

// Checks the quality levels without a scene; the Options tests further down reach the same levels
// through the screen's buttons and read the result from its labels, the preferences and the live
// objects. Levels run from 0 to 2, and a request outside that range is pulled to the nearest end,
// so -3 gives 0 and 9 gives 2. The particle share is a quarter, a half or all, which turns 40 into
// 10, 20 or 40, and the camera shakes at every level but the lowest.
TEST(GraphicsQuality, LevelsClampStoreAndChangeTheParticlesAndTheShake) {
    struct Case {
        int set, level;
        int of40;
        bool shake;
    };
    for (const Case k : {Case{-3, 0, 10, false}, Case{0, 0, 10, false}, Case{1, 1, 20, true}, Case{2, 2, 40, true}, Case{9, 2, 40, true}}) {
        EXPECT_EQ(eng::GraphicsQuality::SetLevel(k.set), k.level);
        // The clamped level is stored, not the requested one, and the default of -1 tells a stored
        // 0 from a missing key.
        EXPECT_EQ(eng::Prefs::GetInt(eng::GraphicsQuality::kPrefKey, -1), k.level);
        eng::GraphicsQuality::Reset();  // read back from the preferences
        EXPECT_EQ(eng::GraphicsQuality::Level(), k.level);
        EXPECT_EQ(eng::GraphicsQuality::Particles(40), k.of40);
        // A quarter of one particle would round down to none, so a request for one stays at one on
        // each level.
        EXPECT_EQ(eng::GraphicsQuality::Particles(1), 1);
        EXPECT_EQ(eng::GraphicsQuality::CameraShake(), k.shake);
    }
    // The key goes first: a Reset alone would read back the 2 stored by the last case instead of
    // the default.
    eng::Prefs::DeleteKey(eng::GraphicsQuality::kPrefKey);
    eng::GraphicsQuality::Reset();
    EXPECT_EQ(eng::GraphicsQuality::Level(), eng::GraphicsQuality::kDefault);
}

// Runs the options screen inside the battle scene. Its settings are stored in preferences and
// static state that outlive a test, so TearDown clears whatever the tests may have changed.
class Options : public wgtest::BattleMaster {
protected:
    void TearDown() override {
        for (const char* k : {eng::GraphicsQuality::kPrefKey, Camera2DFollow::kCameraModeKey, eng::audio::kMusicVolumeKey,
                              eng::audio::kEffectsVolumeKey, eng::audio::kMuteKey, "Language", "UseSystemLanguage"})
            eng::Prefs::DeleteKey(k);
        // Comes after the keys are deleted, so that the next read of the level finds no stored
        // value.
        eng::GraphicsQuality::Reset();
        // The sound test's callback holds a reference to a local counter and must not outlive that
        // test.
        eng::audio::settingsChanged = nullptr;
        BattleScreens::Reset();
        eng::GameSpeed::Reset();
    }
    // Builds the scene and returns the active options screen, or null if none came up. The hooks
    // have to be installed after the reset and before ShowOptions(), which reaches the screen
    // through them.
    UIOptions* Open() {
        Build();
        BattleScreens::Reset();
        InstallScreenHooks();
        gm().ShowOptions();
        Step(1);
        for (UIOptions* o : eng::World::FindObjectsOfType<UIOptions>())
            if (o->gameObject().ActiveInHierarchy()) return o;
        return nullptr;
    }
    // A missing label turns into a text that fails the comparison, instead of a crash.
    static std::string Text(const eng::Ref<eng::Label>& l) { return l.Get() ? l->text() : "<none>"; }
};

TEST_F(Options, QualityAndCameraStepStoreAndShowAtOnce) {
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Text(o->qualityText), "High");
    o->ClickQualityDown();
    EXPECT_EQ(Text(o->qualityText), "Medium");
    o->ClickQualityDown();
    o->ClickQualityDown();  // stays at the lowest
    EXPECT_EQ(Text(o->qualityText), "Low");
    EXPECT_EQ(eng::Prefs::GetInt(eng::GraphicsQuality::kPrefKey, -1), 0);
    // A burst of the collect effect now sends a quarter of its particles.
    eng::GameObject* fx = eng::World::Create("fx");
    auto* e = fx->AddComponent<eng::ParticleEmitter>();
    e->Emit(40);
    EXPECT_EQ(e->ParticleCount(), 10);
    o->ClickQualityUp();
    EXPECT_EQ(Text(o->qualityText), "Medium");
    EXPECT_EQ(eng::Prefs::GetInt(eng::GraphicsQuality::kPrefKey, -1), 1);

    Camera2DFollow* cam = gm().camFollow.Get();
    ASSERT_NE(cam, nullptr);
    // Set on the camera behind the screen's back, so the label is only right after Refresh().
    cam->battleModeType = CameraBattleMode::soft;
    o->Refresh();
    EXPECT_EQ(Text(o->cameraModeText), "Soft");
    // Unlike quality, which stops at its ends, the camera mode goes round: the third step up wraps
    // from Hard to Soft, and the step down afterwards wraps back to Hard.
    for (const char* want : {"Medium", "Hard", "Soft"}) {
        o->ClickCameraModeUp();
        EXPECT_EQ(Text(o->cameraModeText), want);
    }
    o->ClickCameraModeDown();
    EXPECT_EQ(Text(o->cameraModeText), "Hard");
    EXPECT_EQ(cam->battleModeType, CameraBattleMode::hard);
    EXPECT_EQ(eng::Prefs::GetInt(Camera2DFollow::kCameraModeKey, -1), 2);
}

TEST_F(Options, LanguageCyclesTheShippedOnesByTheirOwnNames) {
    const auto langs = UIOptions::ShippedLanguages();
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0].name, "English");
    EXPECT_EQ(langs[1].name, "Deutsch");
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Text(o->languageText), "English");
    o->ClickLanguageUp();
    EXPECT_EQ(Text(o->languageText), "Deutsch");
    EXPECT_EQ(eng::Prefs::GetString("Language"), "de-DE");
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "de-DE");
    // The screen's fixed words follow at once.
    eng::Transform* title = o->transform().Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->gameObject().GetComponent<eng::Label>()->text(), "Optionen");
    // The quality word is set by the screen itself rather than fixed in its layout, and it has to
    // change language as well.
    EXPECT_EQ(Text(o->qualityText), "Hoch");
    o->ClickLanguageUp();  // wraps round
    EXPECT_EQ(Text(o->languageText), "English");
    // The label found before the switch is read again, so the words change in place and the screen
    // is not rebuilt.
    EXPECT_EQ(title->gameObject().GetComponent<eng::Label>()->text(), "Options");
}

TEST_F(Options, SoundSettingsAreStoredAndAnnounced) {
    int told = 0;
    // Installed before the screen opens, so the later count of 3 also proves that opening it
    // announces nothing.
    eng::audio::settingsChanged = [&] { ++told; };
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->musicSlider->value(), static_cast<float>(eng::audio::kDefaultVolume));
    o->musicSlider->SetValue(35);
    EXPECT_EQ(eng::Prefs::GetInt(eng::audio::kMusicVolumeKey, -1), 35);
    // Zero is a real setting, and reading with a default of -1 shows that it was stored and not
    // merely absent.
    o->effectsSlider->SetValue(0);
    EXPECT_EQ(eng::Prefs::GetInt(eng::audio::kEffectsVolumeKey, -1), 0);
    o->muteToggle->SetIsOn(true);
    EXPECT_EQ(eng::Prefs::GetInt(eng::audio::kMuteKey, -1), 1);
    EXPECT_EQ(told, 3);
    // Shown again, the controls show what was stored.
    o->Close();
    gm().ShowOptions();
    Step(1);
    // The screen is looked up afresh, since the one shown now need not be the object that was
    // closed.
    UIOptions* again = nullptr;
    for (UIOptions* x : eng::World::FindObjectsOfType<UIOptions>())
        if (x->gameObject().ActiveInHierarchy()) again = x;
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->musicSlider->value(), 35.f);
    EXPECT_TRUE(again->muteToggle->isOn());
    EXPECT_EQ(told, 3);  // showing announces nothing
}

TEST_F(Options, SignInWithoutAGamesServiceStaysOffAndTheCloudPanelHidden) {
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->signInToggle->isOn());
    EXPECT_FALSE(o->cloudPanel->ActiveSelf());
    EXPECT_NE(Text(o->signInNote).find("not available"), std::string::npos);
    // With no service to sign in to, the toggle springs back at once, without a frame in between.
    o->signInToggle->SetIsOn(true);
    EXPECT_FALSE(o->signInToggle->isOn());
    EXPECT_FALSE(o->cloudPanel->ActiveSelf());
}

TEST_F(Options, QuitAsksFirstAndEscapeClosesTheScreen) {
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    o->Quit();
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d->text), "Quit the game?");
    d->btnCancel->onClick.Invoke();
    EXPECT_FALSE(eng::Application::QuitRequested());
    EXPECT_TRUE(o->gameObject().ActiveInHierarchy());

    // A second open request (Escape again) closes the screen.
    gm().ShowOptions();
    EXPECT_FALSE(o->gameObject().ActiveInHierarchy());
}

TEST_F(Options, EscapeAnswersADialogFirstThenClosesTheScreen) {
    eng::Input::Attach(engine);  // key edges each frame, as the game's host gives them
    UIOptions* o = Open();
    ASSERT_NE(o, nullptr);
    // Press and release each get their own frame. Without the release the key would stay down, and
    // the second call would give no new press.
    const auto escape = [&] {
        eng::Input::SetVirtualKey(eng::Key::Escape, true);
        Step(1);
        eng::Input::SetVirtualKey(eng::Key::Escape, false);
        Step(1);
    };
    o->Quit();
    ASSERT_NE(UIDialog::Open(), nullptr);
    // One press does one thing: it cancels the dialog and leaves the screen behind it open.
    escape();
    EXPECT_EQ(UIDialog::Open(), nullptr);
    EXPECT_FALSE(eng::Application::QuitRequested());
    EXPECT_TRUE(o->gameObject().ActiveInHierarchy());
    escape();
    EXPECT_FALSE(o->gameObject().ActiveInHierarchy());
    eng::Input::Reset();
}

} // namespace
