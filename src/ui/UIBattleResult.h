#pragma once
// The result screen of a battle: shown when the chapter's last stage is cleared (won) or the
// controlled hero falls (lost). While shown the game stands still; it lists the loot of the
// battle, and its exit button leaves the battle (the loot is credited then).
#include <string>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Object.h"

namespace eng {
class Animator;
class Camera;
class Label;
} // namespace eng

namespace wg {

class UIBattleResult : public eng::Component {
public:
    eng::Ref<eng::Label> headerText;
    eng::Ref<eng::GameObject> exitButton, adsButton;
    eng::Ref<eng::Label> adsText;
    eng::Ref<eng::Animator> battleResult;
    eng::Ref<eng::Label> expText, coinText, runeText, gemText;

    void Init(BattleResult result);
    // Puts the currency bar on the screen.
    void Awake() override;
    BattleResult Result() const { return result_; }
    // The canvas is drawn through the battle master's camera.
    void SetCanvasCamera(eng::Camera* camera);
    // Leaves the battle: the screen goes back to its pool first, so clearing the pools on exit
    // cannot destroy it while it is still filed as in use.
    void exitGame();
    // Back to the pool without leaving the battle (the hero was brought back).
    void ReturnToPool();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    BattleResult result_ = BattleResult::Lose;
    eng::GameSpeed::Token freeze_ = 0;
};

void RegisterResultScreen();

} // namespace wg
