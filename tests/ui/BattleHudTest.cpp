// The battle HUD: the enemy counter against kills, summons and the stage unlock in the main scene,
// the control panel pointing its displays at the controlled hero, the power gauge's text, the wave
// countdown, the combo counter, the background change and the cooldown and energy fills.
#include <gtest/gtest.h>

#include "runtime/LocalizationManager.h"

#include "battle/MainSceneFixture.h"

#include <functional>

#include "TestSupport.h"
#include "account/Account.h"
#include "app/Options.h"
#include "app/Sandbox.h"
#include "app/Scenes.h"
#include "battle/GameMaster.h"
#include "camera/Camera2DFollow.h"
#include "engine/anim/Animator.h"
#include "battle/HeroPower.h"
#include "battle/StageProgress.h"
#include "combat/Role.h"
#include "combat/RoleSkill.h"
#include "data/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/OnScreenControls.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "input/UIJoystick.h"
#include "ui/BattleHud.h"
#include "ui/HudControls.h"
#include "ui/UIBattleResult.h"
#include "ui/UIPowerWheel.h"
#include "waves/EnemySpawner.h"
#include "waves/WaveCompiler.h"

namespace {

using namespace wg;

// Checks the HUD at two levels. The HudInBattle tests build the main scene, start a battle and
// read what the running game puts into labels, fills and buttons, so a value written to the hero
// or the power gauge is read back after a frame. The HudParts tests create single components in a
// bare engine and wire their references by hand; several call Update directly, so that no game
// time passes between setting a state and reading it. The two tests at the end check plain
// functions without a scene. kDt is the length of one such frame, in seconds.
constexpr float kDt = 1.f / 60;

// ---- in the main scene --------------------------------------------------------------------------

class HudInBattle : public wgtest::BattleMaster {
protected:
    // Leaves each test with a running battle, a visible HUD and a count above zero. A failed
    // ASSERT here keeps the test's body from running, so the bodies can use hud() without checking
    // it.
    void SetUp() override {
        Build();
        SetBread(30);
        ASSERT_TRUE(gm().StartBattle());
        // The banner's first counting frame sets the count from the stage's plan.
        ASSERT_TRUE(StepUntil([&] { return hud().Shown() && hud().enemyCount > 0; }, 10));
    }

    UIBattle& hud() { return *gm().uiBattle.Get(); }
    // The tests compare this with a value taken earlier in the same test, so the progress the
    // account starts with does not matter.
    int Cleared() { return StageProgress::Cleared(Account::Instance().Data->userStage.get(), 1); }
    std::string CountText() { return hud().ememiesInfo->text(); }
    // A bare unit with nothing but its side set, which is what decides whether UpdateCount counts
    // it. The engine owns the object.
    Role* NewUnit(RoleSide side) {
        Role* r = engine.Create(side == RoleSide::Enemy ? "Foe" : "Friend")->AddComponent<Role>();
        r->Side = side;
        return r;
    }
};

// Checks the count taken from the stage's plan first, then replaces it through Init, so that the
// kills below run on small fixed numbers whatever the stage data says.
TEST_F(HudInBattle, CounterFollowsKillsAndSummonsAndUnlocksOnlyAtZero) {
    const WaveGroup* g = DataManager::Instance().Waves().get(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(hud().enemyCount, g->normalEnemyCount);
    EXPECT_EQ(CountText(), " <sprite name=\"Icon_EnemyWhite\"> " + std::to_string(g->normalEnemyCount));
    const int before = Cleared();

    // The 9s would show up in the count if another difficulty's number were taken. From here 2
    // plus 2 summoned makes 4.
    hud().Init(2, 9, 9, 9);  // Normal takes the first count
    hud().AddCount(2);       // a summon
    EXPECT_EQ(hud().enemyCount, 4);
    EXPECT_EQ(CountText(), " <sprite name=\"Icon_EnemyWhite\"> 4");
    hud().UpdateCount(gm().PlayerRole.Get());  // a hero's death is no enemy down
    hud().UpdateCount(NewUnit(RoleSide::Player));
    EXPECT_EQ(hud().enemyCount, 4);
    Role* foe = NewUnit(RoleSide::Enemy);
    // One foe serves for all the kills: each call takes one off and does not remember whom it has
    // counted. The count goes 4, 3, 2, 1 and the progress must stand still after each.
    for (int left : {3, 2, 1}) {
        hud().UpdateCount(foe);
        EXPECT_EQ(hud().enemyCount, left);
        EXPECT_EQ(Cleared(), before) << "unlocked early at " << left;
    }
    // The fourth kill brings the count to 0, and exactly one more stage is cleared.
    hud().UpdateCount(foe);
    EXPECT_EQ(hud().enemyCount, 0);
    EXPECT_EQ(Cleared(), before + 1);
}

TEST_F(HudInBattle, CountdownAndIncomingBannerNameTheStageAlike) {
    UIWave* wave = gm().uiWave->GetComponent<UIWave>();
    ASSERT_NE(wave, nullptr);
    EnemySpawner* spawner = gm().enemySpawner.Get();
    // The wave groups are looked up by the spawner's level id, while the labels must show the
    // group's chapter and stage, such as "1-1".
    const WaveGroup* g = DataManager::Instance().Waves().get(spawner->currentLevelID);
    ASSERT_NE(g, nullptr);
    const std::string number = std::to_string(g->Chapter) + "-" + std::to_string(g->Stage);
    EXPECT_EQ(wave->waveNumber->text(), number);
    ASSERT_TRUE(StepUntil([&] { return spawner->State() == EnemySpawner::SpawnState::SPAWNING; }, 600));
    // One more frame lets UIWave update with the spawner already in SPAWNING, whichever of the two
    // ran first in the frame that changed the state.
    engine.Frame(kDt);
    EXPECT_EQ(wave->waveCountText->text(), number) << "the player reads the stage as chapter-stage, not its id";
}

// With no enemies there is no last kill to trigger the unlock, so setting the count to 0 has to do
// it. UpdateCount is not called here.
TEST_F(HudInBattle, StageWithoutEnemiesUnlocksWhenItsCountIsSet) {
    const int before = Cleared();
    hud().Init(0, 5, 5, 0);
    EXPECT_EQ(Cleared(), before + 1);
    EXPECT_EQ(CountText(), " <sprite name=\"Icon_EnemyWhite\"> 0");
}

TEST_F(HudInBattle, ControlPanelFollowsTheHerosSkillsAndEnergy) {
    UIJoystick* j = hud().joystick.Get();
    ASSERT_NE(j, nullptr);
    Role* hero = gm().PlayerRole.Get();
    // Hands back the hero's own shared pointer, so the comparisons below check that a button holds
    // the very same skill object, not one with equal values. Empty skill slots are skipped.
    auto skillNamed = [&](const std::string& name) -> std::shared_ptr<RoleSkill> {
        for (const auto& s : hero->skills)
            if (s && s->skillName == name) return s;
        return nullptr;
    };
    EXPECT_EQ(j->cdSkill1->GetComponent<UISkillButtonCooldown>()->skill, skillNamed("Skill1"));
    EXPECT_EQ(j->cdSkill2->GetComponent<UISkillButtonCooldown>()->skill, skillNamed("Skill2"));
    EXPECT_EQ(j->cdUlt->GetComponent<UIEnergyToButton>()->role.Get(), hero);
    for (const auto* icon : {&j->imgAtk, &j->imgSkill1, &j->imgSkill2, &j->imgUlt})
        EXPECT_TRUE((*icon)->GetComponent<eng::Image>()->sprite()) << (*icon)->Name();

    // The knight's attack chains five steps: the combo counter follows it.
    UIComboText* combo = hud().combo.Get();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->gameObject().ActiveSelf());
    EXPECT_EQ(combo->skill, skillNamed("Attack"));

    // The ultimate's ring fills with the hero's energy: three quarters of the ring per thousand.
    UIEnergyToButton* energy = j->cdUlt->GetComponent<UIEnergyToButton>();
    ASSERT_NE(energy->image.Get(), nullptr);
    // The 400 set below has to lie within this hero's maximum energy.
    ASSERT_GE(hero->Attributes.MP(), 400);
    // 400 / 1000 * 0.75 gives 0.3. The second pass shows that the ring also empties again.
    for (auto [mp, fill] : {std::pair{400.f, 0.3f}, {0.f, 0.f}}) {
        hero->SetMP(mp);
        engine.Frame(kDt);
        EXPECT_FLOAT_EQ(energy->image->fillAmount, fill) << mp;
    }

    // The ultimate's button takes presses only at full energy.
    auto* ult = j->cdUlt->GetComponent<eng::OnScreenButton>();
    // Half energy comes first, so the later check sees the button change from refusing presses to
    // taking them.
    hero->SetMP(hero->Attributes.MP() / 2);
    engine.Frame(kDt);
    EXPECT_FALSE(ult->interactable);
    hero->SetMP(hero->Attributes.MP());
    engine.Frame(kDt);
    EXPECT_TRUE(ult->interactable);
}

TEST_F(HudInBattle, PowerGaugeNamesTheLevelUpToMax) {
    HeroPower* power = gm().heroPower.get();
    ASSERT_NE(power, nullptr);
    // 10 is the last level shown as a number and 11 the one shown as MAX, so these two values mark
    // the boundary. The pair type is deduced from the first entry alone.
    for (auto [level, text] : {std::pair{0, "Power level 0"}, {10, "Power level 10"}, {11, "Power level MAX"}}) {
        power->level = level;
        engine.Frame(kDt);
        EXPECT_EQ(hud().powerLevelText->text(), text);
    }
    // The gauge's bar takes fillLevel as it is, with no scaling: 0.4 in, 0.4 out.
    power->fillLevel = 0.4f;
    engine.Frame(kDt);
    EXPECT_FLOAT_EQ(hud().powerLevel->fillAmount, 0.4f);
}

TEST_F(HudInBattle, LevelUpAnimationOpensTheWheelAndShieldsTheHero) {
    // Counts the wheels in the world. It has to be 0 at the start, or the later wait for exactly 1
    // would prove nothing.
    auto wheels = [] { return eng::World::FindObjectsOfType<UIPowerWheel>().size(); };
    ASSERT_EQ(wheels(), 0u);
    ASSERT_NE(hud().powerLevelAnimator.Get(), nullptr);
    hud().ShowPowerWheel();
    engine.Frame(kDt);
    // Immune holds a point in game time, not a duration, so it is compared with now plus 2: after
    // one frame more than two seconds of protection must be left.
    EXPECT_GT(gm().PlayerRole->roleState.Immune, eng::Time::time() + 2);
    EXPECT_EQ(wheels(), 0u) << "the gauge's animation plays first";
    EXPECT_TRUE(StepUntil([&] { return wheels() == 1; }, 90)) << "the animation's event opens the wheel";
}

// ---- components on their own ------------------------------------------------------------------

class HudParts : public ::testing::Test {
protected:
    void SetUp() override { LocalizationManager::Instance().Init(); }  // the HUD's words, in en-US
    eng::Label* NewLabel(const char* name) { return engine.Create(name)->AddComponent<eng::Label>(); }
    eng::Engine engine;
};

// The text is the whole part of the time left plus one: 4.2 gives 5 and 9.99 gives 10. This
// differs from rounding up at whole numbers, where 0 still reads "1".
TEST_F(HudParts, CountdownShowsTheWholeSecondsLeftPlusOne) {
    eng::GameObject* o = engine.Create("UIWave");
    auto* spawner = o->AddComponent<EnemySpawner>();
    // With the spawner switched off, its state and countdown are what the test sets and nothing
    // else.
    spawner->SetEnabled(false);
    auto* wave = o->AddComponent<UIWave>();
    wave->spawner = eng::Ref<EnemySpawner>(spawner);
    wave->waveCountdownText = eng::Ref<eng::Label>(NewLabel("Countdown"));
    spawner->state = EnemySpawner::SpawnState::COUNTING;
    // Equal to the spawner's state, so Update finds no change of state to react to. Only the
    // countdown label is wired here.
    wave->previousState = EnemySpawner::SpawnState::COUNTING;
    for (auto [left, text] : {std::pair{4.2f, "5"}, {0.3f, "1"}, {0.f, "1"}, {9.99f, "10"}}) {
        spawner->waveCountdown = left;
        wave->Update();
        EXPECT_EQ(wave->waveCountdownText->text(), text) << left;
    }
}

TEST_F(HudParts, ComboCountsTheChainAndTellsACompletedOneFromABrokenOne) {
    eng::GameObject* hero = engine.Create("Hero");
    Role* role = hero->AddComponent<Role>();
    role->canCombo = true;
    auto attack = std::make_shared<RoleSkill>();
    // The skill needs an owner with canCombo set, as a hero in battle would have, before the
    // counter is pointed at it.
    attack->owner = eng::Ref<Role>(role);
    attack->combo = 5;
    auto* combo = engine.Create("Combo")->AddComponent<UIComboText>();
    combo->comboText = eng::Ref<eng::Label>(NewLabel("Title"));
    combo->counterText = eng::Ref<eng::Label>(NewLabel("Count"));
    combo->Init(attack);

    struct Step {
        int step;
        const char *title, *count;
    };
    // The rows run in order through one component, because the meaning of step 0 depends on the
    // step before it. After 4, the last step of a chain of five, 0 means completed and shows "x5".
    // After 2 it means broken off and clears both labels, and a further 0 leaves them empty.
    const Step chain[] = {
        {1, "Combo", "x1"}, {2, "Combo", "x2"}, {3, "Combo", "x3"}, {4, "Combo", "x4"},
        {0, "Combo", "x5"},  // the last step was reached: the chain completed
        {1, "Combo", "x1"}, {2, "Combo", "x2"},
        {0, "", ""},  // broken off after two steps
        {0, "", ""},
    };
    for (const Step& s : chain) {
        attack->setComboCurrent(s.step);
        combo->Update();
        EXPECT_EQ(combo->comboText->text(), s.title) << s.step;
        EXPECT_EQ(combo->counterText->text(), s.count) << s.step;
        // lastCombo keeps the step just seen, which is what the next Update needs to tell the two
        // cases of 0 apart.
        EXPECT_EQ(combo->lastCombo, s.step);
    }
    // Init on a component already in use must leave it blank and at step 0, so that no earlier
    // chain leaks into the next one.
    combo->Init(attack);
    EXPECT_EQ(combo->counterText->text(), "");
    EXPECT_EQ(combo->lastCombo, 0);

    // A completed chain always reads "x5", whatever its length.
    attack->combo = 3;
    // With three steps, 2 is the last one, so 2 followed by 0 completes the chain here, while the
    // same pair was a break in the chain of five above.
    for (int step : {1, 2, 0}) {
        attack->setComboCurrent(step);
        combo->Update();
    }
    EXPECT_EQ(combo->comboText->text(), "Combo");
    EXPECT_EQ(combo->counterText->text(), "x5");
}

TEST_F(HudParts, ComboFollowsTheFirstChainingAttack) {
    Role* role = engine.Create("Hero")->AddComponent<Role>();
    auto skill = [](const char* name, int combo) {
        auto s = std::make_shared<RoleSkill>();
        s->skillName = name;
        s->combo = combo;
        return s;
    };
    // Each skill misses or meets one condition: plain has the right name but no chain, other has a
    // chain but the wrong name, and first and second meet both, so their order decides.
    auto plain = skill("Attack", 0), first = skill("Attack", 5), second = skill("Attack", 3), other = skill("Skill1", 4);
    struct Case {
        std::vector<std::shared_ptr<RoleSkill>> skills;
        std::shared_ptr<RoleSkill> followed;
    };
    const Case cases[] = {
        {{plain, first, second}, first},
        {{other, first, plain}, first},
        {{other, plain}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        role->skills = c.skills;
        // Compares pointers, so following second instead of first would fail. Without a chaining
        // attack, or without skills at all, the result is null.
        EXPECT_EQ(UIComboText::ChainOf(*role), c.followed);
    }
}

TEST_F(HudParts, BackgroundChangesOnlyForFourWavesOrMore) {
    eng::GameObject* bg = engine.Create("Background");
    eng::GameObject* tile = engine.Create("Tile");
    // The sprite that changes belongs to a child of the background object, not to the object
    // itself.
    tile->transform().SetParent(&bg->transform());
    auto* renderer = tile->AddComponent<eng::SpriteRenderer>();
    auto* wave = engine.Create("UIWave")->AddComponent<UIWave>();
    wave->Backround = eng::Ref<eng::GameObject>(bg);

    // Builds a group in which only the wave before the last has a picture. The keys start at 100,
    // so code that took a wave's key for its position would find nothing.
    auto group = [](int waves) {
        WaveGroup g;
        for (int i = 0; i < waves; ++i) {
            Wave w;
            w.BackgroundPic = i == waves - 2 ? "UI/Hud/Disc" : "";
            g.Waves.insert_or_assign(100 + i, w);
        }
        return g;
    };
    // The middle wave of the three has a picture, yet each pick is refused because the group is
    // too short.
    for (int pick : {0, 1, 2}) EXPECT_FALSE(wave->ChangeBackground(group(3), pick)) << pick;
    EXPECT_FALSE(renderer->sprite());
    EXPECT_FALSE(wave->ChangeBackground(group(4), 0)) << "the last wave has no picture";
    EXPECT_FALSE(wave->ChangeBackground(group(4), 3)) << "only the last three waves";
    // The pick counts back from the end. Of the waves 100 to 103, pick 0 is 103, without a
    // picture, and pick 1 is 102, which has one.
    ASSERT_TRUE(wave->ChangeBackground(group(4), 1));
    EXPECT_TRUE(renderer->sprite());
}

TEST_F(HudParts, CooldownFillCoversTheRemainingShareAndNeverDividesByZero) {
    struct Case {
        float remaining, cooldown, fill;
    };
    // The fill is remaining / cooldown held between 0 and 1: 3/6 gives 0.5, 9/6 stops at 1 and
    // -1/6 at 0. A cooldown of zero or less gives 0 without dividing.
    for (const Case& c : {Case{3, 6, 0.5f}, {6, 6, 1}, {9, 6, 1}, {0, 6, 0}, {-1, 6, 0}, {3, 0, 0}, {3, -2, 0}})
        EXPECT_FLOAT_EQ(UISkillButtonCooldown::Fill(c.remaining, c.cooldown), c.fill) << c.remaining << "/" << c.cooldown;

    eng::GameObject* button = engine.Create("Skill1");
    eng::GameObject* mask = engine.Create("Cover");
    auto* cover = mask->AddComponent<eng::Image>();
    eng::GameObject* seconds = engine.Create("Seconds");
    auto* cd = button->AddComponent<UISkillButtonCooldown>();
    cd->mask = eng::Ref<eng::GameObject>(mask);
    cd->mask1 = eng::Ref<eng::GameObject>(seconds);
    cd->timeText = eng::Ref<eng::Label>(seconds->AddComponent<eng::Label>());
    cd->skill = std::make_shared<RoleSkill>();
    engine.Frame(kDt);  // Start takes the cover's image
    ASSERT_EQ(cd->image.Get(), cover);

    // A skill can be blocked although its Cooldown is 0. The cover then stays empty while the
    // seconds still show, with 2.5 left reading "3".
    cd->skill->Cooldown = 0;
    cd->skill->timeToFire = eng::Time::time() + 2.5f;
    cd->Update();
    EXPECT_FLOAT_EQ(cover->fillAmount, 0);
    EXPECT_TRUE(seconds->ActiveSelf());
    EXPECT_EQ(cd->timeText->text(), "3");
    // The same 2.5 seconds, now measured against 5, cover half the button. No frame has run since,
    // so the time left is unchanged.
    cd->skill->Cooldown = 5;
    cd->Update();
    EXPECT_FLOAT_EQ(cover->fillAmount, 0.5f);
    // timeToFire is a point in time, so setting it to now means nothing is left, and the seconds
    // are hidden.
    cd->skill->timeToFire = eng::Time::time();
    cd->Update();
    EXPECT_FLOAT_EQ(cover->fillAmount, 0);
    EXPECT_FALSE(seconds->ActiveSelf());
}

TEST_F(HudParts, BonfirePutsTheFlameOutWhileHeld) {
    eng::GameObject* cam = engine.Create("Main Camera");
    auto* follow = cam->AddComponent<Camera2DFollow>();
    eng::GameObject* hero = engine.Create("Hero");
    // The camera asks this hook for its hero when the fire is let go, so it must be set before the
    // release below.
    Camera2DFollow::findHero = [hero] { return hero; };
    eng::GameObject* fire = engine.Create("Bonfire");
    eng::GameObject* flame = engine.Create("Flame");
    auto* bonfire = fire->AddComponent<UIBonfire>();
    bonfire->flame = eng::Ref<eng::GameObject>(flame);
    eng::PointerEventData e;
    bonfire->OnPointerDown(e);
    EXPECT_FALSE(flame->ActiveSelf());
    EXPECT_EQ(follow->target.Get(), fire);
    bonfire->OnPointerUp(e);
    EXPECT_TRUE(flame->ActiveSelf());
    EXPECT_EQ(follow->target.Get(), hero);
    // The hook is static and captures a pointer to this test's hero, which goes away with the
    // engine. Left in place, it would dangle in later tests.
    Camera2DFollow::findHero = nullptr;
}

// The fill depends on the energy alone, not on a hero's maximum: 500 * 0.75 / 1000 gives 0.375.
TEST(HudEnergy, RingReachesThreeQuartersAtAThousand) {
    for (auto [mp, fill] : {std::pair{0.f, 0.f}, {500.f, 0.375f}, {1000.f, 0.75f}})
        EXPECT_FLOAT_EQ(UIEnergyToButton::Fill(mp), fill) << mp;
}

// The separator may be x or X. A missing side, a third side, a sign, a letter among the digits or
// a side out of range gives an empty result rather than a corrected size.
TEST(WindowOption, SizesAreTwoSidesWithinLimits) {
    EXPECT_EQ(ParseWindowSize("2400x1080"), (std::pair{2400, 1080}));
    EXPECT_EQ(ParseWindowSize("1280X720"), (std::pair{1280, 720}));
    for (const char* bad : {"", "1920", "x1080", "1920x", "100x100", "1920x1080x2", "-1920x1080", "99999x1080", "19a0x1080"})
        EXPECT_FALSE(ParseWindowSize(bad).has_value()) << bad;
}

} // namespace
