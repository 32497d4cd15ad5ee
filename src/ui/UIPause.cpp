/*
 * Shows the pause screen over a battle and keeps the game still while it is up. After Listen, the
 * game master's pause toggle activates the object, and the end of the pause goes through
 * resumeGame. Enabling takes a freeze, ducks the sound, hides the joystick and writes the stage,
 * loot and power-up texts; disabling gives the freeze and the sound back. Leaving goes through
 * exitGame, which starts the loot effects before it ends the battle.
 */
#include "ui/UIPause.h"

#include "battle/GameMaster.h"
#include "battle/HeroPower.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/GameSpeed.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/RewardEffect.h"
#include "ui/UiText.h"
#include "input/UIJoystick.h"
#include "runtime/LocalizationManager.h"
#include "ui/BattleHud.h"
#include "waves/EnemySpawner.h"
#include "engine/audio/Audio.h"

namespace wg {

// Does nothing without a game master, so it has to be called once there is one. It cannot wait for
// OnEnable, since the subscription is what activates the screen.
void UIPause::Listen() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    eng::Ref<UIPause> self(this);
    pauseSub_ = gm->onPauseToggle.Subscribe([self](bool paused) {
        UIPause* p = self.Get();
        GameMaster* g = GameMaster::gm.Get();
        if (!p || !g) return;
        // A pause outside a battle is ignored. The end of a pause needs no such test, because
        // resumeGame returns when the screen is not up.
        if (paused && g->InBattle()) p->gameObject().SetActive(true);
        else if (!paused) p->resumeGame();
    });
}

void UIPause::ShowControls(bool shown) {
    GameMaster* gm = GameMaster::gm.Get();
    UIBattle* b = gm ? gm->uiBattle.Get() : nullptr;
    if (UIJoystick* j = b ? b->joystick.Get() : nullptr) j->gameObject().SetActive(shown);
}

void UIPause::OnEnable() {
    // A freeze already held is kept and not taken twice, so the one Release in OnDisable matches
    // it.
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("pause");
    eng::audio::Duck("pause", true);
    ShowControls(false);
    GameMaster* gm = GameMaster::gm.Get();
    // A spawner set on the screen wins over the game master's. If no wave group is found for its
    // level, the stage texts stay as they were.
    if (!spawner && gm) spawner = gm->enemySpawner;
    if (const EnemySpawner* s = spawner.Get())
        if (const WaveGroup* g = DataManager::Instance().Waves().get(s->currentLevelID)) {
            SetText(stageNumber, Words("KEY.PauseStage", {UIWave::StageNumber(*g)}));
            SetText(stageName, Localization::GetString(g->Name));
        }
    using Common::REWARD_TYPE;
    SetText(collectedText, "<sprite name=\"Icon_EXP\"> " + std::to_string(GameMaster::Gathered(REWARD_TYPE::REWARD_TYPE_AVATAR)) +
                               "\r\n<sprite name=\"Icon_Gem\"> " + std::to_string(GameMaster::Gathered(REWARD_TYPE::REWARD_TYPE_DIAMOND)) +
                               "\r\n<sprite name=\"Icon_Coin\"> " + std::to_string(GameMaster::Gathered(REWARD_TYPE::REWARD_TYPE_GOLD)) +
                               "\r\n<sprite name=\"Rune\"> " + std::to_string(GameMaster::Gathered(REWARD_TYPE::REWARD_TYPE_MERCURY)));
    // Written every time, so a battle without power-ups shows none of an earlier one's.
    std::string ups;
    // The icon's name comes from the number of the power-up type: type 3 taken twice gives the
    // sprite "Btn_Camp_3" followed by a small 2.
    if (const HeroPower* power = gm ? gm->heroPower.get() : nullptr)
        for (const auto& [type, count] : power->powerUps)
            ups += "<sprite name=\"Btn_Camp_" + std::to_string(static_cast<int>(type)) + "\"><size=60%><sub>" +
                   std::to_string(count) + "</sub><size=100%> ";
    SetText(powerUpsText, ups);
}

// Gives back only its own freeze: a result screen or the power wheel under it keeps the game
// still, and a slow finish goes on at its pace once nothing freezes the game.
void UIPause::OnDisable() {
    eng::GameSpeed::Release(freeze_);
    eng::audio::Duck("pause", false);
}

void UIPause::resumeGame() {
    // Without this test, the end of a pause with no screen up would still show the joystick.
    if (!gameObject().ActiveSelf()) return;
    ShowControls(true);
    gameObject().SetActive(false);
}

void UIPause::exitGame() {
    // The loot flies from the collected list to the currency bar: gems from 100 units below it,
    // coins from it, runes from 100 units above it.
    if (GameMaster* gm = GameMaster::gm.Get(); gm && gm->InBattle()) {
        using Common::REWARD_TYPE;
        const eng::Label* label = collectedText.Get();
        const eng::RectTransform* rt = label ? label->GetComponent<eng::RectTransform>() : nullptr;
        // Without a label or canvas the effects start from the screen origin at a scale of 1.
        const eng::Vec2 at = rt ? rt->ScreenPivot() : eng::Vec2{0, 0};
        const eng::Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
        const float unit = canvas ? canvas->ScaleFactor() : 1.f;
        const struct {
            REWARD_TYPE type;
            const char* effect;
            float dy;
        } lines[] = {{REWARD_TYPE::REWARD_TYPE_DIAMOND, kGemEffect, -100},
                     {REWARD_TYPE::REWARD_TYPE_GOLD, kCoinEffect, 0},
                     {REWARD_TYPE::REWARD_TYPE_MERCURY, kRuneEffect, 100}};
        // Kinds with nothing gathered are skipped. The offset is in canvas units and is scaled to
        // the screen: at a scale factor of 1.5, the gems' -100 becomes -150. The amounts are read
        // here, while the battle is still on.
        for (const auto& line : lines)
            if (const std::int32_t amount = GameMaster::Gathered(line.type); amount > 0)
                Utils::RewardEffect(line.effect, amount, Utils::ScreenToWorld({at.x, at.y + line.dy * unit}));
    }
    // Hiding comes first, so OnDisable has released the freeze and the sound before ExitBattle
    // runs.
    gameObject().SetActive(false);
    if (GameMaster* gm = GameMaster::gm.Get(); gm && gm->InBattle()) gm->ExitBattle();
}

void UIPause::Fields(eng::FieldVisitor& v) {
    v.Field("collectedText", collectedText);
    v.Field("powerUpsText", powerUpsText);
    v.Field("stageNumber", stageNumber);
    v.Field("stageName", stageName);
    v.Field("spawner", spawner);
}

void RegisterPauseScreen() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIPause>("UIPause");
    ComponentRegistry::Method<UIPause>("UIPause", "resumeGame", [](UIPause& p, const eng::MethodArg&) { p.resumeGame(); });
    ComponentRegistry::Method<UIPause>("UIPause", "exitGame", [](UIPause& p, const eng::MethodArg&) { p.exitGame(); });
}

} // namespace wg
