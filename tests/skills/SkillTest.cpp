// Casting a skill: cooldown and mana, interruption, the melee strike with its combo and side
// rules, movement, camera shake, and the geometric tests the controller relies on.
#include <gtest/gtest.h>

#include "SkillFixture.h"
#include "combat/Buff.h"
#include "combat/CombatHooks.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "skills/SkillHooks.h"

using namespace wg;
using namespace wgtest;

namespace {

class SkillTest : public SkillWorld {};

} // namespace

// The longer of the two times wins: cast 2 with cooldown 1 gives 2, cast 0.5 with cooldown 1 stays
// 1. The skill has no owner and no world around it, so Init has to work without them.
TEST(SkillInit, CooldownIsRaisedToTheCastTime) {
    struct Case {
        float cast, cooldown, expected;
    } cases[] = {{2, 1, 2}, {0.5f, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        Skill s;
        SkillData d = MeleeRecord();
        d.CastTime = c.cast;
        d.Cooldown = c.cooldown;
        s.Init(d);
        EXPECT_FLOAT_EQ(s.Cooldown, c.expected) << "cast " << c.cast << " cooldown " << c.cooldown;
    }
}

// RoleSide::Enemy is relative to the owner: a foe that targets Enemy searches the Player layer.
// Player and Both give the same two-layer mask, so for these the mask alone does not tell friend
// from foe, and None searches nothing.
TEST_F(SkillTest, LayerMaskFollowsTargetSideAndOwnerSide) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {5, 0}});
    const eng::LayerMask both = eng::LayerMask::GetMask({"Enemy", "Player"});
    struct Case {
        Role* owner;
        RoleSide side;
        eng::LayerMask expected;
    } cases[] = {
        {hero, RoleSide::Enemy, eng::LayerMask::GetMask({"Enemy"})},
        {foe, RoleSide::Enemy, eng::LayerMask::GetMask({"Player"})},
        {hero, RoleSide::Player, both},
        {hero, RoleSide::Both, both},
        {hero, RoleSide::None, eng::LayerMask()},
    };
    for (const Case& c : cases) {
        SkillData d = MeleeRecord();
        d.TargetSide = c.side;
        EXPECT_EQ(MakeSkill(c.owner, d)->GetLayerMask(), c.expected) << static_cast<int>(c.side);
    }
}

TEST_F(SkillTest, MeleeHitDealsPowerGainsManaAndStartsTheCooldown) {
    Role* hero = MakeUnit({.side = RoleSide::Player, .mp = 100});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    SkillData d = MeleeRecord(1.5f);
    d.GainMP = 60;
    auto s = MakeSkill(hero, d);
    Frames(1);
    ASSERT_TRUE(s->CanHit());
    EXPECT_TRUE(s->Ready());
    const float start = eng::Time::time();
    Cast(s);
    EXPECT_FALSE(s->Ready());
    EXPECT_FLOAT_EQ(s->timeToFire, start + 1);
    EXPECT_FLOAT_EQ(s->lastCastEndTime, start + 0.4f);
    EXPECT_FLOAT_EQ(ControllerOf(hero)->usingSkill, start + 0.4f);
    EXPECT_FLOAT_EQ(ControllerOf(hero)->usingSkillUninterruptable, 0) << "interruptible casts leave it";
    Frames(5);
    EXPECT_FLOAT_EQ(foe->HP(), 1000) << "nothing before the hit moment";
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(foe->HP(), 1000 - 50 * 1.5f);
    EXPECT_FLOAT_EQ(hero->MP(), 160);
    RunFor(0.5f);
    EXPECT_FALSE(s->Ready());
    RunFor(0.2f);
    EXPECT_TRUE(s->Ready());
}

// A negative GainMP is a cost. The reduction is in percent: 100 less 20% is 80, so 500 drops to
// 420.
TEST_F(SkillTest, ManaCostIsReducedAndNeverBelowZero) {
    Role* hero = MakeUnit({.side = RoleSide::Player, .mp = 500, .manaCostReduction = 20});
    MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    SkillData d = MeleeRecord();
    d.GainMP = -100;
    auto s = MakeSkill(hero, d);
    EXPECT_TRUE(s->Affordable());
    Cast(s);
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(hero->MP(), 420);

    hero->SetMP(50);
    EXPECT_FALSE(s->Affordable());
    // Called directly, the hit moment goes ahead although the skill is not affordable. 50 - 80
    // would be -30, and mana stops at 0.
    s->HitMoment();
    EXPECT_FLOAT_EQ(hero->MP(), 0);
}

TEST_F(SkillTest, CriticalHitDuringTheCastCancelsOnlyInterruptibleSkills) {
    for (bool interruptable : {true, false}) {
        // Each round gets its own pair 10 units away from the other, so the units left from the
        // first round are out of reach in the second.
        Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, interruptable ? 0.f : 10.f}});
        Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, interruptable ? 0.f : 10.f}});
        SkillData d = MeleeRecord();
        d.Interruptable = interruptable;
        auto s = MakeSkill(hero, d);
        Frames(1);
        Cast(s);
        EXPECT_FLOAT_EQ(ControllerOf(hero)->usingSkillUninterruptable, interruptable ? 0 : s->lastCastEndTime);
        Frames(3);
        // Critted is a time stamp, not a flag. Three frames (0.05 s) into the cast, it falls after
        // the start and before the hit moment at 0.2 s, which is what makes it count against this
        // cast.
        hero->roleState.Critted = eng::Time::time();
        RunFor(0.3f);
        if (interruptable) {
            EXPECT_FLOAT_EQ(foe->HP(), 1000) << "the interrupted cast has no effect";
            // Cancelling takes back the cooldown that the start of the cast had set, so Ready
            // holds without waiting out the second.
            EXPECT_EQ(s->timeToFire, 0) << "and can be cast again at once";
            EXPECT_TRUE(s->Ready());
        } else {
            EXPECT_FLOAT_EQ(foe->HP(), 950) << "an uninterruptible cast fires anyway";
        }
    }
}

// The skill is uninterruptible on purpose: being immobilized or dead at the hit moment cancels it
// all the same, unlike the critical hit in the test above.
TEST_F(SkillTest, ControlEffectOrDeathBeforeTheHitMomentCancels) {
    for (int variant = 0; variant < 2; ++variant) {
        const float y = variant * 10.f;
        Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, y}});
        Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, y}});
        SkillData d = MeleeRecord();
        d.Interruptable = false;
        d.GainMP = 60;
        auto s = MakeSkill(hero, d);
        int cancelled = 0;
        // Adding the bool counts only resolutions reported as cancelled. The lambda refers to a
        // local of this round, so it is replaced in the next round and dropped by the reset in
        // TearDown.
        SkillHooks::skillResolved = [&](Skill&, bool c) { cancelled += c; };
        Frames(1);
        Cast(s);
        Frames(2);
        // Immobilized holds the time at which the effect ends. One second from now lies well past
        // the hit moment, so the effect is still on when the cast resolves.
        if (variant == 0) hero->roleState.Immobilized = eng::Time::time() + 1;
        else hero->SetHP(0);
        // Read after the state change, so that the comparison sees only what the cast itself does
        // to mana; a hit moment that went through would add 60.
        const float mp = hero->MP();
        RunFor(0.3f);
        EXPECT_FLOAT_EQ(foe->HP(), 1000);
        EXPECT_FLOAT_EQ(hero->MP(), mp) << "no mana is gained by a cancelled cast";
        EXPECT_EQ(cancelled, 1);
    }
}

TEST_F(SkillTest, AllySkillAppliesEffectsAndNeverDamages) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* ally = MakeUnit({.side = RoleSide::Player, .at = {1, 0}}, "Ally");
    SkillData d = MeleeRecord();
    d.TargetSide = RoleSide::Player;
    // Effects and EffectsValues are parallel lists: the first value belongs to the first effect.
    // The record keeps its damage of 1, so the ally's untouched health shows that the side rule,
    // not a zero force, prevents the damage.
    d.Effects = {SkillsEffects::immune};
    d.EffectsValues = {2};
    auto s = MakeSkill(hero, d);
    Frames(1);
    Cast(s);
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(ally->HP(), 1000);
    EXPECT_NE(ally->FindBuff<BuffImmune>(), nullptr);
}

TEST_F(SkillTest, ComboWidensAndMultipliesUntilItResets) {
    Role* hero = MakeUnit({.side = RoleSide::Player, .mp = 0});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}, .hp = 100000});
    SkillData d = MeleeRecord();
    d.Combo = 3;
    auto s = MakeSkill(hero, d);
    ASSERT_TRUE(hero->canCombo);
    float before = foe->HP();
    // Swing n (counting from 1) deals n x power as counted after the swing: 2, 3, then the reset.
    const float expected[] = {2 * 50, 3 * 50, 4 * 50, 2 * 50};
    // With Combo = 3 the count goes 1, 2, and the third connecting swing brings it back to 0. The
    // multiplier is the count before the swing plus 2, so the damage runs 100, 150, 200 and then
    // 100 again.
    const int comboAfter[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        // Striking directly skips the cast, its delay and its cooldown, so no game time passes
        // between the swings.
        s->MeleeStrike(50);
        EXPECT_FLOAT_EQ(before - foe->HP(), expected[i]) << "swing " << i;
        EXPECT_EQ(s->comboCurrent(), comboAfter[i]) << "swing " << i;
        before = foe->HP();
    }
    foe->transform().SetPosition({30, 0, 0});
    // No frame runs in between, so physics has to be told that the foe has moved before the next
    // strike searches for targets.
    eng::Physics2D::SyncTransforms();
    s->MeleeStrike(50);
    EXPECT_EQ(s->comboCurrent(), 0) << "a swing that hits nothing resets the chain";
}

TEST_F(SkillTest, SlowMotionOnStrongHitsOfTheControlledUnit) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}, .hp = 100000});
    int slow = 0;
    SkillHooks::sloMo = [&] { ++slow; };
    // Slow motion belongs to the controlled unit alone, so the hook has to name the hero or no
    // strike here would trigger it.
    CombatHooks::isControlledUnit = [&](const Role& r) { return &r == hero; };
    SkillData attack = MeleeRecord();
    // The chain length is set to 5 so that the fifth swing is still part of the same chain; a
    // shorter chain would start over before reaching it.
    attack.Combo = 5;
    auto a = MakeSkill(hero, attack);
    for (int i = 0; i < 4; ++i) a->MeleeStrike(1);
    EXPECT_EQ(slow, 0) << "combo 1 to 4 of the basic attack";
    a->MeleeStrike(1);
    EXPECT_EQ(slow, 1) << "the fifth connecting swing";
    SkillData skill1 = MeleeRecord();
    skill1.Index = 1;
    MakeSkill(hero, skill1)->MeleeStrike(1);
    EXPECT_EQ(slow, 2) << "every connecting hit of a skill with index > 0";
}

// The size of MoveDistance picks the kind of movement: 3 teleports and 0.8 jumps. There is no
// enemy on the field, so movement and shake depend on the hit moment and not on a hit. The jump
// record leaves the shake fields at zero, and only one shake arrives from the two casts.
TEST_F(SkillTest, MovementAndCameraShakeAtTheHitMoment) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    std::vector<std::pair<float, float>> shakes;
    SkillHooks::cameraShake = [&](float a, float l) { shakes.emplace_back(a, l); };
    SkillData teleport = MeleeRecord();
    teleport.MoveDistance = 3;
    teleport.CamShakeAmt = 0.2f;
    teleport.CamShakeLength = 0.5f;
    Cast(MakeSkill(hero, teleport));
    SkillData jump = MeleeRecord();
    jump.MoveDistance = 0.8f;
    Cast(MakeSkill(hero, jump));
    EXPECT_TRUE(shakes.empty()) << "not before the hit moment";
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(ControllerOf(hero)->teleported, 3);
    EXPECT_FLOAT_EQ(ControllerOf(hero)->jumped, 0.8f);
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_FLOAT_EQ(shakes[0].first, 0.2f);
    EXPECT_FLOAT_EQ(shakes[0].second, 0.5f);
}

TEST_F(SkillTest, MeleeCanHitOnlyALiveOpponentInReachAhead) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1.2f, 0}});
    auto s = MakeSkill(hero, MeleeRecord(1, 1.5f));
    EXPECT_TRUE(s->CanHit());
    EXPECT_GT(s->canHitPoint().x, 0.5f);
    // Only the facing changes; neither unit moves. The foe 1.2 ahead, within the reach of 1.5, is
    // now behind, which shows that the test follows the controller's direction.
    ControllerOf(hero)->direction = -1;
    EXPECT_FALSE(s->CanHit()) << "behind the caster";
    EXPECT_FLOAT_EQ(s->canHitPoint().y, hero->transform().Position().y + 100) << "a point that aims at nothing";
    ControllerOf(hero)->direction = 1;
    foe->SetHP(0);
    EXPECT_FALSE(s->CanHit()) << "dead";
}

// For a ranged skill Radius is the aiming angle in radians. Between the units' positions, Level
// lies at atan(0.5 / 4) = 0.12 and Steep at atan(5 / 1) = 1.37. Steep is about 5.1 away and so
// within the distance of 6, which leaves the angle as the reason for the refusal.
TEST_F(SkillTest, RangedCanHitNeedsTheTargetWithinTheAimingAngle) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* level = MakeUnit({.side = RoleSide::Enemy, .at = {4, 0.5f}}, "Level");
    Role* steep = MakeUnit({.side = RoleSide::Enemy, .at = {1, 5}}, "Steep");
    AddFX("t_bolt", R"({"name": "t_bolt"})");
    SkillData d = MeleeRecord(1, 6, 0.35f);
    d.BulletFX = "t_bolt";
    auto s = MakeSkill(hero, d);
    auto* c = ControllerOf(hero);
    EXPECT_FALSE(s->CanHit()) << "no target";
    // A ranged CanHit judges the target its controller holds and does not search for one, so the
    // test has to set it.
    c->target = eng::Ref<eng::Collider2D>(level->gameObject().GetComponent<eng::Collider2D>());
    EXPECT_TRUE(s->CanHit());
    c->target = eng::Ref<eng::Collider2D>(steep->gameObject().GetComponent<eng::Collider2D>());
    EXPECT_FALSE(s->CanHit()) << "too steep for an aiming angle of 0.35 rad";
}

// Behind and TooClose are both nearer than Near and have to be passed over, while Far is in range
// too but farther than Near.
TEST_F(SkillTest, CanAimPicksTheNearestLiveUnitInFront) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    MakeUnit({.side = RoleSide::Enemy, .at = {-2, 0}}, "Behind");
    MakeUnit({.side = RoleSide::Enemy, .at = {0.8f, 0}}, "TooClose");
    MakeUnit({.side = RoleSide::Enemy, .at = {5, 0}}, "Far");
    Role* near = MakeUnit({.side = RoleSide::Enemy, .at = {3, 1}}, "Near");
    SkillData d = MeleeRecord(1, 6);
    d.BulletFX = "t_bolt";
    auto s = MakeSkill(hero, d);
    ASSERT_TRUE(s->CanAim());
    // The capsule is 0.5 wide, so the point expected is the edge facing the hero, 3 - 0.25 = 2.75,
    // and not the unit's centre.
    EXPECT_NEAR(s->canHitPoint().x, near->transform().Position().x - 0.25f, 0.05f);
    // The dead unit is still picked as the nearest and ends the search: Far is alive and in range
    // but is not taken instead.
    near->SetHP(0);
    EXPECT_FALSE(s->CanAim()) << "the nearest is dead: no aim";
    EXPECT_FALSE(MakeSkill(hero, MeleeRecord())->CanAim()) << "melee skills never aim";
}

TEST_F(SkillTest, MissingEffectTemplateIsReportedOnceAndSkipped) {
    Role* hero = MakeUnit({.side = RoleSide::Player, .mp = 100});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    SkillData bullet = MeleeRecord(1, 6);
    bullet.BulletFX = "fx_nowhere";
    bullet.GainMP = 10;
    // Zero damage keeps the foe's health untouched while the strike still connects and asks for
    // its hit effect.
    SkillData hit = MeleeRecord(0, 2);
    hit.HitFX = "fx_nowhere";
    auto a = MakeSkill(hero, bullet);
    auto b = MakeSkill(hero, hit);
    int first = 0;
    // The casts start 0.3 s apart, inside the 1 s cooldown: Cast does not ask Ready, so all three
    // go through. That gives 100 + 3 x 10 = 130 mana, as only the bullet skill gains any.
    for (int i = 0; i < 3; ++i) {
        Cast(a);
        Cast(b);
        RunFor(0.3f);
        // The number of lines after the first round is the baseline; any later report would raise
        // the count above it. Both skills name the same template and still share a single "asked
        // for by skill" line.
        if (i == 0) first = LogCount("fx_nowhere");
    }
    EXPECT_EQ(LogCount("asked for by skill"), 1);
    EXPECT_EQ(LogCount("fx_nowhere"), first) << "reported on the first cast only";
    EXPECT_FLOAT_EQ(foe->HP(), 1000);
    EXPECT_FLOAT_EQ(hero->MP(), 130) << "the cast itself still happens";
}

TEST_F(SkillTest, ManualRangedSkillWithoutTargetAimsStraightAhead) {
    // The template has a timer but nothing that delivers a hit, which is the case reported below.
    AddFX("t_spark", R"({"name": "t_spark", "components": [{"type": "UnspawnTimer", "timer": 0.1}]})");
    Role* hero = MakeUnit({.side = RoleSide::Player, .at = {2, 1}, .direction = -1});
    SkillData d = MeleeRecord(1, 6);
    d.AutoUse = false;
    d.BulletFX = "t_spark";
    auto s = MakeSkill(hero, d);
    Cast(s);
    RunFor(0.3f);
    // With no target the aim is the caster's position plus the distance along its facing: from (2,
    // 1) facing left with distance 6 this is (-4, 1).
    EXPECT_FLOAT_EQ(s->canHitPoint().x, 2 - 6);
    EXPECT_FLOAT_EQ(s->canHitPoint().y, 1);
    EXPECT_EQ(LogCount("no delivery component"), 1) << "a template without delivery is handed back and reported";
    RunFor(0.2f);
    EXPECT_EQ(Out("t_spark"), 0);
}
