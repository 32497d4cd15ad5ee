// Damage areas: strike rates and side rules, trigger-only and ally areas, attached auras, chained
// hit effects, placement on reuse, and their return to the pool.
#include <gtest/gtest.h>

#include <cmath>

#include "SkillFixture.h"
#include "combat/Buff.h"
#include "engine/physics/Physics2D.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Damage.h"
#include "skills/Missle.h"

using namespace wg;
using namespace wgtest;

namespace {

class DamageTest : public SkillWorld {
protected:
    // The depth follows the height, as elsewhere in the game. The sync passes the new place to
    // physics before the next step, so contacts begin and end where the test expects them.
    void Move(Role* r, eng::Vec2 to) {
        r->transform().SetPosition({to.x, to.y, to.y});
        eng::Physics2D::SyncTransforms();
    }
};

} // namespace

TEST_F(DamageTest, RateAreaStrikesOpponentsAtItsRateWhateverTheTargetSide) {
    AddFX("t_field", AreaFX("t_field", R"("damageRate": 2, "randomDir": false)", 2.0f, 4));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    Role* mate = MakeUnit({.side = RoleSide::Player, .at = {-1, 0}}, "Mate");
    RunFor(1);  // a new collider counts as last struck at time 0
    // The target side passed here is the caster's own, and still only the opponent is struck: for
    // a damaging area the sides of caster and target decide.
    Launch("t_field", hero, {1, 0}, 10, RoleSide::Player);
    RunFor(2.2f);
    // Strikes at the first step, then each time more than half a second has passed: 4 in 2 s.
    EXPECT_FLOAT_EQ(foe->HP(), 1000 - 4 * 10);
    EXPECT_FLOAT_EQ(mate->HP(), 1000);
    EXPECT_FLOAT_EQ(hero->HP(), 1000);
    EXPECT_EQ(Out("t_field"), 0);
}

TEST_F(DamageTest, OneStrikeAreaStrikesOncePerContact) {
    AddFX("t_pool", AreaFX("t_pool", R"("damageRate": 0, "randomDir": false)", 3.0f, 2));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {0.8f, 0}});
    Launch("t_pool", hero, {1, 0}, 10);
    RunFor(1);
    EXPECT_FLOAT_EQ(foe->HP(), 990);
    // The foe has to be away for a few frames so that physics notices the end of the contact. Only
    // then does the way back count as a new contact and bring the second strike, well within the
    // area's 3 s.
    Move(foe, {20, 0});
    Frames(3);
    Move(foe, {0.8f, 0});
    Frames(3);
    EXPECT_FLOAT_EQ(foe->HP(), 980) << "struck again after leaving and coming back";
}

TEST_F(DamageTest, TriggerAreaOnlyShowsItsHitOnOpponents) {
    AddFX("t_hit", SparkFX("t_hit", 0.3f));
    AddFX("t_mark", AreaFX("t_mark", R"("damageRate": 0, "trigger": true, "hitPrefab": "t_hit",
                                         "effects": [2], "effectsValues": [1])", 0.5f, 2));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {0.8f, 0}});
    // The 10 damage and the stun are both set up and must both stay without result, because the
    // trigger flag leaves only the hit effect. One second later the 0.3 s hit and the 0.5 s area
    // are both back in the pool.
    Launch("t_mark", hero, {1, 0}, 10);
    Frames(3);
    EXPECT_FLOAT_EQ(foe->HP(), 1000);
    EXPECT_EQ(foe->FindBuff<BuffStun>(), nullptr);
    EXPECT_EQ(Made("t_hit"), 1);
    RunFor(1);
    EXPECT_EQ(Out("t_hit"), 0);
    EXPECT_EQ(Out("t_mark"), 0);
}

TEST_F(DamageTest, AllyAreaHelpsTheCastersSideAndNeverDamages) {
    AddFX("t_cry", AreaFX("t_cry", R"("damageRate": 0, "effects": [3], "effectsValues": [2])", 0.5f, 4));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* mate = MakeUnit({.side = RoleSide::Player, .at = {1, 0}}, "Mate");
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {-1, 0}});
    // A damage of 50 is passed and must hurt nobody, friend or foe. The caster counts as part of
    // its own side and gets the buff as well.
    Launch("t_cry", hero, {0, 0}, 50, RoleSide::Player);
    Frames(3);
    EXPECT_NE(mate->FindBuff<BuffImmune>(), nullptr);
    EXPECT_NE(hero->FindBuff<BuffImmune>(), nullptr);
    EXPECT_EQ(foe->FindBuff<BuffImmune>(), nullptr);
    EXPECT_FLOAT_EQ(foe->HP(), 1000);
    EXPECT_FLOAT_EQ(mate->HP(), 1000);
}

TEST_F(DamageTest, AttachedAuraEndsWithItsCasterAndComesHomeToThePool) {
    AddFX("t_aura", AreaFX("t_aura", R"("damageRate": 4, "connectedToOwner": true)", 3.0f, 3));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    eng::GameObject* aura = Launch("t_aura", hero, {1, 0}, 5);
    EXPECT_EQ(aura->transform().Parent(), &hero->transform()) << "moves with its caster";
    RunFor(0.5f);
    EXPECT_LT(foe->HP(), 1000);
    hero->SetHP(0);
    Frames(1);
    EXPECT_EQ(Out("t_aura"), 0) << "gone in the frame its caster died";
    // The aura was a child of the hero. It has to move under the pool's own transform on return,
    // or it would share the fate of the old caster.
    EXPECT_EQ(aura->transform().Parent(), ObjectPoolManager::thisT()) << "no longer under the dead caster";
    const float hp = foe->HP();
    RunFor(3);
    EXPECT_FLOAT_EQ(foe->HP(), hp);
    // The aura's own timer from the first use must not cut the next use short.
    hero->SetHP(1000);
    eng::GameObject* again = Launch("t_aura", hero, {1, 0}, 5);
    EXPECT_EQ(again, aura);
    // The second use also gets 3 s. After 2.5 s it must still be out, and after 3.5 s it must be
    // back.
    RunFor(2.5f);
    EXPECT_EQ(Out("t_aura"), 1);
    RunFor(1);
    EXPECT_EQ(Out("t_aura"), 0);
}

TEST_F(DamageTest, EarlyReturnDoesNotLetTheOldTimerTakeTheNextUse) {
    AddFX("t_aura", AreaFX("t_aura", R"("damageRate": 4, "connectedToOwner": true)", 3.0f, 3));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Launch("t_aura", hero, {1, 0}, 5);
    RunFor(1);
    // The caster dies about 1 s into the first use, so the old timer would run out about 2 s into
    // the second. The check comes 2.5 s into the second use, after that moment but before its own
    // end at 3 s.
    hero->SetHP(0);
    Frames(1);
    hero->SetHP(1000);
    Launch("t_aura", hero, {1, 0}, 5);
    RunFor(2.5f);  // past the first use's 3 s
    EXPECT_EQ(Out("t_aura"), 1) << "the second use keeps its full lifetime";
}

TEST_F(DamageTest, FreeAreaOnAChildKeepsItsOffsetOverReuse) {
    AddFX("t_slash", R"({"name": "t_slash", "children": [{"name": "Area", "position": [0.5, 0, 0], "components": [
        {"type": "CapsuleCollider2D", "isTrigger": true},
        {"type": "Damage", "damageRate": 0, "randomDir": false, "offsetX": 1, "offsetY": 0.25}]}]})");
    Role* hero = MakeUnit({.side = RoleSide::Player});
    for (int use = 0; use < 3; ++use) {
        eng::GameObject* fx = Launch("t_slash", hero, {1, 0}, 5);
        const eng::Vec3 local = fx->transform().Find("Area")->LocalPosition();
        // The template's 0.5 plus the offset of 1 gives 1.5 on each use. If the offset were added
        // to the place left by the use before, the second use would show 2.5 and the third 3.5.
        EXPECT_FLOAT_EQ(local.x, 1.5f) << "use " << use;
        EXPECT_FLOAT_EQ(local.y, 0.25f) << "use " << use;
        Frames(2);
        EXPECT_EQ(Out("t_slash"), 0) << "an area without a timer lives one physics step";
    }
    // The three launches shared one instance, so the equal offsets above were really measured on a
    // reused object.
    EXPECT_EQ(Made("t_slash"), 1);
}

TEST_F(DamageTest, ChainedHitEffectsStartOnceAndReturnOnce) {
    // The area strikes, and on each struck unit its hit effect starts: a burst carrying its own
    // area (second initialiser, 0.5 s), and on another cast a homing missile onto the unit.
    AddFX("t_burst", AreaFX("t_burst", R"("damageRate": 0, "randomDir": false)", 0, 1));
    AddFX("t_blast", AreaFX("t_blast", R"("damageRate": 0, "randomDir": false, "hitPrefab": "t_burst")", 0, 3));
    AddFX("t_homing", ProjectileFX("t_homing", R"("speed": 12)", true));
    AddFX("t_marks", AreaFX("t_marks", R"("damageRate": 0, "randomDir": false, "hitPrefab": "t_homing")", 0, 3));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    Launch("t_blast", hero, {1, 0}, 10);
    Frames(2);
    EXPECT_EQ(Out("t_burst"), 1);
    RunFor(0.2f);
    EXPECT_EQ(Out("t_burst"), 1) << "lives its 0.5 s, not one physics step";
    EXPECT_FLOAT_EQ(foe->HP(), 1000 - 10 - 10) << "the blast and then its burst";
    RunFor(0.5f);
    EXPECT_EQ(Out("t_burst"), 0);

    Launch("t_marks", hero, {1, 0}, 10);
    Frames(2);
    eng::GameObject* arrow = nullptr;
    // The area started the missile by itself, so Launch has no pointer to it, and the test takes
    // it from the pool's list. One foe was struck, so one missile is expected there.
    for (auto& ref : ObjectPoolManager::gameObjPool["t_homing"].allObject) arrow = ref.Get();
    ASSERT_NE(arrow, nullptr);
    // The missile has to home in on the unit that was struck.
    EXPECT_EQ(arrow->GetComponentInChildren<Missle>()->target.Get(), &foe->gameObject());
    RunFor(1);
    EXPECT_FLOAT_EQ(foe->HP(), 1000 - 20 - 10 - 10) << "the marks and the missile";
    EXPECT_EQ(Out("t_homing"), 0);
    EXPECT_EQ(Out("t_marks"), 0);
}

TEST_F(DamageTest, SecondInitialiserKeepsTheTemplateDamage) {
    AddFX("t_fixed", AreaFX("t_fixed", R"("damageRate": 0, "damage": 7, "randomDir": false)", 0, 2));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {1, 0}});
    // The object is taken and placed by hand in order to call this form of Init directly. It is
    // given 40 damage, but the template states 7, so the foe ends at 993.
    eng::GameObject* fx = ObjectPoolManager::Take("FX/", "t_fixed");
    fx->transform().SetPosition({1, 0, 0});
    fx->GetComponent<Damage>()->Init(InjuryType::AttackDamage, 40, hero, 0.5f, RoleSide::Enemy);
    Frames(3);
    EXPECT_FLOAT_EQ(foe->HP(), 993);
}

TEST_F(DamageTest, RotationTowardsAnAimStraightAboveIsFinite) {
    AddFX("t_wave", AreaFX("t_wave", R"("damageRate": 0, "rotateToTarget": true, "randomDir": false)", 0, 2));
    for (int dir : {1, -1}) {
        Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, dir * 10.f}, .direction = dir});
        // The aim is set from the skill point and not from the unit's origin, so the horizontal
        // distance is exactly 0 and a slope formed as height over width would divide by zero.
        const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
        eng::GameObject* fx = Launch("t_wave", hero, {m.x, m.y + 3}, 5);
        const float a = fx->transform().Rotation();
        EXPECT_TRUE(std::isfinite(a));
        // Adding 720 before the remainder brings negative angles into the range from 0 to 360: -90
        // becomes 630 and then 270. A caster facing left gets the opposite angle for the same
        // upward aim.
        EXPECT_NEAR(std::fmod(a + 720, 360), dir == 1 ? 90 : 270, 1e-3f);
        Frames(2);
    }
}
