// Grenades (flight, shadow, explosion, time-out) and swarms (a fan of children, each aimed).
#include <gtest/gtest.h>

#include <cmath>

#include "SkillFixture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Grenade.h"
#include "skills/Projectile.h"
#include "skills/Swarn.h"

using namespace wg;
using namespace wgtest;

namespace {

// Builds small effect templates as JSON, throws or launches them from a unit, and checks flight,
// landing, damage and the return to the pool. A test registers its templates with AddFX first,
// then makes units, launches, and steps time with Frames or RunFor before it reads positions, hit
// points or pool counts. The throws share one pool, so a later throw can get an earlier object
// back, and the trail test depends on that. The swarm test reads its children out of the pool,
// because the swarm has already returned itself by then.
std::string GrenadeFX(const std::string& name, const std::string& fields) {
    return R"({"name": ")" + name + R"(", "children": [
      {"name": "Grenade", "components": [{"type": "Grenade", "shadow": "Shadow", )" + fields + R"(}]},
      {"name": "Shadow", "position": [0.2, 0, 0], "components": [{"type": "SpriteRenderer"}]}]})";
}

// Adds only a shortcut to the grenade component, which sits on a child of the pooled root and not
// on the root that Launch returns.
class GrenadeTest : public SkillWorld {
protected:
    Grenade* G(eng::GameObject* fx) { return fx->GetComponentInChildren<Grenade>(); }
};

} // namespace

// The near unit stands on the flight line at 1.5 and the foe on the aim point at 4, so only a
// strike made at the landing point gives 970 for one and 1000 for the other.
TEST_F(GrenadeTest, LandsOnTheAimPointAndItsExplosionStrikesThere) {
    AddFX("t_bomb", GrenadeFX("t_bomb", R"("hitPrefab": "t_boom", "speed": 8)"));
    AddFX("t_boom", AreaFX("t_boom", R"("damageRate": 0, "randomDir": false)", 0, 2));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {4, 0}});
    Role* near = MakeUnit({.side = RoleSide::Enemy, .at = {1.5f, 0}}, "Near");
    eng::GameObject* fx = Launch("t_bomb", hero, {4, 0}, 30);
    float top = -1;
    // The loop ends as soon as the bomb has returned itself, and 60 frames is the upper bound
    // should it never land. The highest point is kept along the way because the arc is over by the
    // time the checks run.
    for (int i = 0; i < 60 && fx->ActiveSelf(); ++i) {
        Frames(1);
        top = std::max(top, fx->transform().Find("Grenade")->Position().y);
    }
    EXPECT_GT(top, 1) << "an arc of a third of the distance";
    EXPECT_EQ(Out("t_bomb"), 0);
    // The bomb is back while its explosion is still out, so the two have separate lifetimes in the
    // pool.
    EXPECT_EQ(Out("t_boom"), 1);
    Frames(3);
    EXPECT_FLOAT_EQ(foe->HP(), 970);
    EXPECT_FLOAT_EQ(near->HP(), 1000) << "flown over, not struck";
    RunFor(3);
    EXPECT_EQ(Out("t_boom"), 0) << "the explosion lives 3 s";
}

TEST_F(GrenadeTest, ItsTrailStartsAtEachThrowAndFollowsTheFlight) {
    AddFX("t_smoky", R"({"name": "t_smoky", "children": [
      {"name": "Grenade", "components": [{"type": "Grenade", "shadow": "Shadow", "trail": "Grenade/Trail", "speed": 6}],
       "children": [{"name": "Trail", "components": [{"type": "TrailRenderer", "time": 1}]}]},
      {"name": "Shadow", "components": [{"type": "SpriteRenderer"}]}]})");
    Role* hero = MakeUnit({.side = RoleSide::Player});
    eng::GameObject* fx = Launch("t_smoky", hero, {4, 0}, 1);
    eng::TrailRenderer* trail = G(fx)->trail.Get();
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->emitting);
    EXPECT_TRUE(trail->Points().empty());
    Frames(10);
    ASSERT_GE(trail->Points().size(), 5u);
    const float firstX = trail->Points().front().position.x;
    EXPECT_LT(firstX, trail->Points().back().position.x) << "the points follow the throw";
    // About 4 units at speed 6 take roughly 0.7 s, so 2 s leave ample time to land.
    RunFor(2);
    ASSERT_FALSE(fx->ActiveSelf()) << "landed and returned";
    // Switched off by hand, so that the check after the second throw proves the launch itself
    // turns it on again.
    trail->emitting = false;
    ASSERT_EQ(Launch("t_smoky", hero, {-4, 0}, 1), fx) << "the same bomb again";
    EXPECT_TRUE(trail->emitting);
    EXPECT_TRUE(trail->Points().empty()) << "nothing of the first throw";
}

TEST_F(GrenadeTest, StraightThrowKeepsTheShadowOpaque) {
    AddFX("t_rock", GrenadeFX("t_rock", R"("arc": false, "speed": 8)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
    // The aim is at the height of the muzzle, so a throw without an arc must keep y at m.y during
    // the whole flight.
    eng::GameObject* fx = Launch("t_rock", hero, {m.x + 4, m.y}, 30);
    Frames(10);
    EXPECT_NEAR(fx->transform().Find("Grenade")->Position().y, m.y, 1e-4f);
    EXPECT_FLOAT_EQ(fx->transform().Find("Shadow")->gameObject().GetComponent<eng::SpriteRenderer>()->color.a, 1);
}

TEST_F(GrenadeTest, TimedOutGrenadeReturnsOnceAndDoesNotExplode) {
    AddFX("t_bomb", GrenadeFX("t_bomb", R"("hitPrefab": "t_boom", "speed": 8)"));
    AddFX("t_boom", AreaFX("t_boom", R"("damageRate": 0)", 0, 2));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    eng::GameObject* fx = Launch("t_bomb", hero, {0.3f, 0.5f}, 30);  // lands on its next step
    // Moves the throw 31 s into the past, beyond the 30 s lifetime. Landing and time-out now both
    // fall due in the same step, which shows which of them wins.
    G(fx)->spawnTime -= 31;
    Frames(1);
    EXPECT_EQ(Out("t_bomb"), 0);
    // Counts instances made, not those out, so an explosion that had appeared and gone back would
    // still be noticed.
    EXPECT_EQ(Made("t_boom"), 0) << "the time-out ends the step";
}

TEST_F(GrenadeTest, StillGrenadeAndMissingExplosionEndCleanly) {
    AddFX("t_dud", GrenadeFX("t_dud", R"("hitPrefab": "t_nothing", "speed": 0)"));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    const eng::Vec3 m = hero->transform().Find("SkillPoint")->Position();
    Launch("t_dud", hero, {m.x, m.y + 5}, 30);  // straight above, with no speed of its own
    // The last argument gives this throw a speed that the template lacks, so it lands within the
    // second and asks for the missing explosion.
    eng::GameObject* landing = Launch("t_dud", hero, {m.x + 1, m.y}, 30, RoleSide::Enemy, "", 10);
    RunFor(1);
    EXPECT_FALSE(landing->ActiveSelf());
    EXPECT_EQ(LogCount("Not found fx t_nothing current t_dud"), 1);
    // Every failed explosion is reported, not only the first of its name.
    Launch("t_dud", hero, {m.x - 1, m.y}, 30, RoleSide::Enemy, "", 10);
    RunFor(1);
    EXPECT_EQ(LogCount("Not found fx t_nothing current t_dud"), 2);
    EXPECT_EQ(Out("t_dud"), 1) << "the one without speed waits for its time-out";
    // With the two single seconds before it this makes 32 s since the first throw, past its 30 s
    // lifetime.
    RunFor(30);
    EXPECT_EQ(Out("t_dud"), 0);
}

TEST_F(GrenadeTest, SwarmFansProjectilesTowardsTheAimAndMirrorsWhenFacingLeft) {
    AddFX("t_arrow", ProjectileFX("t_arrow", R"("speed": 12)"));
    // The element objects only name the child template; all three name "t_arrow".
    AddFX("t_fan", R"({"name": "t_fan", "components": [
        {"type": "Swarn", "onTarget": true, "elements": ["Arrows/t_arrow", "Arrows/t_arrow", "Arrows/t_arrow"],
         "points": ["P0", "P1", "P2"], "coneAngles": [-15, 0, 15]}],
      "children": [{"name": "Arrows", "active": false, "children": [{"name": "t_arrow"}]},
                   {"name": "P0", "position": [0.2, 0.1, 0]}, {"name": "P1", "position": [0.3, 0, 0]},
                   {"name": "P2", "position": [0.2, -0.1, 0]}]})");
    // The two volleys start at y 20 and y -20. Facing left, the aim lies at negative x and the fan
    // has to be mirrored.
    for (int dir : {1, -1}) {
        Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, dir * 20.f}, .direction = dir});
        const eng::Vec3 s = hero->transform().Find("SkillPoint")->Position();
        const eng::Vec2 aim{s.x + 6.f * dir, s.y};
        Launch("t_fan", hero, aim, 20);
        EXPECT_EQ(Out("t_fan"), 0) << "the swarm hands itself back at once";
        std::vector<float> slopes;
        // The pool lists returned and destroyed instances as well, so only live, active ones are
        // measured.
        for (auto& ref : ObjectPoolManager::gameObjPool["t_arrow"].allObject) {
            eng::GameObject* a = ref.Get();
            if (!a || !a->ActiveSelf()) continue;
            Projectile* p = a->GetComponentInChildren<Projectile>();
            // The slope is taken from the muzzle and not from the points P0 to P2, so it shows the
            // cone angle alone: 15 degrees give about 0.268.
            slopes.push_back((p->targetPos.y - s.y) / (p->targetPos.x - s.x));
            EXPECT_EQ(p->direction, dir);
        }
        ASSERT_EQ(slopes.size(), 3u) << "direction " << dir;
        // The pool's order says nothing about the fan's order, and mirroring swaps the signs, so
        // the slopes are sorted before they are compared.
        std::sort(slopes.begin(), slopes.end());
        EXPECT_NEAR(slopes[0], -std::tan(15 * eng::Mathf::Deg2Rad), 1e-3f);
        EXPECT_NEAR(slopes[1], 0, 1e-3f);
        EXPECT_NEAR(slopes[2], std::tan(15 * eng::Mathf::Deg2Rad), 1e-3f);
        // Six units at speed 12 take 0.5 s. The arrows must be back before the next direction, or
        // its count of three would include them.
        RunFor(1);
        EXPECT_EQ(Out("t_arrow"), 0);
    }
}

TEST_F(GrenadeTest, OwnerGoneMidFlightStillLandsAndCleansUp) {
    AddFX("t_bomb", GrenadeFX("t_bomb", R"("hitPrefab": "t_boom", "speed": 8)"));
    AddFX("t_boom", AreaFX("t_boom", R"("damageRate": 0, "randomDir": false)", 0, 2));
    AddFX("t_aura", AreaFX("t_aura", R"("damageRate": 4, "connectedToOwner": true)", 3.0f, 3));
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {4, 0}});
    Launch("t_bomb", hero, {4, 0.25f}, 30);
    // Long enough to be in the air and short enough not to have landed, so the caster vanishes in
    // mid-flight.
    Frames(5);
    engine.Destroy(&hero->gameObject());
    RunFor(1);
    EXPECT_FLOAT_EQ(foe->HP(), 970) << "the explosion strikes without its caster";
    RunFor(3);
    EXPECT_EQ(Out("t_bomb"), 0);
    EXPECT_EQ(Out("t_boom"), 0);

    Role* other = MakeUnit({.side = RoleSide::Player, .at = {0, 10}}, "Other");
    Launch("t_aura", other, {1, 10}, 5);
    Frames(2);
    engine.Destroy(&other->gameObject());  // the aura goes with the caster it hangs on
    Frames(2);
    // The aura was destroyed with its caster and not handed back, yet it must not count as out.
    // The launch below then checks that the pool does not give out the dead object.
    EXPECT_EQ(Out("t_aura"), 0);
    eng::GameObject* fresh = Launch("t_aura", MakeUnit({.side = RoleSide::Player, .at = {0, 20}}, "Third"), {1, 20}, 5);
    EXPECT_NE(fresh, nullptr) << "the pool makes a new one";
}
