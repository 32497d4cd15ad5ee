// The screens that freeze a battle, opened and closed in the orders a player can bring about: the
// pause over the result screen (the window losing focus while it shows), a dialog over the pause,
// the power wheel then the pause, focus lost again during each. At every step the game stands
// still exactly while one of them is open, and afterwards the next battle runs at full speed.
#include <vector>

#include "battle/MainSceneFixture.h"
#include "engine/app/AppDesktop.h"
#include "engine/core/GameSpeed.h"
#include "ui/UIPause.h"
#include "ui/UIPowerWheel.h"

namespace {

using namespace wg;
using wgtest::BattleMaster;

enum class Act {
    Result,       // the controlled hero falls; the result screen shows
    FocusLost,    // the window loses its focus: the pause opens over whatever shows
    Resume,       // the pause's resume button
    PauseExit,    // the pause's exit button: leaves the battle
    LeaveResult,  // the result screen's exit button: leaves the battle
    Wheel,        // the power level rises: the power wheel opens
    Choose,       // a reel of the wheel is picked
    Dialog,       // a dialog opens (it takes a freeze as the dialog screen does)
    CloseDialog,
};

struct Order {
    const char* name;
    std::vector<std::pair<Act, bool>> steps;  // each step and whether the game stands still after it
};

void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

class SpeedOrders : public BattleMaster, public ::testing::WithParamInterface<Order> {
protected:
    UIPause& pause() { return *gm().uiPrepare->uIPause.Get(); }

    void Do(Act s) {
        switch (s) {
            case Act::Result:
                KillHero();
                ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
                break;
            case Act::FocusLost: eng::PauseRequests::Raise(eng::PauseCause::FocusLost); break;
            case Act::Resume: pause().resumeGame(); break;
            case Act::PauseExit: pause().exitGame(); break;
            case Act::LeaveResult: {
                UIBattleResult* r = eng::World::FindObjectOfType<UIBattleResult>();
                ASSERT_NE(r, nullptr);
                r->exitGame();
                break;
            }
            case Act::Wheel:
                gm().uiBattle->StartPowerWheel();
                Step(1);
                ASSERT_NE(eng::World::FindObjectOfType<UIPowerWheel>(), nullptr);
                break;
            case Act::Choose: {
                UIPowerWheel* w = eng::World::FindObjectOfType<UIPowerWheel>();
                ASSERT_NE(w, nullptr);
                w->ChoosePowerUp(1);
                break;
            }
            case Act::Dialog: dialog_ = eng::GameSpeed::Freeze("dialog"); break;
            case Act::CloseDialog: eng::GameSpeed::Release(dialog_); break;
        }
        Step(2);
    }
    eng::GameSpeed::Token dialog_ = 0;
};

TEST_P(SpeedOrders, EveryScreenGivesBackWhatItTook) {
    Build();
    SetBread(60);
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    int n = 0;
    for (const auto& [step, frozen] : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        Do(step);
        if (HasFatalFailure()) return;
        EXPECT_EQ(eng::Time::timeScale() == 0.f, frozen) << "time scale " << eng::Time::timeScale() << ", open: "
                                                          << eng::GameSpeed::Describe();
    }
    EXPECT_FALSE(pause().gameObject().ActiveSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.f) << "open: " << eng::GameSpeed::Describe();
    // The next battle (or the one still going) runs.
    if (!gm().InBattle()) {
        ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 300));
        ASSERT_TRUE(gm().StartBattle());
    }
    const float t = eng::Time::time();
    Step(10);
    EXPECT_GT(eng::Time::time(), t) << "the battle after the screens is not frozen";
}

using S = Act;
INSTANTIATE_TEST_SUITE_P(
    Orders, SpeedOrders,
    ::testing::Values(
        Order{"PauseOverResultLeftThroughTheResult",
              {{S::Result, true}, {S::FocusLost, true}, {S::LeaveResult, false}}},
        Order{"PauseOverResultResumedThenLeft",
              {{S::Result, true}, {S::FocusLost, true}, {S::Resume, true}, {S::LeaveResult, false}}},
        Order{"PauseOverResultLeftThroughThePause",
              {{S::Result, true}, {S::FocusLost, true}, {S::PauseExit, false}}},
        Order{"DialogOverPauseClosedFirst",
              {{S::FocusLost, true}, {S::Dialog, true}, {S::CloseDialog, true}, {S::Resume, false}}},
        Order{"DialogOverPauseResumedFirst",
              {{S::FocusLost, true}, {S::Dialog, true}, {S::Resume, true}, {S::FocusLost, true}, {S::Resume, true},
               {S::CloseDialog, false}}},
        Order{"WheelThenPauseChosenFirst",
              {{S::Wheel, true}, {S::FocusLost, true}, {S::Choose, true}, {S::Resume, false}}},
        Order{"WheelThenPauseResumedFirst",
              {{S::Wheel, true}, {S::FocusLost, true}, {S::Resume, true}, {S::Choose, false}}},
        Order{"WheelThenPauseLeftThroughThePause",
              {{S::Wheel, true}, {S::FocusLost, true}, {S::PauseExit, false}}},
        Order{"FocusLostTwiceDuringThePause",
              {{S::FocusLost, true}, {S::FocusLost, true}, {S::Resume, false}, {S::FocusLost, true}, {S::Resume, false}}}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

} // namespace
