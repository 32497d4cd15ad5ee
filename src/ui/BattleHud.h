#pragma once
// The battle screen's counters and the wave display.
//
// UIBattle counts the enemies still to defeat in the current stage: the wave display sets the
// count from the stage's plan when the stage's countdown begins, every enemy kill lowers it, and
// enemies that appear outside the plan (summons) raise it. When it reaches 0 the next stage is
// unlocked. It also shows the controlled hero's health and the power level.
//
// UIWave sits on the object that carries the enemy spawner: it shows the stage's banner and the
// countdown before each stage and tells the battle screen how many enemies the stage brings.
#include <cstdint>
#include <memory>
#include <string>

#include "account/Event.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "waves/EnemySpawner.h"

namespace eng {
class Animator;
class Image;
class Label;
} // namespace eng

namespace wg {

class Role;
class RoleSkill;
class UIComboText;
class UIJoystick;
struct WaveGroup;

class UIBattle : public eng::Component {
public:
    eng::Ref<eng::Label> ememiesInfo;
    std::int32_t enemyCount = 0;
    eng::Ref<eng::Image> powerLevel;
    eng::Ref<eng::Label> powerLevelText;
    eng::Ref<eng::Animator> powerLevelAnimator;
    eng::Ref<eng::Image> hpLevel;
    eng::Ref<eng::Label> hpLevelText;
    eng::Ref<eng::Animator> hpLevelAnimator;
    eng::Ref<UIJoystick> joystick;
    // The combo counter of the controlled hero's basic attack: followed while the attack chains
    // (combo above 0), hidden otherwise.
    eng::Ref<UIComboText> combo;

    // The count of the spawner's current difficulty (the boss count is not used).
    void Init(int normalEnemyCount, int eliteEnemyCount, int epicEnemyCount, int bossCount);
    // An enemy's death lowers the count; at 0 the next stage is unlocked. Null only refreshes.
    void UpdateCount(Role* role);
    void AddCount(int n);
    // The count when it has drifted from the field (no enemy left while it is above 0).
    void SetCount(int n);
    // The battle screen is shown: the live one, or null.
    static UIBattle* Shown();
    // The power meter rose a level: the gauge's animation (or, without one, at once) opens the
    // wheel, and the hero is untouchable meanwhile.
    void ShowPowerWheel();
    void StartPowerWheel();
    // The HUD's pause button: the battle master's pause, as Escape and focus loss raise it.
    void pauseGame();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void ShowCount();
    void FollowCombo(Role* hero);
    eng::Ref<Role> comboHero_;
    std::shared_ptr<RoleSkill> comboSkill_;
    Subscription killSub_;
    Subscription powerSub_;
};

class UIWave : public eng::Component {
public:
    eng::Ref<EnemySpawner> spawner;
    eng::Ref<eng::Animator> waveAnimator;
    eng::Ref<eng::Label> waveCountdownText, waveCountText, waveNumber, waveName, waveEnemies, waveDescription;
    eng::Ref<eng::GameObject> Backround;
    EnemySpawner::SpawnState previousState = EnemySpawner::SpawnState::WAITING;

    static constexpr const char* iconEnemy = "Icon_EnemyWhite";

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    // A group of at least 4 waves shows one of its last three waves' backgrounds (pick 0..2
    // counts back from the last) on every sprite renderer under Backround. False when nothing
    // changed: fewer waves, no such sprite or no background object.
    bool ChangeBackground(const WaveGroup& group, int pick);
    // A stage as the player reads it: "3-1" (chapter-stage).
    static std::string StageNumber(const WaveGroup& group);
};

// Registers UIBattle, UIWave and the HUD's small displays (HudControls.h).
void RegisterBattleHud();

} // namespace wg
