// Damage resolution: immune time, dodge and critical rolls from the seeded combat generator,
// armour and resistance through the numeric rows, immunization, the minimum of 1, the killing hit
// (once), what the struck unit shows and tells, and healing.
#include <cmath>
#include <map>

#include "combat/CombatFixture.h"

using namespace combattest;

namespace {

using A = RoleAttribute;
using Attrs = std::map<RoleAttribute, float>;

// Pits one attacker against one defender whose attributes are wiped by Give, so the outcome of a
// hit follows from the few numbers a case names.
class DamageResolutionTest : public CombatTest {
protected:
    // Attacker left of the defender; both with nothing but what a case gives them.
    void SetUp() override {
        // The base set-up has to run first, since Hero and Enemy read the tables and resources it
        // prepares.
        CombatTest::SetUp();
        attacker = Hero("Attacker", {-1, 0});
        defender = Enemy("Defender", {0, 0});
        Give(attacker, {});
        Give(defender, {{A::HP, 1000}});
    }
    static void Give(Role* r, const Attrs& attrs) {
        r->Attributes.Reset();
        // After the reset the factor is put back to 1, which leaves a force unscaled. It stands
        // before the loop so that a case can override it.
        r->Attributes.SetPowerFactor(1);
        for (auto [a, v] : attrs) r->Attributes.Set(a, v);
        // Comes last because it reads the health attribute the loop has just set; the unit starts
        // each case at full health.
        r->SetHP(r->Attributes.HP());
    }
    // Replaces the whole row, with the two remaining columns at 0. The change stays for the rest
    // of the test, so later cases must write the row again.
    static void SetNumeric(int id, int param, float arg) {
        NumericTable t = DataManager::Instance().DNumerics();
        t.insert_or_assign(id, NumericData{param, 0, arg, 0});
        DataManager::Instance().SetDNumerics(t);
    }
    // Valid only while the defender started from 1000; tests with another health subtract for
    // themselves.
    float Taken() const { return 1000 - defender->HP(); }

    Role* attacker = nullptr;
    Role* defender = nullptr;
};

// Seed 1 gives the rolls 9.1e-8, 2.84e-4, 0.888, ... in that order.
TEST(CombatRandom, SeedOneStartsTheKnownSequence) {
    Util::Random::Srand(1);
    // The numerators are 5^5, 5^10 and 5^15, each 3125 times the one before. The third,
    // 30517578125, is still below the divisor 34359738337, so no wrap-around shows yet.
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 3125.0 / 34359738337.0);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 9765625.0 / 34359738337.0);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 30517578125.0 / 34359738337.0);
}

TEST_F(DamageResolutionTest, ForceAgainstDefenceImmunizationAndPower) {
    struct Case {
        const char* name;
        InjuryType type;
        float force;
        // Penetration is subtracted from armour and stops at 0: 150 - 50 leaves 100, while 10
        // against 50 leaves none. Immunization scales by 1 - value / 150, so 75 gives 0.5, -75
        // gives 1.5 and 150 stops the hit.
        Attrs defence, attack;
        // The Param of row 64 weights the defence. Expected values fit force * force / (force +
        // Param * armour): for force 100, armour 100 and Param 2 that is 10000 / 300, or 33.3.
        int row64 = 1;
        float row10Arg = 1;
        DamageResult result;
        // A landed hit takes at least 1: force 10 at immunization 149 would give 0.067 and is
        // raised to 1. A force of 0 or less is a block and takes nothing.
        float taken;
    } cases[] = {
        {"no defence", InjuryType::AttackDamage, 100, {}, {}, 1, 1, DamageResult::Damage, 100},
        {"armour equal to force halves", InjuryType::AttackDamage, 100, {{A::Armor, 100}}, {}, 1, 1, DamageResult::Damage, 50},
        {"armour through row 64", InjuryType::AttackDamage, 100, {{A::Armor, 100}}, {}, 2, 1, DamageResult::Damage, 100.f / 3},
        {"penetration", InjuryType::AttackDamage, 100, {{A::Armor, 150}}, {{A::ArmorPenetration, 50}}, 1, 1, DamageResult::Damage, 50},
        {"penetration past armour", InjuryType::AttackDamage, 100, {{A::Armor, 10}}, {{A::ArmorPenetration, 50}}, 1, 1, DamageResult::Damage, 100},
        {"resistance", InjuryType::AbilityPower, 100, {{A::MagicResistance, 150}, {A::Armor, 1000}},
         {{A::MagicResistIgnore, 50}}, 1, 1, DamageResult::Damage, 50},
        {"holy ignores defence", InjuryType::Holy, 100, {{A::Armor, 100}, {A::MagicResistance, 100}}, {}, 1, 1,
         DamageResult::Damage, 100},
        {"tiny force takes 1", InjuryType::AttackDamage, 0.5f, {}, {}, 1, 1, DamageResult::Damage, 1},
        {"not-a-number force takes 1", InjuryType::AttackDamage, NAN, {}, {}, 1, 1, DamageResult::Damage, 1},
        {"force 0 blocks", InjuryType::AttackDamage, 0, {}, {}, 1, 1, DamageResult::Block, 0},
        {"negative force blocks", InjuryType::AttackDamage, -50, {}, {}, 1, 1, DamageResult::Block, 0},
        {"immunization 75 halves", InjuryType::AttackDamage, 100, {{A::PhysicsImmunization, 75}}, {}, 1, 1,
         DamageResult::Damage, 50},
        {"negative immunization raises", InjuryType::AttackDamage, 100, {{A::PhysicsImmunization, -75}}, {}, 1, 1,
         DamageResult::Damage, 150},
        {"immunization 149 still takes 1", InjuryType::AttackDamage, 10, {{A::PhysicsImmunization, 149}}, {}, 1, 1,
         DamageResult::Damage, 1},
        {"immunization 150 blocks", InjuryType::AttackDamage, 100, {{A::PhysicsImmunization, 150}}, {}, 1, 1,
         DamageResult::Block, 0},
        {"magic immunization for magic only", InjuryType::AbilityPower, 100,
         {{A::MagicImmunization, 75}, {A::PhysicsImmunization, 150}}, {}, 1, 1, DamageResult::Damage, 50},
        {"power factor", InjuryType::AttackDamage, 100, {}, {{A::PowerFactor, 2}}, 1, 1, DamageResult::Damage, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows are written for every case, because the Param 2 of one case would otherwise
        // carry over to the next.
        SetNumeric(64, c.row64, 0);
        SetNumeric(10, 1, c.row10Arg);
        Attrs defence = c.defence;
        // Taken() counts down from 1000, so every case gets this health on top of its own defence.
        defence[A::HP] = 1000;
        Give(defender, defence);
        Attrs attack = c.attack;
        if (!attack.count(A::PowerFactor)) attack[A::PowerFactor] = 1;
        Give(attacker, attack);
        // Cleared right before the hit, so the popup checked below belongs to this case.
        popups.clear();
        EXPECT_EQ(defender->DamageRole(c.type, c.force, attacker), c.result);
        EXPECT_NEAR(Taken(), c.taken, 1e-3f);
        if (c.result == DamageResult::Damage) {
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_EQ(popups[0].type, PopupType::Damage);
            EXPECT_NEAR(popups[0].value, c.taken, 1e-3f);
            EXPECT_EQ(popups[0].direction, 1) << "the attacker stands to the left";
        }
        // The text is expected when immunization stops a physical hit, not for a block by force 0.
        // The magic case also has physical immunization 150, so the injury type is tested too;
        // count guards at, which throws on a missing key.
        const bool immuneText = c.type == InjuryType::AttackDamage && c.defence.count(A::PhysicsImmunization) &&
                                c.defence.at(A::PhysicsImmunization) >= 150;
        EXPECT_EQ(!popups.empty() && popups.back().type == PopupType::Immune, immuneText);
    }
}

TEST_F(DamageResolutionTest, DodgeOnlyForPhysicalHitsAndOnlyWithDodgeAboveHitRate) {
    // Health is far above the total of all hits, so the defender cannot die during the loops.
    // Dodge 0 lies below hit rate 50, and such a negative difference must never dodge.
    Give(defender, {{A::HP, 1e9f}, {A::Dodge, 0}});
    Give(attacker, {{A::HitRate, 50}});
    for (int i = 0; i < 200; ++i) ASSERT_NE(defender->DamageRole(InjuryType::AttackDamage, 1, attacker), DamageResult::Dodge);

    // Dodge 150 against hit rate 50 from a level-0 attacker: chance 100 / (100 + 0 + 100).
    Give(defender, {{A::HP, 1e9f}, {A::Dodge, 150}});
    attacker->Hero.level = 0;
    // The first roll after this seed is about 9.1e-8, far below the chance of 0.5, so the next
    // physical hit is certain to dodge.
    Util::Random::Srand(1);
    popups.clear();
    const float damagedBefore = defender->roleState.Damaged;
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 10, attacker), DamageResult::Dodge);
    EXPECT_EQ(defender->HP(), 1e9f);
    EXPECT_EQ(defender->roleState.Damaged, damagedBefore);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].type, PopupType::Dodge);
    int dodged = 0;
    for (int i = 0; i < 2000; ++i) dodged += defender->DamageRole(InjuryType::AttackDamage, 1, attacker) == DamageResult::Dodge;
    // For 2000 rolls at 0.5 the standard deviation is about 0.011, so the margin of 0.05 is more
    // than four times that.
    EXPECT_NEAR(dodged / 2000.0, 0.5, 0.05) << "chance 100 / 200";
    // Dodge 150 is still in force here, so the injury type alone keeps these hits from being
    // dodged.
    for (int i = 0; i < 100; ++i) ASSERT_NE(defender->DamageRole(InjuryType::AbilityPower, 1, attacker), DamageResult::Dodge);
}

// The dodge roll comes first and only for physical hits; the critical roll is made on every hit
// that reaches it. With seed 1 and a critical chance of 1e-4 only the first roll of the sequence
// is a critical one.
TEST_F(DamageResolutionTest, CriticalRollsComeFromTheCombatGeneratorInOrder) {
    // The chance fits value / (150 + resistance): 0.015 / 150 is 1e-4. The first roll, 9.1e-8,
    // lies below it and the second, 2.84e-4, above.
    Give(attacker, {{A::Critical, 0.015f}, {A::MagicCritical, 0.015f}});
    Util::Random::Srand(1);
    defender->DamageRole(InjuryType::AbilityPower, 100, attacker);
    EXPECT_FLOAT_EQ(Taken(), 200) << "the magic hit takes the first roll";
    Give(defender, {{A::HP, 1000}});
    // Restarting the sequence gives the physical hit the same rolls. The defender has no dodge,
    // yet the dodge roll still uses up the first one, so the critical roll gets 2.84e-4 and fails.
    Util::Random::Srand(1);
    defender->DamageRole(InjuryType::AttackDamage, 100, attacker);
    EXPECT_FLOAT_EQ(Taken(), 100) << "the dodge roll took the first one";
}

TEST_F(DamageResolutionTest, CriticalHitsMultiplyMarkAndPlayTheHitAnimation) {
    struct Case {
        // Added to a base of 200 percent when positive: force 100 becomes 200 at 0 and 250 at 50.
        // At -20 it stays 200, so a negative factor does not weaken a critical hit.
        float criticalFactor;
        float armour;
        float taken;
    } cases[] = {{0, 0, 200}, {50, 0, 250}, {-20, 0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criticalFactor);
        // Moves game time on, so the Critted check below cannot pass with the time left by the
        // previous case.
        Frames(1);
        // Against armour 0 the chance is 150 / 150, so each of these hits is critical whatever the
        // roll.
        Give(attacker, {{A::Critical, 150}, {A::CriticalFactor, c.criticalFactor}});
        Give(defender, {{A::HP, 1000}});
        // The trigger stays set from the previous case unless it is reset here.
        AnimatorOf(defender).ResetTrigger("Hitted");
        popups.clear();
        EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 100, attacker), DamageResult::Damage);
        EXPECT_FLOAT_EQ(Taken(), c.taken);
        EXPECT_EQ(defender->roleState.Critted, eng::Time::time());
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].type, PopupType::Crit);
        EXPECT_TRUE(AnimatorOf(defender).GetTrigger("Hitted"));
    }
    // Armour also resists criticals: chance 150 / (150 + 150).
    Give(attacker, {{A::Critical, 150}});
    int crits = 0;
    for (int i = 0; i < 2000; ++i) {
        Give(defender, {{A::HP, 1e6f}, {A::Armor, 150}});
        defender->DamageRole(InjuryType::AttackDamage, 150, attacker);
        // A plain hit takes 150 * 150 / 300 = 75 and a critical one at least twice that, so 100
        // separates the two. Health is refilled on each pass, which keeps the subtraction valid.
        crits += 1e6f - defender->HP() > 100;
    }
    EXPECT_NEAR(crits / 2000.0, 0.5, 0.05);
    // Magic criticals are resisted through the Arg of row 10, not its Param.
    Give(attacker, {{A::MagicCritical, 150}});
    for (float arg : {0.f, 1.f}) {
        SCOPED_TRACE(arg);
        // Param stays 1 while Arg changes. Arg 0 removes the resistance and gives 150 / 150 = 1;
        // Arg 1 gives 150 / 300 = 0.5.
        SetNumeric(10, 1, arg);
        int magicCrits = 0;
        for (int i = 0; i < 1000; ++i) {
            Give(defender, {{A::HP, 1e6f}, {A::MagicResistance, 150}});
            defender->DamageRole(InjuryType::AbilityPower, 150, attacker);
            magicCrits += 1e6f - defender->HP() > 100;
        }
        EXPECT_NEAR(magicCrits / 1000.0, arg == 0 ? 1.0 : 0.5, 0.05);
    }
    // No hit animation while the defender's skill cannot be broken off, nor for plain hits.
    Give(attacker, {{A::Critical, 150}});
    Give(defender, {{A::HP, 1000}});
    // The hit below is still certain to be critical, so only this time can hold the animation
    // back.
    ControllerOf(defender).uninterruptable = eng::Time::time() + 1;
    AnimatorOf(defender).ResetTrigger("Hitted");
    defender->DamageRole(InjuryType::AttackDamage, 100, attacker);
    EXPECT_FALSE(AnimatorOf(defender).GetTrigger("Hitted"));
    Give(attacker, {});
    // With the protection lifted, the missing animation in the last check comes from the hit being
    // plain.
    ControllerOf(defender).uninterruptable = 0;
    Frames(1);
    defender->DamageRole(InjuryType::AttackDamage, 100, attacker);
    EXPECT_FALSE(AnimatorOf(defender).GetTrigger("Hitted"));
}

TEST_F(DamageResolutionTest, ImmuneTimeAnswersEveryHitAndChangesNothing) {
    defender->roleState.Immune = eng::Time::time() + 1;
    // Read beforehand because the hit must leave this time as it was, whatever its value.
    const float damaged = defender->roleState.Damaged;
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 100, attacker), DamageResult::Immune);
    EXPECT_EQ(defender->HP(), 1000);
    EXPECT_EQ(defender->roleState.Damaged, damaged);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].type, PopupType::Immune);
    // Slightly more than the one second set above, so the immune time has surely ended despite
    // whole-frame steps.
    Wait(1.05f);
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 100, attacker), DamageResult::Damage);
    EXPECT_EQ(defender->roleState.Damaged, eng::Time::time());
}

TEST_F(DamageResolutionTest, LandedHitsRetargetPowerUpAndShowOnTheBar) {
    int power = 0;
    Give(attacker, {{A::HP, 1000}});
    CombatHooks::isControlledUnit = [this](const Role& r) { return &r == attacker; };
    CombatHooks::addPower = [&power](float v) { power += static_cast<int>(v); };
    defender->DamageRole(InjuryType::AttackDamage, 100, attacker);
    EXPECT_EQ(power, 100);
    // Compares the whole list, so a second retargeting by the same hit would fail as well.
    EXPECT_EQ(ControllerOf(defender).targets, std::vector<Role*>{attacker});
    ASSERT_TRUE(defender->floatingBar);
    EXPECT_FLOAT_EQ(defender->floatingBar->HealthFill(), 0.9f);
    // The player's own unit is not retargeted; a hit from the right shows text going left.
    ControllerOf(attacker).autoMove = false;
    // Puts the attacker at -5 and the defender at -6, so the blow now comes from the right.
    attacker->transform().SetPosition({-5, 0, 0});
    defender->transform().SetPosition({-6, 0, 0});
    popups.clear();
    Give(defender, {{A::HP, 1000}});
    // The defender strikes first, so popups[0] belongs to the attacker and popups[1] to the
    // defender. This hit adds no power, which leaves 100 + 10.
    attacker->DamageRole(InjuryType::AttackDamage, 10, defender);
    EXPECT_TRUE(ControllerOf(attacker).targets.empty());
    defender->DamageRole(InjuryType::AttackDamage, 10, attacker);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1].direction, -1);
    EXPECT_EQ(power, 110) << "only the controlled unit's damage";
    // Hits on mana take mana.
    Give(defender, {{A::HP, 1000}, {A::MP, 300}});
    // Give fills health but not mana, so mana is set by hand before the hit.
    defender->SetMP(300);
    EXPECT_FLOAT_EQ(defender->CalculateInjury(InjuryType::AttackDamage, A::MP, 100, attacker), 100);
    EXPECT_FLOAT_EQ(defender->MP(), 200);
    EXPECT_FLOAT_EQ(defender->HP(), 1000);
}

TEST_F(DamageResolutionTest, TheKillingHitCountsOnceAndStartsOneRemoval) {
    int kills = 0, lastChecks = 0;
    CombatHooks::onKillRoleToggle = [&kills](Role&) { ++kills; };
    CombatHooks::checkIsLast = [&lastChecks](Role&) { ++lastChecks; };
    // Set in the future so that the 0 expected after death shows that dying cleared it.
    defender->roleState.Immobilized = eng::Time::time() + 5;
    defender->rewards = {{Common::REWARD_TYPE::REWARD_TYPE_GOLD, 0, 5}};
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 5000, attacker), DamageResult::Kill);
    EXPECT_EQ(defender->HP(), 0);
    EXPECT_EQ(defender->roleState.Immune, 0);
    EXPECT_EQ(defender->roleState.Immobilized, 0);
    EXPECT_TRUE(AnimatorOf(defender).GetTrigger("Death"));
    EXPECT_TRUE(defender->RemovalRunning());
    // Further hits in the same frame and later are ignored; a dead unit gains no mana or health.
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 5000, attacker), DamageResult::None);
    EXPECT_EQ(defender->DamageRole(InjuryType::AbilityPower, 5000, attacker), DamageResult::None);
    defender->SetMP(100);
    defender->Heal(500);
    EXPECT_EQ(defender->MP(), 0);
    EXPECT_EQ(defender->HP(), 0);
    // Lets time pass while the removal is under way; the hit that follows is the fourth lethal
    // one, yet the counters must still read 1.
    Frames(2);
    EXPECT_EQ(defender->DamageRole(InjuryType::AttackDamage, 5000, attacker), DamageResult::None);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(lastChecks, 1);
    // Dropped once, before the heart roll, then handed over once after the death routine.
    EXPECT_EQ(ObjectPoolManager::gameObjPool["fx_CoinDrop"].totalObjCount, 1);
    // The removal runs over several frames, so the killRole hook has not been checked until now.
    // The fixture's hook also returns the object to the pool, which is why it ends inactive.
    Wait(5);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0].unit, defender);
    EXPECT_TRUE(killed[0].checkPlayer);
    EXPECT_FALSE(defender->gameObject().ActiveSelf());
}

TEST_F(DamageResolutionTest, HealShowsTheAmountAskedAndCapsAtFullHealth) {
    // At full health nothing is gained, yet the popup still shows the 50 asked for.
    defender->Heal(50);
    EXPECT_EQ(defender->HP(), 1000);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].type, PopupType::Heal);
    EXPECT_EQ(popups[0].value, 50);
    defender->SetHP(100);
    defender->Heal(50);
    EXPECT_EQ(defender->HP(), 150);
    // Zero and negative amounts neither change health nor show text, so the popup count stays at
    // the two real heals.
    defender->Heal(0);
    defender->Heal(-10);
    EXPECT_EQ(defender->HP(), 150);
    EXPECT_EQ(popups.size(), 2u);
}

} // namespace
