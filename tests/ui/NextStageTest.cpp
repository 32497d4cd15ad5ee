// The next-stage banner in the main scene (its timer and button move the battle on once, the end
// of the stage removes it, a pooled banner taken again or destroyed with the pools is safe from
// the spawner's listener) and the currency collect effects (the burst's size, its unscaled clock,
// and which effects leaving a battle plays, and where).
#include <algorithm>
#include <string>
#include <vector>

#include "battle/MainSceneFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "ui/RewardEffect.h"
#include "ui/UINextStage.h"
#include "ui/UIPause.h"

namespace {

using namespace wg;
using Common::REWARD_TYPE;

class NextStage : public wgtest::BattleMaster {
protected:
    void StartFight() {
        Build();
        SetBread(30);
        ASSERT_TRUE(gm().StartBattle());
        Step(3);
    }
    EnemySpawner& spawner() { return *gm().enemySpawner; }
    // The battle screen's count: GoToNextStage sets it to 0, so a count set before tells whether
    // the battle moved on since.
    int Count() { return gm().uiBattle->enemyCount; }
    void SetCount(int n) { gm().uiBattle->SetCount(n); }
    // An enemy arriving after the battle moved on: a second move on would take it off the field.
    bool EnemyStays() {
        WaveMonster m;
        m.ID = 111;
        m.Level = m.Stars = m.Difficulty = 1;
        m.Scale = m.HPFactor = m.DmgPerSecFactor = 1;
        if (!spawner().SpawnEnemy(m)) return false;
        const int before = EnemiesInRoles();
        Step(150);
        return before > 0 && EnemiesInRoles() == before;
    }
    static bool Shown(UINextStage* b) { return b && b->gameObject().ActiveInHierarchy() && b->Showing(); }
    // Effects in flight, by the template they came from.
    static std::vector<std::string> Effects() {
        std::vector<std::string> names;
        for (CurrencyEffect* fx : eng::World::FindObjectsOfType<CurrencyEffect>()) names.push_back(fx->gameObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    static CurrencyEffect* EffectNamed(const std::string& name) {
        for (CurrencyEffect* fx : eng::World::FindObjectsOfType<CurrencyEffect>())
            if (fx->gameObject().Name() == name) return fx;
        return nullptr;
    }
};

TEST_F(NextStage, TheTimerMovesOnOnceOnGameTime) {
    StartFight();
    UINextStage* banner = ShowNextStageBanner(2.f);
    ASSERT_TRUE(Shown(banner));
    ASSERT_NE(banner->toolTipText.Get(), nullptr);
    EXPECT_EQ(banner->toolTipText->text(), "Next stage unlocked!");
    eng::Slider* slider = banner->counter.Get();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->maxValue, 2.f);
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    SetCount(5);

    // A frozen game holds the timer and the slider.
    eng::Time::SetTimeScale(0);
    Step(200);
    EXPECT_TRUE(Shown(banner));
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    eng::Time::SetTimeScale(1);

    Step(60);
    EXPECT_NEAR(slider->value(), 1.f, 0.05f);
    EXPECT_TRUE(Shown(banner));
    EXPECT_EQ(Count(), 5);
    ASSERT_TRUE(StepUntil([&] { return !Shown(banner); }, 90));
    EXPECT_EQ(Count(), 0) << "the timer moved the battle on";
    EXPECT_TRUE(EnemyStays()) << "once";
}

TEST_F(NextStage, TheButtonMovesOnOnceAndStopsTheTimer) {
    StartFight();
    UINextStage* banner = ShowNextStageBanner(1.f);
    ASSERT_TRUE(Shown(banner));
    eng::Button* button = banner->nextStageButton.Get() ? banner->nextStageButton->GetComponent<eng::Button>() : nullptr;
    ASSERT_NE(button, nullptr);
    SetCount(5);
    button->onClick.Invoke();
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Shown(banner));
    EXPECT_TRUE(EnemyStays()) << "the timer was cancelled with the banner";
}

TEST_F(NextStage, ClearingTheFieldRemovesTheBanner) {
    StartFight();
    UINextStage* banner = ShowNextStageBanner(30.f);
    ASSERT_TRUE(Shown(banner));
    SetCount(4);
    EXPECT_TRUE(spawner().WaveCompleted());
    EXPECT_FALSE(Shown(banner));
    EXPECT_EQ(Count(), 4) << "the end of the stage does not move on again";
    Step(2);
    EXPECT_EQ(eng::World::FindObjectOfType<UINextStage>(), nullptr);
}

TEST_F(NextStage, APooledBannerIsSafeFromItsOldSubscription) {
    StartFight();
    const std::size_t listeners = spawner().onEndWave.size();
    UINextStage* first = ShowNextStageBanner(30.f);
    ASSERT_TRUE(Shown(first));
    first->Unspawn();
    ASSERT_FALSE(Shown(first));
    // Back in the pool, the end of a stage leaves it alone (no return twice, no move on).
    SetCount(3);
    spawner().WaveCompleted();
    EXPECT_EQ(Count(), 3);

    UINextStage* again = ShowNextStageBanner(30.f);
    ASSERT_EQ(again, first) << "the pool hands the same banner out again";
    ASSERT_TRUE(Shown(again));
    EXPECT_EQ(spawner().onEndWave.size(), listeners + 1) << "one listener per banner, however often shown";
    Step(5);
    EXPECT_TRUE(Shown(again));
    spawner().WaveCompleted();
    EXPECT_FALSE(Shown(again));
    // Returned once: two takes give two banners.
    UINextStage* a = ShowNextStageBanner(30.f);
    UINextStage* b = ShowNextStageBanner(30.f);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);

    // Hidden by something else, it finds its way back to the pool.
    a->gameObject().SetActive(false);
    Step(2);
    EXPECT_EQ(ShowNextStageBanner(30.f), a);

    // Destroyed with the pools (leaving a battle clears them): the listener finds nobody.
    ObjectPoolManager::ClearPool();
    Step(1);
    EXPECT_EQ(eng::World::FindObjectOfType<UINextStage>(), nullptr);
    spawner().WaveCompleted();
    EXPECT_EQ(Count(), 3);
}

TEST_F(NextStage, TheRewardBurstComesAtOneSecondOfRealTime) {
    Build();
    struct Case {
        int count, particles;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {37, 37}, {50, 50}, {80, 50}, {-5, 1}};
    // The game stands still behind a result screen: the effect plays on.
    eng::Time::SetTimeScale(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CurrencyEffect* fx = Utils::RewardEffect(kCoinEffect, c.count, {0, 0, 0});
        ASSERT_NE(fx, nullptr);
        eng::ParticleEmitter* e = fx->emitter.Get();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->Bursts().size(), 1u) << "the template's own bursts are replaced";
        Step(55);
        EXPECT_EQ(e->EmittedTotal(), 0) << "nothing before 1.0 s";
        ASSERT_TRUE(StepUntil([&] { return e->EmittedTotal() > 0; }, 10));
        EXPECT_EQ(e->EmittedTotal(), c.particles);
        EXPECT_EQ(e->ParticleCount(), c.particles);
        const eng::Ref<eng::GameObject> root(&fx->gameObject());
        ASSERT_TRUE(StepUntil([&] { return !root.Get(); }, 150)) << "the effect goes once its particles landed";
    }
    eng::Time::SetTimeScale(1);
}

TEST_F(NextStage, ParticlesFlyFromThePlacedPointToTheTargetAndFade) {
    Build();
    eng::Camera* cam = eng::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const eng::Vec3 world = cam->ScreenToWorldPoint({300, 200, 0});
    CurrencyEffect* fx = Utils::RewardEffect(kGemEffect, 10, world);
    ASSERT_NE(fx, nullptr);
    eng::ParticleEmitter& e = *fx->emitter;
    auto* rt = e.GetComponent<eng::RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_NEAR(rt->ScreenPivot().x, 300, 1);
    EXPECT_NEAR(rt->ScreenPivot().y, 200, 1);
    e.Emit(1);
    eng::ParticleEmitter::Particle p = e.Particles().back();
    EXPECT_FLOAT_EQ(e.PositionOf(p).x, 0);
    EXPECT_FLOAT_EQ(eng::ParticleEmitter::AlphaOf(p), 0);
    p.age = p.life * 0.5f;
    EXPECT_FLOAT_EQ(eng::ParticleEmitter::AlphaOf(p), 1);
    p.age = p.life;
    const eng::Vec2 end = e.PositionOf(p), target = e.TargetPoint();
    EXPECT_NEAR(end.x, target.x, 1e-3f);
    EXPECT_NEAR(end.y, target.y, 1e-3f);
    EXPECT_FLOAT_EQ(eng::ParticleEmitter::AlphaOf(p), 0);
    // The target is the template's spot of the currency bar, up and to the right.
    EXPECT_GT(target.x, 0);
    EXPECT_GT(target.y, 0);
}

TEST_F(NextStage, LeavingTheResultScreenPlaysTheEffectsOfTheLootWon) {
    StartFight();
    Role* hero = gm().PlayerRole.Get();
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 5});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_MERCURY, 0, 2});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_AVATAR, 0, 40});
    KillHero();
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
    UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(screen, nullptr);
    const eng::Vec2 coinLine = screen->coinText->GetComponent<eng::RectTransform>()->ScreenPivot();
    screen->exitGame();
    EXPECT_EQ(Effects(), (std::vector<std::string>{"ui_fx_coinCollect", "ui_fx_runeCollect"})) << "no gems, no gem effect";
    CurrencyEffect* coins = EffectNamed("ui_fx_coinCollect");
    ASSERT_NE(coins, nullptr);
    const eng::Vec2 at = coins->emitter->GetComponent<eng::RectTransform>()->ScreenPivot();
    EXPECT_NEAR(at.x, coinLine.x, 1);
    EXPECT_NEAR(at.y, coinLine.y, 1);
    EXPECT_EQ(account().Data->money, 5) << "the loot is still credited";
}

TEST_F(NextStage, LeavingThroughThePauseSpreadsTheEffectsAroundTheList) {
    StartFight();
    Role* hero = gm().PlayerRole.Get();
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 3});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 80});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_MERCURY, 0, 1});
    UIPause* pause = gm().uiPrepare->uIPause.Get();
    ASSERT_NE(pause, nullptr);
    gm().PauseGame(true);
    ASSERT_TRUE(pause->gameObject().ActiveSelf());
    Step(1);
    auto* list = pause->collectedText->GetComponent<eng::RectTransform>();
    const eng::Vec2 at = list->ScreenPivot();
    const float unit = list->RootCanvas()->ScaleFactor();
    pause->exitGame();
    EXPECT_FALSE(gm().InBattle());
    const struct {
        const char* name;
        float dy;
    } cases[] = {{"ui_fx_gemCollect", -100}, {"ui_fx_coinCollect", 0}, {"ui_fx_runeCollect", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrencyEffect* fx = EffectNamed(c.name);
        ASSERT_NE(fx, nullptr);
        const eng::Vec2 p = fx->emitter->GetComponent<eng::RectTransform>()->ScreenPivot();
        EXPECT_NEAR(p.x, at.x, 1);
        EXPECT_NEAR(p.y, at.y + c.dy * unit, 1);
    }
}

} // namespace
