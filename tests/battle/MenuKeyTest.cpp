// The menu key and the HUD's pause button in the main scene: during a battle Escape, a gamepad's
// Start and the pause button open the pause screen (the key closes it again); between battles the
// key opens the options screen instead, and nothing quits the game. F3 switches the frame-rate
// overlay and stores the choice.
#include <SDL.h>

#include <string>
#include <vector>

#include "../engine/input/InputTestSupport.h"
#include "battle/MainSceneFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "runtime/ShowFPS.h"
#include "engine/ui/Button.h"
#include "ui/UIPause.h"

namespace {

using namespace wg;
using wgtest::BattleMaster;

class MenuKey : public BattleMaster {
protected:
    void SetUp() override {
        eng::Input::Reset();
        eng::Input::SetBindings(eng::BindingTable::LoadForGame());
        eng::Input::Attach(engine);
        BattleScreens::open = [this](const std::string& name) { opened.push_back(name); };
        Build();
        SetBread(30);
    }
    void TearDown() override {
        eng::Input::Reset();
        BattleScreens::Reset();
    }
    // One press and release, a frame each, as the host hands them over.
    void Press(bool gamepad, SDL_Keycode key = SDLK_ESCAPE) {
        for (bool down : {true, false}) {
            SDL_Event e = gamepad ? wgtest::input::PadButton(5, SDL_CONTROLLER_BUTTON_START, down) : wgtest::input::KeyEvent(key, down);
            eng::Input::HandleSdlEvent(&e);
            Step(1);
        }
    }
    bool PauseShown() { return gm().uiPrepare->uIPause->gameObject().ActiveSelf(); }

    std::vector<std::string> opened;
};

TEST_F(MenuKey, BetweenBattlesItOpensTheOptions) {
    for (bool gamepad : {false, true}) {
        SCOPED_TRACE(gamepad ? "Start" : "Escape");
        opened.clear();
        Press(gamepad);
        EXPECT_EQ(opened, std::vector<std::string>{"UIOptions"});
        EXPECT_FALSE(PauseShown());
        EXPECT_FALSE(eng::Application::QuitRequested());
    }
}

TEST_F(MenuKey, DuringABattleItOpensAndClosesThePause) {
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    for (bool gamepad : {false, true}) {
        SCOPED_TRACE(gamepad ? "Start" : "Escape");
        Press(gamepad);
        EXPECT_TRUE(PauseShown());
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        Press(gamepad);
        EXPECT_FALSE(PauseShown());
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
    }
    EXPECT_TRUE(opened.empty()) << "no options during a battle";
    EXPECT_TRUE(gm().InBattle());
}

TEST_F(MenuKey, TheHudPauseButtonPausesTheBattle) {
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    eng::Transform* t = gm().uiBattle->transform().Find("Top/Pause");
    ASSERT_NE(t, nullptr);
    eng::Button* button = t->gameObject().GetComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(t->gameObject().ActiveInHierarchy());
    button->onClick.Invoke();
    EXPECT_TRUE(PauseShown());
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
}

TEST_F(MenuKey, F3SwitchesTheFrameRateOverlayAndStoresIt) {
    ShowFPS* overlay = eng::World::FindObjectOfType<ShowFPS>();
    ASSERT_NE(overlay, nullptr) << "the running game has the overlay";
    EXPECT_FALSE(overlay->showFps());
    for (bool on : {true, false, true}) {
        Press(false, SDLK_F3);
        EXPECT_EQ(overlay->showFps(), on);
        EXPECT_EQ(eng::Prefs::GetInt("showfps", -1), on ? 1 : 0);
    }
    Step(70);  // more than its one-second period of real time
    EXPECT_GT(overlay->fps, 0.f);
    EXPECT_EQ(overlay->Text().rfind("FPS:", 0), 0u) << overlay->Text();
    eng::Prefs::DeleteKey("showfps");
}

TEST(FrameRateOverlay, TheStoredChoiceTurnsItOnAtStart) {
    for (int stored : {1, 0}) {
        eng::Prefs::SetInt("showfps", stored);
        eng::Engine engine;
        ShowFPS::ResetForTests();
        ShowFPS* overlay = ShowFPS::Instance();
        ASSERT_NE(overlay, nullptr);
        engine.Frame(1.f / 60);
        EXPECT_EQ(overlay->showFps(), stored == 1);
        ShowFPS::ResetForTests();
    }
    eng::Prefs::DeleteKey("showfps");
}

} // namespace
