// The in-battle power meter: thresholds growing with the square of the level, one level per
// charge with the excess carried over, the fill measured against the level just reached, the cap
// above level 10, a hero with nothing to measure against, and power-ups stepping by a tenth of the
// starting value.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/HeroPower.h"
#include "combat/Role.h"
#include "engine/core/Engine.h"

using namespace wg;

namespace {

// Builds a hero and a power meter on it. The order matters in each test: attributes first, then
// Meter, because the meter takes its starting values when it is constructed and later changes to
// the hero do not reach them.
class HeroPowerTest : public ::testing::Test {
protected:
    // A hero with `attack` attack damage and `ability` ability power, fully healed.
    Role* MakeHero(float attack, float ability, float hp = 1000) {
        eng::GameObject* o = engine.Create("Hero");
        Role* r = o->AddComponent<Role>();
        r->Attributes.SetAttackDamage(attack);
        r->Attributes.SetAbilityPower(ability);
        // This sets the maximum health; the SetHP on the role below sets the current health.
        r->Attributes.SetHP(hp);
        r->SetHP(hp);
        return r;
    }
    // A meter counting how often it raised its level-up notice.
    HeroPower& Meter(Role* hero) {
        // The former meter is destroyed here, so a reference from an earlier call must not be used
        // again. The count of notices is not reset, which is why tests that loop over cases clear
        // it themselves.
        meter = std::make_unique<HeroPower>(hero);
        sub = meter->onPowerUpLevel.Subscribe([this] { ++raised; });
        return *meter;
    }

    // Members are destroyed in reverse order: the subscription goes before the meter it listens
    // to, and the meter before the engine that owns the hero.
    eng::Engine engine;
    std::unique_ptr<HeroPower> meter;
    Subscription sub;
    int raised = 0;
};

// The unit is attack plus ability, 30 + 20 = 50, and a threshold is 100 x unit x (level + 1)
// squared: 5000, 20000, 45000. On a level-up the fill divides the excess by the threshold just
// passed, so 6000 gives 1000/5000 = 0.2, and 30000 gives 25000/5000 = 5, above a full bar. A
// following charge of 0 measures anew: 1000/20000 = 0.05.
TEST_F(HeroPowerTest, OneLevelPerChargeWithTheFillOfTheLevelReached) {
    struct Case {
        const char* name;
        std::vector<float> charges;
        int level;
        float amount;
        float fill;
    } cases[] = {
        {"just short of level 0's 5000", {4999}, 0, 4999, 0.9998f},
        {"exactly 5000", {5000}, 1, 0, 0},
        {"6000 at once", {6000}, 1, 1000, 0.2f},
        {"6000, then nothing: measured against level 1's 20000", {6000, 0}, 1, 1000, 0.05f},
        {"30000 at once is one level only", {30000}, 1, 25000, 5.0f},
        {"the excess lifts the next charge", {30000, 0}, 2, 5000, 0.25f},
        {"5000, 20000, 45000: three levels", {5000, 20000, 45000}, 3, 0, 0},
        {"level 2 needs 45000", {5000, 20000, 44999}, 2, 44999, 44999.f / 45000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised = 0;
        HeroPower& m = Meter(MakeHero(30, 20));
        ASSERT_FLOAT_EQ(m.unit, 50);
        EXPECT_EQ(m.fillLevel, 0);
        for (float charge : c.charges) m.AddPower(charge);
        EXPECT_EQ(m.level, c.level);
        // The notice must come once per level gained, neither skipped nor repeated.
        EXPECT_EQ(raised, c.level);
        EXPECT_FLOAT_EQ(m.amount, c.amount);
        EXPECT_NEAR(m.fillLevel, c.fill, 1e-5f);
    }
}

TEST_F(HeroPowerTest, AboveLevelTenTheMeterIsFullForGood) {
    HeroPower& m = Meter(MakeHero(50, 0));
    // The threshold is read again on each turn because it grows with the level. Charging exactly
    // that much leaves no excess, so ten charges end at level 10 with an empty meter.
    for (int level = 0; level <= 9; ++level) m.AddPower(m.Threshold());
    ASSERT_EQ(m.level, 10);
    EXPECT_FLOAT_EQ(m.fillLevel, 0);
    m.AddPower(m.Threshold() + 100);
    EXPECT_EQ(m.level, 11);
    EXPECT_EQ(m.fillLevel, 1) << "level 11 shows the full meter, not the excess";
    // The amount left at level 11 is taken as found; what matters is that neither a huge charge
    // nor an empty one moves it.
    const float amount = m.amount;
    m.AddPower(1e9f);
    m.AddPower(0);
    EXPECT_EQ(m.level, 11);
    EXPECT_EQ(raised, 11);
    EXPECT_EQ(m.amount, amount) << "no charge is counted any more";
    EXPECT_EQ(m.fillLevel, 1);
}

// The units here are 0 and -10 + 4 = -6, which would make the threshold zero or negative. Even a
// charge of 0 would then reach it, and the fill would divide by zero, so the meter has to stay at
// level 0 whatever is added.
TEST_F(HeroPowerTest, AHeroWithNothingToMeasureNeverLevels) {
    struct Case {
        const char* name;
        float attack, ability;
    } cases[] = {{"no attack damage or ability power", 0, 0}, {"weakened below nothing", -10, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised = 0;
        HeroPower& m = Meter(MakeHero(c.attack, c.ability));
        for (float charge : {0.f, 0.f, 500.f}) {
            m.AddPower(charge);
            EXPECT_EQ(m.level, 0);
            EXPECT_EQ(m.fillLevel, 0);
        }
        EXPECT_EQ(raised, 0) << "no wheel may pop";
    }
}

// AddLevel skips the charge but otherwise counts as a level: the notice is raised and the
// threshold moves on to 100 x 50 x 4 = 20000.
TEST_F(HeroPowerTest, AddLevelRaisesTheNoticeWithoutCharge) {
    HeroPower& m = Meter(MakeHero(30, 20));
    m.AddLevel();
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_FLOAT_EQ(m.Threshold(), 20000) << "the next threshold is level 1's";
}

TEST_F(HeroPowerTest, EachPowerUpRaisesItsOwnAttributeByATenthOfTheStart) {
    struct Case {
        PowerUpType type;
        RoleAttribute attribute;
    } cases[] = {
        {PowerUpType::PhysicalAtk, RoleAttribute::AttackDamage}, {PowerUpType::MagicPower, RoleAttribute::AbilityPower},
        {PowerUpType::Armor, RoleAttribute::Armor},              {PowerUpType::MagicResist, RoleAttribute::MagicResistance},
        {PowerUpType::PhysicalCrit, RoleAttribute::Critical},     {PowerUpType::MagicCrit, RoleAttribute::MagicCritical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PowerUpName(c.type));
        // A fresh hero for each case, so that a raise from the previous pick cannot hide a wrong
        // one.
        Role* hero = MakeHero(30, 20);
        // Distinct values everywhere, so that a wrong cell shows.
        for (int a = 6; a <= 11; ++a) hero->Attributes.At(static_cast<RoleAttribute>(a)) = 10.f * a;
        // This copy must be taken before the pick, as the expected values are worked out from it.
        const RoleAttributes before = hero->Attributes;
        HeroPower& m = Meter(hero);
        m.AddPowerUp(c.type);
        // All attributes are compared, not only the picked one: a value of 80 becomes 88 if it was
        // picked, and must stay 80 otherwise.
        for (int a = 0; a < RoleAttributes::kCount; ++a) {
            const auto attr = static_cast<RoleAttribute>(a);
            const float want = before.Get(attr) * (attr == c.attribute ? 1.1f : 1.f);
            EXPECT_NEAR(hero->Attributes.Get(attr), want, 1e-4f) << "attribute " << a;
        }
        EXPECT_EQ(m.Count(c.type), 1);
    }
}

// The step is a tenth of the starting armor, 2 for 20, so three picks give 26; compounding would
// give 26.62. Repeated picks of one kind share a single entry whose count goes up.
TEST_F(HeroPowerTest, RepeatedPicksAddTheSameStep) {
    Role* hero = MakeHero(30, 20);
    hero->Attributes.SetArmor(20);
    HeroPower& m = Meter(hero);
    for (int i = 0; i < 3; ++i) m.AddPowerUp(PowerUpType::Armor);
    EXPECT_FLOAT_EQ(hero->Attributes.Armor(), 26) << "3 x 2, not compounding on the raised value";
    EXPECT_EQ(m.Count(PowerUpType::Armor), 3);
    EXPECT_EQ(m.powerUps.size(), 1u);
}

// The step is a tenth of the starting maximum, 100 here, and is added to both the maximum and the
// current health, so a wounded hero stays 300 short.
TEST_F(HeroPowerTest, TheHealthPickRaisesTheMaximumAndHealsTheSame) {
    Role* hero = MakeHero(30, 20, 1000);
    hero->SetHP(700);
    HeroPower& m = Meter(hero);
    m.AddPowerUp(PowerUpType::HP);
    EXPECT_FLOAT_EQ(hero->Attributes.HP(), 1100);
    EXPECT_FLOAT_EQ(hero->HP(), 800);
    // At full health the heal fills the new maximum.
    hero->SetHP(1100);
    // The step is still 100, not a tenth of the raised 1100. A heal capped at the old maximum
    // would leave the hero at 1100.
    m.AddPowerUp(PowerUpType::HP);
    EXPECT_FLOAT_EQ(hero->Attributes.HP(), 1200);
    EXPECT_FLOAT_EQ(hero->HP(), 1200);
}

TEST_F(HeroPowerTest, TheStartIsACopyAndStrayValuesApplyNothing) {
    Role* hero = MakeHero(30, 20);
    hero->Attributes.SetArmor(20);
    HeroPower& m = Meter(hero);
    // A buff after the start changes neither the thresholds nor the step.
    hero->Attributes.SetAttackDamage(300);
    // The step stays a tenth of the starting 20, so the pick adds 2 to the current 100; a step
    // taken from the current value would give 110.
    hero->Attributes.SetArmor(100);
    EXPECT_FLOAT_EQ(m.Threshold(), 5000);
    m.AddPowerUp(PowerUpType::Armor);
    EXPECT_FLOAT_EQ(hero->Attributes.Armor(), 102);

    const RoleAttributes before = hero->Attributes;
    // These values, on both sides of the valid range and in between, match no power-up. They must
    // neither change an attribute nor leave an entry behind, so the armor pick remains the only
    // one counted.
    for (int stray : {0, 5, 12, 56, 1000, -1}) m.AddPowerUp(static_cast<PowerUpType>(stray));
    for (int a = 0; a < RoleAttributes::kCount; ++a)
        EXPECT_EQ(hero->Attributes.Get(static_cast<RoleAttribute>(a)), before.Get(static_cast<RoleAttribute>(a))) << a;
    EXPECT_EQ(m.powerUps.size(), 1u);

    // The hero gone: the pick is counted, nothing else happens.
    engine.DestroyImmediate(&hero->gameObject());
    // The health pick would write to the hero's maximum and current health, so the meter has to
    // notice that the hero is destroyed before touching either.
    m.AddPowerUp(PowerUpType::HP);
    EXPECT_EQ(m.Count(PowerUpType::HP), 1);
}

} // namespace
