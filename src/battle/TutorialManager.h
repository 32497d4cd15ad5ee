#pragma once
// TutorialManager: walks a player who has not cleared a Normal stage through the first battle in
// ten tips. Each step waits until its object of the interface or the battle is in view, then the
// tip panel (UITutoStep) freezes the game and puts its spotlight on that object; OK performs the
// step's action and the next step is waited for. The last confirmed step is kept in the
// preference "Tutorial" (100 when finished), so the tutorial resumes after a restart.
//
//   step  ready when (target)                                    OK
//   10    "BlackHole" has shrunk to x scale 0 ("BattleButtonTuto") start the battle
//   20    "EnemiesInfoText" shows                                 -
//   30    "LeftWarner", else "RightWarner" shows                  -
//   40    "Knob" shows                                            -
//   50    the camera has moved off x 0, and "A" shows             -
//   60    "B" shows                                               -
//   70    "Y" shows                                               an assisting hero joins
//   80    the assisting hero "HeroTutoHelp" is there (on screen)  -
//   90    "WaveNumber" shows                                      50 gems when the account has fewer
//   100   "WaveNumber" is gone and "C046" is there (on screen)    finished
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
}

namespace wg {

class TutorialManager : public eng::Component {
public:
    static constexpr std::array<std::int32_t, 10> availableTuto{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    static constexpr const char* kPref = "Tutorial";
    static constexpr int kHelperRole = 35;      // the assisting hero of step 70
    static constexpr float kHelperOffset = 2;   // units to the right of the controlled hero
    static constexpr int kGemGift = 50;          // step 90 tops the gems up by this much

    std::int32_t lastTutoIndex = 0;  // index into availableTuto of the step waited for
    float lastTimeShowed = 0;        // game time of the last confirmation
    bool showed = false;             // a tip is on screen

    // "KEY.Tutorial" and the step in four digits: 10 gives "KEY.Tutorial0010".
    static std::string TextKey(std::int32_t step);
    // The index a stored "Tutorial" value resumes at: the confirmed step is shown again, 80 as 70
    // (the assisting hero does not outlive the run); a value that is no step starts over at 0.
    static std::int32_t ResumeIndex(std::int32_t stored);
    // Whether the tutorial is over for this account (a Normal stage cleared, or step 100 stored).
    static bool Finished(std::int32_t stored);
    static bool ClearedNormal();

    // The step waited for.
    std::int32_t Step() const { return availableTuto[static_cast<std::size_t>(lastTutoIndex)]; }
    // Where the spotlight of `step` goes (screen pixels), or the zero vector while the step is not
    // ready.
    static eng::Vec3 Target(std::int32_t step);
    // What OK of the shown step does: its action, then the step is stored and the next waited for.
    void Confirm(std::int32_t step);
    // Sends in the assisting hero beside the controlled one; nullptr when it cannot come.
    static eng::GameObject* SendHelper();
    // The first tip still to come while the preparation screen opens: a player waits for it
    // instead of starting the battle past it.
    bool AwaitsFirstTip() const;
    // The patch notes or a dialog stand over the preparation screen (and its Fight! button).
    static bool WindowOverPreparation();

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Remove();
};

void RegisterTutorial();

} // namespace wg
