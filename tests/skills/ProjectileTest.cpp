// Projectiles: flight lines, striking, homing, the aims that once divided by zero, and that every
// missile and hit effect goes back to its pool once.
#include <gtest/gtest.h>

#include <cmath>

#include "SkillFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "runtime/ObjectPoolManager.h"
#include "engine/render/TrailRenderer.h"
#include "skills/DeliveryUtil.h"
#include "skills/Missle.h"
#include "skills/Projectile.h"

using namespace wg;
using namespace wgtest;

namespace {

// Fires projectile templates from a unit's muzzle and checks where they aim, whom they strike and
// that they return to the pool. Launch yields the pooled root, while the projectile component and
// the drawn bullet are separate children of it, so the helpers here translate from the root to
// either one. Plain shots go through Launch. Homing ones are taken from the pool by hand, placed,
// given a target and then started with Init. After that the tests only step time and read hit
// points, positions and pool counts.
class ProjectileTest : public SkillWorld {
protected:
    Projectile* P(eng::GameObject* fx) { return fx->GetComponentInChildren<Projectile>(); }
    eng::Vec3 BulletPos(eng::GameObject* fx) { return fx->transform().Find("Bullet")->Position(); }
};

// False for infinity as well as for NaN, so a division by zero in one coordinate is enough to
// fail.
bool Finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

TEST_F(ProjectileTest, StrikesTheFirstOpponentShowsItsHitAndReturnsOnce) {
    AddFX("t_arrow", ProjectileFX("t_arrow", R"("speed": 12, "randomHit": false)"));
    AddFX("t_hit", SparkFX("t_hit", 0.3f));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {4, 0}});
    // Stands on the line between the muzzle and the foe, so the arrow has to pass through it.
    Role* mate = MakeUnit({.side = RoleSide::Player, .at = {2, 0}}, "Mate");
    for (int shot = 0; shot < 3; ++shot) {
        ASSERT_NE(Launch("t_arrow", hero, {4, 0.5f}, 40, RoleSide::Enemy, "t_hit"), nullptr);
        // Four units at speed 12 take about 0.33 s, so the arrow is back in the pool before the
        // next shot. That is what lets one instance serve all three.
        RunFor(0.6f);
        EXPECT_EQ(Out("t_arrow"), 0) << "spent on the foe, shot " << shot;
    }
    EXPECT_FLOAT_EQ(foe->HP(), 1000 - 3 * 40);
    EXPECT_FLOAT_EQ(mate->HP(), 1000) << "flies through its own side";
    EXPECT_EQ(Made("t_arrow"), 1) << "one instance reused";
    EXPECT_EQ(Made("t_hit"), 1);
    // The last spark appears about 0.33 s into its shot and lives 0.3 s, so it may still be out
    // when the loop ends at 0.6 s.
    RunFor(0.4f);
    EXPECT_EQ(Out("t_hit"), 0);
}

TEST_F(ProjectileTest, NearTargetIsOvershotToTheFixedDistanceWithoutArc) {
    AddFX("t_far", ProjectileFX("t_far", R"("distanceScale": 5, "arc": true)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    const eng::Vec3 muzzle = hero->transform().Find("SkillPoint")->Position();
    // The aim is 2 across and 1 up. The fixed distance of 5 is measured horizontally, so the
    // offset is multiplied by 2.5 and becomes 5 across and 2.5 up.
    Projectile* p = P(Launch("t_far", hero, {muzzle.x + 2, muzzle.y + 1}, 10));
    EXPECT_FLOAT_EQ(p->targetPos.x, muzzle.x + 5);
    EXPECT_FLOAT_EQ(p->targetPos.y, muzzle.y + 2.5f) << "along the same line";
    // The template asks for an arc, but a shot lengthened to the fixed distance flies straight.
    EXPECT_EQ(p->arcHeight, 0);
}

TEST_F(ProjectileTest, ArcPeaksAtAThirdOfTheDistanceHalfway) {
    AddFX("t_lob", ProjectileFX("t_lob", R"("arc": true, "speed": 6)"));
    Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, 0}});
    const eng::Vec3 muzzle = hero->transform().Find("SkillPoint")->Position();
    eng::GameObject* fx = Launch("t_lob", hero, {muzzle.x + 6, muzzle.y}, 10);
    float peak = -1e9f, peakX = 0;
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        // Stops before a sample is taken from a bullet that has already gone back to the pool.
        if (!fx->ActiveSelf()) break;
        const eng::Vec3 b = BulletPos(fx);
        if (b.y > peak) peak = b.y, peakX = b.x;
    }
    // A third of the distance of 6 is 2, reached halfway at 3. The bullet is sampled once a frame,
    // so the x of the highest sample can be off by part of a step and gets the wider tolerance.
    EXPECT_NEAR(peak - muzzle.y, 2, 0.01f);
    EXPECT_NEAR(peakX - muzzle.x, 3, 0.11f);
    EXPECT_EQ(Out("t_lob"), 0) << "landed and returned";
}

// The bullet's drawn nose points where it is going, in every quadrant, on a straight line and on
// an arc, although the template root is mirrored for a left-flying shot.
TEST_F(ProjectileTest, TheBulletPointsAlongItsFlightInEveryQuadrant) {
    // The low speed keeps the shots in the air: an aim 4 across and 2 up is about 4.5 units away,
    // well over a second at speed 3.
    AddFX("t_dart", ProjectileFX("t_dart", R"("rotateForward": true, "speed": 3)"));
    AddFX("t_lobbed", ProjectileFX("t_lobbed", R"("rotateForward": true, "arc": true, "speed": 3)"));
    Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, 0}});
    const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
    for (const char* name : {"t_dart", "t_lobbed"})
        for (eng::Vec2 aim : {eng::Vec2{4, 2}, eng::Vec2{-4, 2}, eng::Vec2{-4, -2}, eng::Vec2{4, -2}}) {
            SCOPED_TRACE(std::string(name) + " towards " + std::to_string(aim.x) + ", " + std::to_string(aim.y));
            eng::GameObject* fx = Launch(name, hero, {m.x + aim.x, m.y + aim.y}, 1, RoleSide::Enemy);
            ASSERT_NE(fx, nullptr);
            eng::Transform* bullet = fx->transform().Find("Bullet");
            for (int frame = 0; frame < 40; ++frame) {
                const eng::Vec3 before = bullet->Position();
                Frames(1);
                const eng::Vec3 moved = bullet->Position() - before;
                // The direction is taken between two transformed points, so it includes the
                // mirroring of the root. The bullet's rotation alone would not show which way a
                // mirrored sprite points.
                const eng::Vec3 nose = bullet->TransformPoint({1, 0, 0}) - bullet->TransformPoint({0, 0, 0});
                const float lm = std::hypot(moved.x, moved.y), ln = std::hypot(nose.x, nose.y);
                // Both lengths are divisors below. A bullet that stood still would also have no
                // direction to compare.
                ASSERT_GT(lm, 1e-4f) << frame;
                ASSERT_GT(ln, 1e-4f) << frame;
                // The cosine of the angle between nose and movement; 0.99 allows about 8 degrees,
                // which leaves room for the turn an arc makes within one frame.
                EXPECT_GT((moved.x * nose.x + moved.y * nose.y) / (lm * ln), 0.99f) << "frame " << frame;
            }
            // The shot is still flying, so it is handed back by hand before the next aim uses the
            // template.
            ObjectPoolManager::Unspawn(fx);
            Frames(1);
        }
}

TEST_F(ProjectileTest, TheTrailGrowsWithTheCasterStartsAtTheLaunchAndWobbles) {
    AddFX("t_streak", R"({"name": "t_streak", "children": [
      {"name": "Projectile", "components": [
        {"type": "CapsuleCollider2D", "isTrigger": true, "size": [0.3, 0.3]},
        {"type": "Projectile", "bullet": "Bullet", "shadow": "Shadow", "trail": "Bullet/Trail", "speed": 4}]},
      {"name": "Bullet", "children": [
        {"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.2, "widthMultiplier": 0.5}]}]},
      {"name": "Shadow"}]})");
    Role* hero = MakeUnit({.side = RoleSide::Player});
    // Set before the launch, because the trail is scaled when the shot starts.
    hero->Config.Scale = 2;
    const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
    eng::GameObject* fx = Launch("t_streak", hero, {m.x + 6, m.y}, 1);
    Projectile* p = P(fx);
    eng::TrailRenderer* trail = p->trail.Get();
    ASSERT_NE(trail, nullptr);
    // The base values keep the template's own width and time, while the renderer's values below
    // hold the scaled ones.
    EXPECT_FLOAT_EQ(p->trailWidthBase, 0.5f);
    EXPECT_FLOAT_EQ(p->trailTimeBase, 0.2f);
    const float grow = 2 * ScaleBaseOf(*hero);
    EXPECT_FLOAT_EQ(trail->widthMultiplier, 0.5f * grow);
    EXPECT_FLOAT_EQ(trail->time, 0.2f * grow);
    EXPECT_TRUE(trail->Points().empty()) << "cleared after the first step";
    std::vector<float> wobble;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        wobble.push_back(trail->transform().LocalPosition().y);
    }
    EXPECT_TRUE(trail->emitting);
    EXPECT_GE(trail->Points().size(), 4u);
    // Four frames a cycle: up, level, down, level.
    int ups = 0, downs = 0;
    // Eight frames are two cycles of four, hence two ups and two downs. The comparison is exact,
    // so the offset has to be set to these values and not added up.
    for (float y : wobble) ups += y == 0.01f, downs += y == -0.01f;
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(downs, 2);

    // Used again from elsewhere: its streak starts at the new launch point.
    ObjectPoolManager::Unspawn(fx);
    Frames(1);
    Role* other = MakeUnit({.side = RoleSide::Player, .at = {-5, 3}}, "Other");
    eng::GameObject* again = Launch("t_streak", other, {1, 3}, 1);
    // The remaining checks mean something only if the pool gave back the same object with its used
    // trail.
    ASSERT_EQ(again, fx);
    Frames(1);
    // The first flight began near x 0 and went right, while this one starts near -5, so a leftover
    // point would lie to the right of -3.
    for (const auto& pt : trail->Points()) EXPECT_LT(pt.position.x, -3) << "no point from the earlier flight";
    // The first caster was twice the size. Scaling the width it left behind, instead of the stored
    // base, would carry that doubling into this shot.
    EXPECT_FLOAT_EQ(trail->widthMultiplier, 0.5f * ScaleBaseOf(*other)) << "from the template's width, not the last";
}

TEST_F(ProjectileTest, AimsWithoutALineStayFinite) {
    // Straight above with an overshoot distance, straight above without one (no horizontal span),
    // no speed at all, and an owner of zero size.
    AddFX("t_up", ProjectileFX("t_up", R"("distanceScale": 3)"));
    AddFX("t_span", ProjectileFX("t_span", R"("speed": 5)"));
    AddFX("t_still", ProjectileFX("t_still", R"("speed": 0)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
    // There is no horizontal part to stretch to the distance of 3, so the target falls back to 3
    // units straight ahead at muzzle height.
    Projectile* up = P(Launch("t_up", hero, {m.x, m.y + 4}, 10));
    EXPECT_FLOAT_EQ(up->targetPos.x, m.x + 3) << "flies level in its direction";
    EXPECT_FLOAT_EQ(up->targetPos.y, m.y);
    Projectile* span = P(Launch("t_span", hero, {m.x, m.y + 4}, 10));
    Projectile* still = P(Launch("t_still", hero, {m.x + 3, m.y}, 10));
    Role* tiny = MakeUnit({.side = RoleSide::Player, .at = {0, 20}}, "Tiny");
    // A caster of size zero must not lead to a division by its scale.
    tiny->Config.Scale = 0;
    Projectile* small = P(Launch("t_span", tiny, {4, 20}, 10));
    RunFor(1);
    for (Projectile* p : {up, span, still, small}) {
        EXPECT_TRUE(Finite(p->targetPos));
        // The projectile sits on a child, so its parent is the pooled root in which BulletPos
        // looks for the bullet.
        EXPECT_TRUE(Finite(BulletPos(&p->transform().Parent()->gameObject())));
    }
    EXPECT_NEAR(BulletPos(&span->transform().Parent()->gameObject()).y, m.y, 1e-4f) << "no span: stays at its height";
    EXPECT_TRUE(span->gameObject().ActiveInHierarchy()) << "it never arrives";
    EXPECT_TRUE(still->gameObject().ActiveInHierarchy());
    // Together with the second above this makes 31 s, past the 30 s lifetime that ends shots which
    // never arrive.
    RunFor(30);
    EXPECT_EQ(Out("t_span"), 0) << "gone after 30 s";
    EXPECT_EQ(Out("t_still"), 0);
    EXPECT_EQ(Out("t_up"), 0);
}

TEST_F(ProjectileTest, ImmuneUnitIsPassedAndTheOneBehindIsStruck) {
    AddFX("t_arrow", ProjectileFX("t_arrow", R"("speed": 12)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* front = MakeUnit({.side = RoleSide::Enemy, .at = {2, 0}}, "Front");
    Role* back = MakeUnit({.side = RoleSide::Enemy, .at = {4, 0}}, "Back");
    // The immune unit stands in front, so the arrow has to neither harm it nor be used up by it.
    front->roleState.Immune = 100;
    Launch("t_arrow", hero, {6, 0.5f}, 30);
    // At speed 12 this covers 9.6 units, beyond the aim at 6, so the flight is over either way
    // when the hit points are read.
    RunFor(0.8f);
    EXPECT_FLOAT_EQ(front->HP(), 1000);
    EXPECT_FLOAT_EQ(back->HP(), 970);
    EXPECT_EQ(Out("t_arrow"), 0);
}

TEST_F(ProjectileTest, HomingMissileStrikesOnlyItsTargetEvenDead) {
    AddFX("t_homing", ProjectileFX("t_homing", R"("speed": 12)", true));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* between = MakeUnit({.side = RoleSide::Enemy, .at = {2, 0}}, "Between");
    Role* target = MakeUnit({.side = RoleSide::Enemy, .at = {5, 0}}, "Target");
    // Already at zero, so its hit points cannot show the strike. The missile's return to the pool
    // shows it instead.
    target->SetHP(0);
    // Launch is given only an aim point, so the steps are done by hand: take the template, place
    // it at the muzzle, set the target, then call Init.
    eng::GameObject* fx = ObjectPoolManager::Take("FX/", "t_homing");
    fx->transform().SetPosition(hero->transform().Find("SkillPoint")->Position());
    fx->GetComponentInChildren<Missle>()->target = eng::Ref<eng::GameObject>(&target->gameObject());
    P(fx)->Init(InjuryType::AttackDamage, 30, 0, hero, "", {5, 0}, RoleSide::Enemy);
    RunFor(1);
    EXPECT_FLOAT_EQ(between->HP(), 1000);
    EXPECT_EQ(Out("t_homing"), 0) << "spent on its target";
    // The search includes inactive objects, because the returned missile is switched off. A target
    // kept here would be chased by the next shot that reuses the instance.
    EXPECT_EQ(fx->GetComponentInChildren<Missle>(true)->target.Get(), nullptr) << "forgotten on return";
}

TEST_F(ProjectileTest, LostTargetOrOwnerMidFlightEndsCleanly) {
    AddFX("t_homing", ProjectileFX("t_homing", R"("speed": 6)", true));
    AddFX("t_arrow", ProjectileFX("t_arrow", R"("speed": 6)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* target = MakeUnit({.side = RoleSide::Enemy, .at = {5, 0}}, "Target");
    Role* bystander = MakeUnit({.side = RoleSide::Enemy, .at = {8, 0.5f}}, "Bystander");
    eng::GameObject* homing = ObjectPoolManager::Take("FX/", "t_homing");
    homing->transform().SetPosition(hero->transform().Find("SkillPoint")->Position());
    homing->GetComponentInChildren<Missle>()->target = eng::Ref<eng::GameObject>(&target->gameObject());
    // The aim is the bystander behind the target. Once the target is gone, the missile can still
    // strike there.
    P(homing)->Init(InjuryType::AttackDamage, 30, 0, hero, "", {8, 0.5f}, RoleSide::Enemy);
    Role* archer = MakeUnit({.side = RoleSide::Player, .at = {0, 10}}, "Archer");
    Launch("t_arrow", archer, {5, 10.5f}, 25);
    Frames(10);
    target->gameObject().SetActive(false);   // the target left the battle
    engine.Destroy(&archer->gameObject());   // the archer is gone
    // The longer flight is 8 units at speed 6, about 1.3 s, so both shots are finished.
    RunFor(2);
    EXPECT_FLOAT_EQ(bystander->HP(), 970) << "without its target the missile flew on as a plain one";
    EXPECT_EQ(Out("t_homing"), 0);
    EXPECT_EQ(Out("t_arrow"), 0) << "landed without its owner";
}
