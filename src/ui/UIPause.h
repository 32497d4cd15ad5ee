#pragma once
// The pause screen of a battle: the game stands still while it is shown (a freeze request of the
// game speed, given back when it closes), it names the stage and lists the loot and the power-ups taken so
// far; "resume" closes it, "exit" leaves the battle with the loot. The battle master's pause
// notice (a key, the window losing focus, a controller unplugged) opens it during a battle.
#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Object.h"
#include "account/Event.h"

namespace eng {
class Label;
}

namespace wg {

class EnemySpawner;

class UIPause : public eng::Component {
public:
    eng::Ref<eng::Label> collectedText, powerUpsText, stageNumber, stageName;
    eng::Ref<EnemySpawner> spawner;

    void resumeGame();
    void exitGame();
    // Listens to the battle master's pause notice (the main scene calls this once).
    void Listen();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void ShowControls(bool shown);
    eng::GameSpeed::Token freeze_ = 0;
    Subscription pauseSub_;
};

void RegisterPauseScreen();

} // namespace wg
