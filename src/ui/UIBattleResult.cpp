/*
 * Freezes the game and lists the battle's loot while the result screen is enabled, then hands the
 * player on to the next step. OnEnable fills the texts, and Init sets what depends on victory or
 * defeat, including the reward type that the ad button picks up in its own Update. The screen ends
 * through exitGame, which leaves the battle, or through ReturnToPool, which does not; both give
 * the pooled root back.
 */
#include "ui/UIBattleResult.h"

#include "battle/GameMaster.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/GameSpeed.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/RewardEffect.h"
#include "ui/UICurrency.h"
#include "ui/UiText.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/RewardedAdButton.h"
#include "waves/EnemySpawner.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

namespace {
// The object the pool files this screen under: the root of the template instance.
eng::GameObject& PooledRoot(eng::GameObject& o) {
    // Climbs until the parent is the pool's own node or there is none. With pool > Root > Panel
    // and this component on Panel, the result is Root.
    eng::Transform* t = &o.transform();
    while (t->Parent() && t->Parent() != ObjectPoolManager::thisT()) t = t->Parent();
    return t->gameObject();
}
} // namespace

void UIBattleResult::OnEnable() {
    // A token other than zero means this screen already holds a freeze, so a second one is not
    // taken.
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("result");
    eng::audio::Duck("result", true);
    const GameMaster* gm = GameMaster::gm.Get();
    const EnemySpawner* s = gm ? gm->enemySpawner.Get() : nullptr;
    // Without a game master, a spawner or a wave group for the level, the heading keeps its former
    // text.
    if (const WaveGroup* g = s ? DataManager::Instance().Waves().get(s->currentLevelID) : nullptr)
        SetText(headerText, Words("KEY.Chapter", {std::to_string(g->Chapter)}));
    // The totals are read here only, so loot added while the screen is up does not change these
    // lines. Experience is counted under the AVATAR type and runes under MERCURY.
    SetText(expText, "<sprite name=\"Icon_EXP\"> " + std::to_string(GameMaster::Gathered(Common::REWARD_TYPE::REWARD_TYPE_AVATAR)));
    SetText(coinText, "<sprite name=\"Icon_Coin\"> " + std::to_string(GameMaster::Gathered(Common::REWARD_TYPE::REWARD_TYPE_GOLD)));
    SetText(runeText, "<sprite name=\"Rune\"> " + std::to_string(GameMaster::Gathered(Common::REWARD_TYPE::REWARD_TYPE_MERCURY)));
    SetText(gemText, "<sprite name=\"Icon_Gem\"> " + std::to_string(GameMaster::Gathered(Common::REWARD_TYPE::REWARD_TYPE_DIAMOND)));
}

// Gives back its own freeze; a pause opened over the screen keeps the game still until it closes.
void UIBattleResult::OnDisable() {
    eng::GameSpeed::Release(freeze_);
    eng::audio::Duck("result", false);
}

void UIBattleResult::Init(BattleResult result) {
    result_ = result;
    const bool won = result == BattleResult::Won;
    SetText(adsText, Words(won ? "KEY.AdDouble" : "KEY.AdRespawn"));
    // A pooled screen still carries the offer of its last use, so the type is set for both
    // outcomes. The button loads a fitting ad when it notices the change.
    if (eng::GameObject* ads = adsButton.Get())
        if (auto* button = ads->GetComponent<RewardedAdButton>())
            button->MyRewardType = won ? RewardType::DoubleReward : RewardType::Resurrect;
    if (eng::Animator* a = battleResult.Get()) a->SetTrigger(won ? "Won" : "Lose");
    eng::audio::Play(won ? sound::kVictory : sound::kDefeat);
    Debug::Log(std::string("Battle result: ") + (won ? "won" : "lost"));
}

// A null camera leaves the canvas with the one it has. The canvas is looked up on the pooled root,
// not on this object.
void UIBattleResult::SetCanvasCamera(eng::Camera* camera) {
    if (!camera) return;
    if (eng::Canvas* c = PooledRoot(gameObject()).GetComponent<eng::Canvas>()) c->worldCamera = eng::Ref<eng::Camera>(camera);
}

void UIBattleResult::ReturnToPool() { ObjectPoolManager::Unspawn(&PooledRoot(gameObject())); }

// The effects start first, while the labels still stand in place and the gathered amounts can
// still be read; ExitBattle comes last.
void UIBattleResult::exitGame() {
    // The loot flies from its line on the screen to the currency bar.
    using Common::REWARD_TYPE;
    // The text member refers to this screen's own label fields, so the table must not outlive the
    // call. Experience has no line here and so no flight.
    const struct {
        REWARD_TYPE type;
        const char* effect;
        const eng::Ref<eng::Label>& text;
    } lines[] = {{REWARD_TYPE::REWARD_TYPE_DIAMOND, kGemEffect, gemText},
                 {REWARD_TYPE::REWARD_TYPE_GOLD, kCoinEffect, coinText},
                 {REWARD_TYPE::REWARD_TYPE_MERCURY, kRuneEffect, runeText}};
    for (const auto& line : lines) {
        const std::int32_t amount = GameMaster::Gathered(line.type);
        // ParticlesFor gives 1 for counts below 2, so without this check an amount of 0 would
        // still send out a particle.
        if (amount <= 0) continue;
        const eng::Label* label = line.text.Get();
        const eng::RectTransform* rt = label ? label->GetComponent<eng::RectTransform>() : nullptr;
        // Without a label or its rectangle the effect starts from the bottom-left corner of the
        // screen.
        const eng::Vec2 screen = rt ? rt->ScreenPivot() : eng::Vec2{0, 0};
        Utils::RewardEffect(line.effect, amount, Utils::ScreenToWorld(screen));
    }
    ObjectPoolManager::Unspawn(&PooledRoot(gameObject()));
    if (GameMaster* gm = GameMaster::gm.Get()) gm->ExitBattle();
}

void UIBattleResult::Fields(eng::FieldVisitor& v) {
    v.Field("headerText", headerText);
    v.Field("exitButton", exitButton);
    v.Field("adsButton", adsButton);
    v.Field("adsText", adsText);
    v.Field("battleResult", battleResult);
    v.Field("expText", expText);
    v.Field("coinText", coinText);
    v.Field("runeText", runeText);
    v.Field("gemText", gemText);
}

void UIBattleResult::Awake() { UICurrency::AddTo(gameObject()); }

// exitGame is registered by name so that it can be called through the component registry; the
// method argument is ignored.
void RegisterResultScreen() {
    eng::ComponentRegistry::Register<UIBattleResult>("UIBattleResult");
    eng::ComponentRegistry::Method<UIBattleResult>("UIBattleResult", "exitGame",
                                                   [](UIBattleResult& r, const eng::MethodArg&) { r.exitGame(); });
}

} // namespace wg
