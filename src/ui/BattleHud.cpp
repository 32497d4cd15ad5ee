/*
 * Keeps the battle screen in step with the running fight. The wave display polls the spawner every
 * frame and acts when its state changes: on the first counting frame it fills the stage banner and
 * hands the enemy numbers to the shown battle screen, whose count then falls through the kill
 * event. Health, power level and combo are polled too, while kills and power rises arrive through
 * subscriptions held only while the screen is enabled. The two components meet through one shared
 * reference to the screen enabled last.
 */
#include "ui/BattleHud.h"

#include <cmath>

#include "battle/GameMaster.h"
#include "battle/HeroPower.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/core/Random.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "ui/UiText.h"
#include "combat/RoleSkill.h"
#include "input/UIJoystick.h"
#include "ui/HudControls.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

namespace {
// Set in OnEnable and cleared in OnDisable; Shown() is the way other code reaches it.
eng::Ref<UIBattle> shownBattle;

} // namespace

UIBattle* UIBattle::Shown() {
    UIBattle* b = shownBattle.Get();
    // A screen that still exists but is switched off counts as not shown, so callers get null for
    // it.
    return b && b->IsActiveAndEnabled() ? b : nullptr;
}

void UIBattle::OnEnable() {
    shownBattle = eng::Ref<UIBattle>(this);
    if (GameMaster* gm = GameMaster::gm.Get()) {
        // The callback captures this, so the subscription is kept in a member and must be dropped
        // in OnDisable, before the screen can go away.
        killSub_ = gm->onKillRoleToggle.Subscribe([this](Role& r) { UpdateCount(&r); });
        if (gm->heroPower) powerSub_ = gm->heroPower->onPowerUpLevel.Subscribe([this] { ShowPowerWheel(); });
    }
    if (UIJoystick* j = joystick.Get()) j->gameObject().SetActive(true);
}

void UIBattle::OnDisable() {
    killSub_.Reset();
    powerSub_.Reset();
    // Clears only its own entry: if another screen was enabled in the meantime, that one stays the
    // shown one.
    if (shownBattle.Get() == this) shownBattle = {};
    if (UIJoystick* j = joystick.Get()) j->gameObject().SetActive(false);
}

void UIBattle::Init(int normalEnemyCount, int eliteEnemyCount, int epicEnemyCount, int) {
    const GameMaster* gm = GameMaster::gm.Get();
    const EnemySpawner* spawner = gm ? gm->enemySpawner.Get() : nullptr;
    // Without a master or spawner the difficulty counts as 1, which leads to the normal count.
    const int difficulty = spawner ? spawner->currentDifficulty : 1;
    // Difficulty 3 takes the epic count, 2 the elite count and every other value the normal one:
    // with 20, 30 and 40 enemies, difficulty 2 starts at 30.
    enemyCount = difficulty == 3 ? epicEnemyCount : difficulty == 2 ? eliteEnemyCount : normalEnemyCount;
    UpdateCount(nullptr);
}

void UIBattle::UpdateCount(Role* role) {
    if (role && role->Side == RoleSide::Enemy) enemyCount -= 1;
    // The test is for exactly 0 and comes after the subtraction, so a kill at count 1 unlocks the
    // stage. AddCount and SetCount do not run it; they change only the number and its text.
    if (enemyCount == 0) GameMaster::UnlockNextStage();
    ShowCount();
}

void UIBattle::AddCount(int n) {
    enemyCount += n;
    ShowCount();
}

void UIBattle::SetCount(int n) {
    enemyCount = n;
    ShowCount();
}

void UIBattle::ShowCount() {
    SetText(ememiesInfo, std::string(" <sprite name=\"") + UIWave::iconEnemy + "\"> " + std::to_string(enemyCount));
}

void UIBattle::ShowPowerWheel() {
    GameMaster* gm = GameMaster::gm.Get();
    // The buff goes on before the animation or the wheel starts, so there is no gap between them.
    // Without a hero it is skipped and the wheel still opens.
    if (Role* hero = gm ? gm->PlayerRole.Get() : nullptr) hero->AddBuff(SkillsEffects::immune, 3, {0, 0}, hero, 0);
    // With an animator this only starts the animation, which has to call StartPowerWheel by its
    // registered name; without one the wheel opens right here.
    if (eng::Animator* a = powerLevelAnimator.Get()) a->SetTrigger("PowerLevelUp");
    else StartPowerWheel();
}

void UIBattle::pauseGame() {
    if (GameMaster* gm = GameMaster::gm.Get()) gm->PauseGame(true);
}

void UIBattle::StartPowerWheel() {
    if (!ObjectPoolManager::Take("UI/Prefabs/", "UIPowerWheel")) Debug::LogError("No power wheel \"UI/Prefabs/UIPowerWheel\"");
}

void UIBattle::Update() {
    const GameMaster* gm = GameMaster::gm.Get();
    Role* hero = gm ? gm->PlayerRole.Get() : nullptr;
    // Without a hero nothing below runs, so the texts and bars keep their last values.
    if (!hero) return;
    FollowCombo(hero);
    if (const HeroPower* power = gm->heroPower.get()) {
        // Levels up to 10 are shown as a number, 11 and above as the fixed maximum text.
        SetText(powerLevelText, power->level <= 10 ? Words("KEY.HudPowerLevel", {std::to_string(power->level)}) : Words("KEY.HudPowerMax"));
        // The gauge's own fill serves as the memory of what was last shown. Only a different value
        // is written and sets the trigger, so the pop does not start again every frame.
        if (eng::Image* gauge = powerLevel.Get(); gauge && gauge->fillAmount != power->fillLevel) {
            gauge->fillAmount = power->fillLevel;
            if (eng::Animator* a = powerLevelAnimator.Get()) a->SetTrigger("PowerPop");
        }
    }
    const float max = hero->Attributes.HP();
    // The casts drop the fraction: 99.7 of 120 health reads as 99 and 120, while the bar below
    // uses the exact values.
    SetText(hpLevelText, Words("KEY.HudHP", {std::to_string(static_cast<long long>(hero->HP())),
                                             std::to_string(static_cast<long long>(max))}));
    // A maximum of 0 empties the bar instead of dividing by it; 30 of 120 fills 0.25.
    if (eng::Image* bar = hpLevel.Get()) bar->fillAmount = max > 0 ? hero->HP() / max : 0.f;
}

void UIBattle::FollowCombo(Role* hero) {
    UIComboText* c = combo.Get();
    if (!c) return;
    std::shared_ptr<RoleSkill> attack = UIComboText::ChainOf(*hero);
    // This runs every frame, and Init blanks the texts and the combo progress, so it may be
    // reached only when the hero or the skill changes. The held shared pointer keeps the old skill
    // alive, so a new one cannot appear at the same address and pass for it.
    if (comboHero_.Get() == hero && comboSkill_ == attack) return;
    comboHero_ = eng::Ref<Role>(hero);
    comboSkill_ = attack;
    const bool chains = attack != nullptr;
    c->player = eng::Ref<eng::GameObject>(&hero->gameObject());
    c->Init(attack);
    // comboHero_ starts empty, so the first frame with a hero gets here and hides the counter if
    // that hero has no chaining attack.
    if (c->gameObject().ActiveSelf() != chains) c->gameObject().SetActive(chains);
}

void UIBattle::Fields(eng::FieldVisitor& v) {
    v.Field("ememiesInfo", ememiesInfo);
    v.Field("enemyCount", enemyCount);
    v.Field("powerLevel", powerLevel);
    v.Field("powerLevelText", powerLevelText);
    v.Field("powerLevelAnimator", powerLevelAnimator);
    v.Field("hpLevel", hpLevel);
    v.Field("hpLevelText", hpLevelText);
    v.Field("hpLevelAnimator", hpLevelAnimator);
    v.Field("joystick", joystick);
    v.Field("combo", combo);
}

void UIWave::Start() {
    bool ok = true;
    // Logs each missing reference and remembers the failure instead of stopping at the first, so
    // one start reports them all.
    auto need = [&ok](bool present, const char* message) {
        if (!present) {
            Debug::LogError(message);
            ok = false;
        }
    };
    need(spawner.Get() != nullptr, "No spawner referenced!");
    need(waveAnimator.Get() != nullptr, "No waveAnimator referenced!");
    need(waveCountdownText.Get() != nullptr, "No waveCountdownText referenced!");
    need(waveCountText.Get() != nullptr, "No waveCountText referenced!");
    if (!ok) SetEnabled(false);
    previousState = EnemySpawner::SpawnState::WAITING;
}

void UIWave::Update() {
    EnemySpawner* s = spawner.Get();
    if (!s) return;
    using State = EnemySpawner::SpawnState;
    const State state = s->State();
    if (state == State::COUNTING) {
        // Adding 1 after the cut makes the last second read 1, not 0: 2.4 seconds left shows 3 and
        // 0.4 shows 1.
        SetText(waveCountdownText, std::to_string(static_cast<int>(s->WaveCountdown()) + 1));
        // The countdown text changes every frame, but the banner, background and enemy count are
        // set only on the frame counting begins. Repeating them would reset the count and pick a
        // new background each frame.
        if (previousState != State::COUNTING) {
            const WaveTable& waves = DataManager::Instance().Waves();
            if (const WaveGroup* g = waves.get(s->currentLevelID)) {
                std::string number = StageNumber(*g);
                int count = g->normalEnemyCount;
                // This choice must match the one in UIBattle::Init, or the banner and the battle
                // count would show different numbers.
                if (s->currentDifficulty == 3) {
                    number += " " + Words("KEY.DifficultyEpic");
                    count = g->epicEnemyCount;
                } else if (s->currentDifficulty == 2) {
                    number += " " + Words("KEY.DifficultyElite");
                    count = g->eliteEnemyCount;
                }
                SetText(waveNumber, number);
                SetText(waveName, Localization::GetString(g->Name));
                SetText(waveEnemies, std::string("<sprite name=\"") + iconEnemy + "\">" + std::to_string(count));
                SetText(waveDescription, Localization::GetString(g->Description));
                // The result is ignored: when no new picture can be set, the previous background
                // simply stays.
                if (g->Waves.size() >= 4 && Backround.Get()) ChangeBackground(*g, eng::Random::Range(0, 3));
                if (eng::Animator* a = waveAnimator.Get()) a->SetTrigger("WaveCountdown");
                // All the counts are passed on, because Init picks by difficulty itself. If no
                // battle screen is shown, the count is not set.
                if (UIBattle* b = UIBattle::Shown())
                    b->Init(g->normalEnemyCount, g->eliteEnemyCount, g->epicEnemyCount, g->bossEnemyCount);
            }
        }
    } else if (state == State::SPAWNING && previousState != State::SPAWNING) {
        if (eng::Animator* a = waveAnimator.Get()) a->SetTrigger("WaveIncoming");
        // The player reads the stage as chapter-stage, as on the countdown; the id only when the
        // stage has no group.
        const WaveGroup* g = DataManager::Instance().Waves().get(s->currentLevelID);
        SetText(waveCountText, g ? StageNumber(*g) : std::to_string(s->currentLevelID));
    }
    // Stored last, so the comparisons above still see the state of the previous frame.
    previousState = state;
}

std::string UIWave::StageNumber(const WaveGroup& group) {
    return std::to_string(group.Chapter) + "-" + std::to_string(group.Stage);
}

bool UIWave::ChangeBackground(const WaveGroup& group, int pick) {
    const std::size_t count = group.Waves.size();
    // These bounds also protect the unsigned subtraction below: with at least 4 waves and a pick
    // of at most 2 the index is 1 or more, so it cannot wrap and the first wave is not chosen.
    if (count < 4 || pick < 0 || pick > 2) return false;
    eng::GameObject* background = Backround.Get();
    if (!background) return false;
    // Picks by position, not by wave key: with 6 waves, pick 0 gives index 5 and pick 2 gives
    // index 3.
    const Wave& wave = (group.Waves.begin() + static_cast<std::ptrdiff_t>(count - 1 - static_cast<std::size_t>(pick)))->second;
    if (wave.BackgroundPic.empty()) return false;
    std::shared_ptr<eng::Sprite> sprite = eng::Sprite::Load(wave.BackgroundPic);
    // Every check comes before the first renderer is touched, so a false result means the old
    // background is whole.
    if (!sprite) return false;
    std::vector<eng::SpriteRenderer*> renderers;
    background->GetComponentsInChildren(renderers, true);
    for (eng::SpriteRenderer* r : renderers) r->SetSprite(sprite);
    return true;
}

void UIWave::Fields(eng::FieldVisitor& v) {
    v.Field("spawner", spawner);
    v.Field("waveAnimator", waveAnimator);
    v.Field("waveCountdownText", waveCountdownText);
    v.Field("waveCountText", waveCountText);
    v.Field("waveNumber", waveNumber);
    v.Field("waveName", waveName);
    v.Field("waveEnemies", waveEnemies);
    v.Field("waveDescription", waveDescription);
    v.Field("Backround", Backround);
}

void RegisterBattleHud() {
    eng::ComponentRegistry::Register<UIBattle>("UIBattle");
    // ShowPowerWheel relies on this name when an animator is set. The argument is ignored.
    eng::ComponentRegistry::Method<UIBattle>("UIBattle", "StartPowerWheel", [](UIBattle& b, const eng::MethodArg&) { b.StartPowerWheel(); });
    eng::ComponentRegistry::Method<UIBattle>("UIBattle", "pauseGame", [](UIBattle& b, const eng::MethodArg&) { b.pauseGame(); });
    eng::ComponentRegistry::Register<UIWave>("UIWave");
    RegisterHudControls();
}

} // namespace wg
