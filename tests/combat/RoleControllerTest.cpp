// The unit controller: target choice, facing, the automatic skill choice, the speeds of automatic
// and steered units, the player's keys and stick, the attack lock, jumps and teleports.
//
// Units here are built by hand (body, capsule, Role, controller) with skills whose reach tests
// are answered by the test, so that every rule of the controller can be driven on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "combat/RoleSkill.h"
#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/PlayerControls.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "skills/Skill.h"

using namespace wg;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// A skill whose reach the test decides. Its cast does what a real cast does first: start the
// cooldown and the cast time, and hold the caster still when it stops to cast.
struct TestSkill : RoleSkill {
    bool hit = true, aim = true;
    int uses = 0;
    bool CanHit() override { return hit; }
    bool CanAim() override { return aim; }
    eng::Routine Use() override {
        ++uses;
        const float now = eng::Time::time();
        timeToFire = now + Cooldown;
        lastCastEndTime = now + castTime;
        if (stopWhenUse)
            if (auto* c = dynamic_cast<RoleController*>(ownerController)) c->usingSkill = lastCastEndTime;
        co_return;
    }
};

struct SkillSetup {
    std::string name;
    bool autoUse = true;
    float distance = 1, radius = 0.5f, cooldown = 1, castTime = 0.5f, gainMP = 0;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RoleController::ResetHooks();
        RoleController::battleUnits = [this] { return &units; };
        eng::Input::Reset();
        eng::Input::SetBindings(eng::BindingTable::Defaults());
        eng::Input::SetKeyboardEnabled(true);
        eng::Input::Attach(engine);
    }
    void TearDown() override {
        RoleController::ResetHooks();
        eng::Input::Reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }

    // A unit with a 0.5 x 1 capsule, 100 health and 1000 mana.
    RoleController* Unit(const std::string& name, eng::Vec2 pos, RoleSide side, bool autoMove,
                         std::string_view animatorController = {}) {
        eng::GameObject* o = engine.Create(name);
        o->SetActive(false);
        o->transform().SetPosition({pos.x, pos.y, pos.y});
        if (!animatorController.empty()) o->AddComponent<eng::Animator>()->SetController(animatorController);
        o->AddComponent<eng::Rigidbody2D>();
        o->AddComponent<eng::CapsuleCollider2D>()->SetSize({0.5f, 1.f});
        auto* role = o->AddComponent<Role>();
        role->showFloatingBar = false;
        auto* c = o->AddComponent<RoleController>();
        c->autoMove = autoMove;
        role->Side = side;
        o->SetTag(side == RoleSide::Enemy ? "Enemy" : "Player");
        o->SetLayer(side == RoleSide::Enemy ? 10 : 11);
        role->Attributes.SetHP(100);
        role->Attributes.SetMP(1000);
        role->Attributes.SetPowerFactor(1);
        role->SetHP(100);
        role->SetMPClamped(1000);
        o->SetActive(true);
        units.emplace_back(o);
        return c;
    }
    static Role& RoleOf(RoleController* c) { return *c->role(); }
    static TestSkill& Give(RoleController* c, const SkillSetup& s) {
        auto skill = std::make_shared<TestSkill>();
        skill->owner = eng::Ref<Role>(c->role());
        skill->ownerController = c;
        skill->skillPoint = &c->transform();
        skill->skillName = s.name;
        skill->index = static_cast<int>(c->role()->skills.size());
        skill->autoUse = s.autoUse;
        skill->Distance = s.distance;
        skill->Radius = s.radius;
        skill->Cooldown = s.cooldown;
        skill->castTime = s.castTime;
        skill->gainMP = s.gainMP;
        c->role()->skills.push_back(skill);
        return *skill;
    }
    // The table row of a plain melee swing that reaches `distance`.
    static SkillData MeleeSwing(float distance) {
        SkillData d;
        d.SkillName = "Attack";
        d.AutoUse = true;
        d.Interruptable = true;
        d.CastTime = 0.4f;
        d.Cooldown = 0.5f;
        d.Damage = 1;
        d.Distance = distance;
        d.StopWhenUse = true;
        d.Radius = 0.35f;
        d.Delay = 0.1f;
        d.Type = InjuryType::AttackDamage;
        d.TargetSide = RoleSide::Enemy;
        return d;
    }
    // A skill made from its table row, as the unit's next skill.
    static std::shared_ptr<Skill> Equip(RoleController* c, const SkillData& d) {
        auto skill = std::make_shared<Skill>();
        skill->owner = eng::Ref<Role>(c->role());
        skill->ownerController = c;
        skill->Init(d);
        c->role()->skills.push_back(skill);
        return skill;
    }
    static eng::Vec2 Pos(RoleController* c) { return c->transform().Position().xy(); }
    static eng::Vec2 Velocity(RoleController* c) { return c->roleRB->Velocity(); }

    eng::Engine engine;
    std::vector<eng::Ref<eng::GameObject>> units;
};

// ---- targets and facing ------------------------------------------------------------------------

TEST_F(ControllerTest, TargetIsTheNearestLiveActiveOpponentSearchedOncePerSecond) {
    RoleController* hero = Unit("Hero", {0, 0}, RoleSide::Player, true);
    Unit("Ally", {0.5f, 0}, RoleSide::Player, true);
    RoleController* dead = Unit("Dead", {1, 0}, RoleSide::Enemy, true);
    RoleOf(dead).SetHP(0);
    RoleController* hidden = Unit("Hidden", {1.5f, 0}, RoleSide::Enemy, true);
    hidden->gameObject().SetActive(false);
    RoleController* far = Unit("Far", {-6, 0}, RoleSide::Enemy, true);
    RoleController* near = Unit("Near", {4, 3}, RoleSide::Enemy, true);

    Frames(1);
    EXPECT_EQ(hero->targetRole.Get(), near->role());
    EXPECT_EQ(hero->targetCollider.Get(), near->roleCollider.Get());

    // The target dies: the hero stands still and searches again only a second after its last search.
    RoleOf(near).SetHP(0);
    const float searched = hero->findTargetToMoveRate();
    Frames(1);
    EXPECT_TRUE(hero->TargetLost());
    EXPECT_EQ(hero->movementInput, eng::Vec2{});
    EXPECT_EQ(hero->findTargetToMoveRate(), searched);
    while (eng::Time::time() < searched) Frames(1);
    Frames(1);
    EXPECT_EQ(hero->targetRole.Get(), far->role());

    // No opponent left: nothing to target, and the searches stay once a second.
    RoleOf(far).SetHP(0);
    Frames(3);
    const float next = hero->findTargetToMoveRate();
    EXPECT_GT(next, eng::Time::time());
    EXPECT_LE(next - eng::Time::time(), 1.f);
}

TEST_F(ControllerTest, SetTargetTakesOnlyLiveActiveOpponents) {
    RoleController* enemy = Unit("Enemy", {0, 0}, RoleSide::Enemy, true);
    RoleController* ally = Unit("Ally", {1, 0}, RoleSide::Enemy, true);
    RoleController* dead = Unit("Dead", {2, 0}, RoleSide::Player, true);
    RoleOf(dead).SetHP(0);
    RoleController* hero = Unit("Hero", {3, 0}, RoleSide::Player, true);

    enemy->SetTarget(ally->role());
    enemy->SetTarget(dead->role());
    enemy->SetTarget(enemy->role());
    enemy->SetTarget(nullptr);
    EXPECT_EQ(enemy->targetRole.Get(), nullptr);
    enemy->SetTarget(hero->role());
    EXPECT_EQ(enemy->targetRole.Get(), hero->role());
    EXPECT_EQ(enemy->targetToMove.Get(), &hero->gameObject());
}

TEST_F(ControllerTest, FacingMeansMoreThanOneUnitAhead) {
    RoleController* c = Unit("U", {0, 0}, RoleSide::Player, false);
    eng::GameObject* item = engine.Create("Item");
    struct Case {
        int direction;
        float x;
        bool facing;
    } cases[] = {{1, 1.5f, true}, {1, 1.f, false}, {1, 0.5f, false}, {1, -3, false},
                 {-1, -1.5f, true}, {-1, -1.f, false}, {-1, 3, false}};
    for (const Case& k : cases) {
        c->direction = k.direction;
        item->transform().SetPosition({k.x, 5, 0});
        EXPECT_EQ(c->Facing(item->transform()), k.facing) << "direction " << k.direction << " x " << k.x;
    }
}

// ---- automatic control -------------------------------------------------------------------------

// The first automatic skill that is affordable, in reach and ready; else the attack, which the
// unit waits for in reach while it cools down.
TEST_F(ControllerTest, AutomaticSkillChoiceByReachCooldownAndMana) {
    struct Case {
        const char* what;
        float gap;          // distance from the unit's position to the target's capsule
        float mp;
        bool slamReady, attackReady;
        const char* started;  // "" for none
        bool standsStill;
    } cases[] = {
        {"slam in reach and ready wins over the attack", 1.5f, 1000, true, true, "Slam", true},
        {"slam too expensive: the attack", 1.5f, 100, true, true, "Attack", true},
        {"slam cooling down: the attack", 1.5f, 1000, false, true, "Attack", true},
        {"attack cooling down in reach: wait", 1.5f, 1000, false, false, "", true},
        {"only the long shot reaches", 4.f, 1000, true, true, "Shot", true},
        {"nothing reaches: walk", 9.f, 1000, true, true, "", false},
    };
    std::vector<std::string> started;
    RoleController::skillStarted = [&started](RoleController&, RoleSkill& s) { started.push_back(s.skillName); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        units.clear();
        started.clear();
        RoleController* t = Unit("T", {k.gap + 0.25f, 0}, RoleSide::Enemy, false);
        RoleController* u = Unit("U", {0, 0}, RoleSide::Player, true);
        TestSkill& manual = Give(u, {"Skill1", false, 20});
        TestSkill& slam = Give(u, {"Slam", true, 2, 0.5f, 5, 0.5f, -300});
        TestSkill& shot = Give(u, {"Shot", true, 4.5f, 0.5f, 5});
        TestSkill& attack = Give(u, {"Attack", true, 2, 0.5f, 1});
        RoleOf(u).SetMPClamped(k.mp);
        const float now = eng::Time::time();
        slam.timeToFire = k.slamReady ? 0 : now + 10;
        attack.timeToFire = k.attackReady ? 0 : now + 10;
        shot.timeToFire = k.gap > 3 ? 0 : now + 10;
        Frames(2);  // the target is found (at creation or in the first frame), then a skill chosen
        ASSERT_EQ(u->targetRole.Get(), t->role());
        EXPECT_EQ(started.empty() ? std::string() : started.front(), k.started);
        EXPECT_EQ(manual.uses, 0);
        EXPECT_EQ(u->movementInput == eng::Vec2{}, k.standsStill);
        engine.DestroyImmediate(&u->gameObject());
        engine.DestroyImmediate(&t->gameObject());
    }
}

TEST_F(ControllerTest, WaitingAttackStartsOnceReadyIdleAndAbleToHit) {
    RoleController* u = Unit("U", {0, 0}, RoleSide::Player, true);
    Unit("T", {1.2f, 0}, RoleSide::Enemy, false);
    TestSkill& attack = Give(u, {"Attack", true, 2, 0.5f, 1, 0.4f});
    attack.hit = false;
    Frames(2);
    EXPECT_EQ(attack.uses, 0);  // in reach and ready, but the strike would miss
    attack.hit = true;
    Frames(1);
    EXPECT_EQ(attack.uses, 1);
    // Cooling down for a second: the unit stands, then strikes again.
    Seconds(0.5f);
    EXPECT_EQ(attack.uses, 1);
    EXPECT_EQ(u->movementInput, eng::Vec2{});
    Seconds(0.6f);
    EXPECT_EQ(attack.uses, 2);
}

// With a skill in reach the unit only lines up vertically; without one it walks straight at the
// target front. Velocities are the controller's clamps at RunSpeed 1.
TEST_F(ControllerTest, AutomaticAndSteeredSpeeds) {
    struct Case {
        const char* what;
        RoleSide side;
        bool autoMove;
        eng::Vec2 towards;  // direction of the target, or of the stick
        eng::Vec2 velocity;
    } cases[] = {
        {"enemy right", RoleSide::Enemy, true, {1, 0}, {1.44f, 0}},
        {"hero right", RoleSide::Player, true, {1, 0}, {3.6f, 0}},
        {"player right", RoleSide::Player, false, {1, 0}, {3.6f, 0}},
        {"enemy up", RoleSide::Enemy, true, {0, 1}, {0, 0.48f}},
        {"hero up", RoleSide::Player, true, {0, 1}, {0, 1.2f}},
        {"player up", RoleSide::Player, false, {0, 1}, {0, 1.2f}},
    };
    eng::PlayerControls controls;
    controls.Enable();
    RoleController::joystickControls = [&controls] { return &controls; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        units.clear();
        const RoleSide other = k.side == RoleSide::Enemy ? RoleSide::Player : RoleSide::Enemy;
        // Straight up, the target stands half a unit right, so that the two facing fronts line up.
        const eng::Vec2 at = k.towards * 50 + eng::Vec2{k.towards.x == 0 ? 0.5f : 0.f, 0};
        RoleController* t = Unit("T", at, other, false);
        RoleController* u = Unit("U", {0, 0}, k.side, k.autoMove);
        eng::Input::SetVirtualLeftStick(k.autoMove ? eng::Vec2{} : k.towards);
        Frames(4);
        EXPECT_NEAR(Velocity(u).x, k.velocity.x, 1e-3f);
        EXPECT_NEAR(Velocity(u).y, k.velocity.y, 1e-3f);
        engine.DestroyImmediate(&u->gameObject());
        engine.DestroyImmediate(&t->gameObject());
    }
    eng::Input::SetVirtualLeftStick({});
}

TEST_F(ControllerTest, UnitInReachLinesUpVerticallyAndTurnsToItsTarget) {
    RoleController* u = Unit("U", {0, 0}, RoleSide::Enemy, true);
    Unit("T", {-1.5f, 0.8f}, RoleSide::Player, false);
    TestSkill& attack = Give(u, {"Attack", true, 3, 0.5f, 1});
    attack.hit = false;
    Frames(3);
    EXPECT_EQ(u->direction, -1);
    // (0.01 * -1, 1) normalised, slowed for the enemy side.
    EXPECT_NEAR(u->movementInput.y, Const::globalRunningSpeed / Const::automoveSpeedDiv, 1e-3f);
    EXPECT_LT(u->movementInput.x, 0.f);
    EXPECT_GT(u->movementInput.x, -0.01f);
    EXPECT_LT(u->transform().LocalScale().x, 0.f);  // mirrored
}

// A unit right below (or above) its target, the bodies overlapping across, cannot strike it with a
// sideways reach: it steps aside and then lines up and strikes, instead of pushing the target
// along the field for ever.
TEST_F(ControllerTest, AUnitRightBelowOrAboveItsTargetStepsAsideAndStrikes) {
    NumericTable numerics{{64, NumericData{1, 0, 0, 0}}, {10, NumericData{1, 0, 1, 0}}};
    DataManager::Instance().SetDNumerics(numerics);
    struct Case {
        float above;  // the target's height over the unit
        float x;      // the unit's place across, the target standing at 0
        float grow;   // added to both units' size: the bodies are wider than their capsules say
    } cases[] = {{1.02f, 0, 0}, {-1.02f, 0, 0}, {1.35f, -0.55f, 0.3f}, {0.9f, -0.5f, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.above);
        units.clear();
        RoleController* t = Unit("T", {0, k.above}, RoleSide::Enemy, false);
        RoleController* u = Unit("U", {k.x, 0}, RoleSide::Player, true);
        t->Size = u->Size = k.grow;
        std::shared_ptr<Skill> attack = Equip(u, MeleeSwing(1.3f));
        RoleOf(u).Attributes.SetAttackDamage(10);
        Frames(3);
        EXPECT_LT(Pos(u).x, k.x - 0.05f) << "steps aside, away from the target's middle";
        EXPECT_EQ(u->direction, 1) << "still facing the target's side";
        Seconds(3);
        EXPECT_LT(RoleOf(t).HP(), 100.f) << "struck once beside it";
        EXPECT_NEAR(Pos(t).y, k.above, 0.3f) << "the target was not pushed along";
        const float halfWidths = 0.5f * (u->roleCollider->Bounds().Size().x + t->roleCollider->Bounds().Size().x);
        EXPECT_GE(std::fabs(Pos(u).x - Pos(t).x), 0.9f * halfWidths) << "beside it, the bodies clear of each other across";
        engine.DestroyImmediate(&u->gameObject());
        engine.DestroyImmediate(&t->gameObject());
    }
}

// A ranged skill aims from its owner's feet within its angle. Level with a big target close by,
// the closest point of the target is on its rounded foot, steeper than the aim allows, and lining
// up changes nothing: the unit backs away until it can shoot, still facing the target.
TEST_F(ControllerTest, ARangedUnitLevelWithABigTargetTooCloseToAimBacksAwayAndShoots) {
    RoleController* t = Unit("T", {0, 0}, RoleSide::Enemy, false);
    RoleController* u = Unit("U", {-0.9f, 0}, RoleSide::Player, true);
    t->roleCollider->SetOffset({0, 0.5f});
    u->roleCollider->SetOffset({0, 0.5f});
    t->Size = 0.6f;  // 1.6 times as big: a foot of radius 0.4 at the unit's feet
    auto shot = std::make_shared<Skill>();
    shot->owner = eng::Ref<Role>(u->role());
    shot->ownerController = u;
    SkillData d;
    d.SkillName = "Attack";
    d.AutoUse = true;
    d.CastTime = 0.4f;
    d.Cooldown = 0.6f;
    d.Damage = 1;
    d.Distance = 7;
    d.StopWhenUse = true;
    d.Radius = 0.35f;  // the aim's angle
    d.Delay = 0.2f;
    d.BulletFX = "NoSuchArrow";  // the cast is all this test needs
    d.Type = InjuryType::AttackDamage;
    d.TargetSide = RoleSide::Enemy;
    shot->Init(d);
    RoleOf(u).skills.push_back(shot);
    int casts = 0;
    RoleController::skillStarted = [&casts](RoleController&, RoleSkill&) { ++casts; };
    Frames(2);
    ASSERT_FALSE(shot->CanHit()) << "too close to aim";
    Seconds(1);
    EXPECT_GT(casts, 0) << "shot once backed away";
    EXPECT_LT(Pos(u).x, -1.1f);
    EXPECT_NEAR(Pos(u).y, 0.f, 0.1f) << "backed straight away";
    EXPECT_EQ(u->direction, 1) << "still facing the target";
}

// The other side of the same geometry: a melee strike sweeps along the ground from its owner's
// feet, while its reach is measured to the closest point. A big target's rounded foot can be in
// reach and still be missed by the sweep: the unit closes in and strikes.
TEST_F(ControllerTest, AMeleeUnitLevelWithABigTargetJustOutOfItsSweepClosesIn) {
    NumericTable numerics{{64, NumericData{1, 0, 0, 0}}, {10, NumericData{1, 0, 1, 0}}};
    DataManager::Instance().SetDNumerics(numerics);
    RoleController* t = Unit("T", {0, 0}, RoleSide::Enemy, false);
    RoleController* u = Unit("U", {-1.98f, 0.03f}, RoleSide::Player, true);  // level, give or take a step
    t->roleCollider->SetOffset({0, 0.5f});
    u->roleCollider->SetOffset({0, 0.5f});
    t->Size = 1;  // twice as big: a foot of radius 0.5
    std::shared_ptr<Skill> attack = Equip(u, MeleeSwing(1.2f));
    RoleOf(u).Attributes.SetAttackDamage(10);
    Frames(2);
    ASSERT_FALSE(attack->CanHit()) << "in reach, yet the sweep misses";
    Seconds(1);
    EXPECT_GT(Pos(u).x, -1.95f) << "closed in";
    EXPECT_NEAR(Pos(u).y, 0.f, 0.1f);
    EXPECT_LT(RoleOf(t).HP(), 100.f) << "struck";
}

TEST_F(ControllerTest, ControlEffectsJumpsAndDeathStopTheController) {
    RoleController* u = Unit("U", {0, 0}, RoleSide::Player, true, "Anim/Test/Unit");
    Unit("T", {20, 0}, RoleSide::Enemy, false);
    Frames(3);
    ASSERT_GT(Velocity(u).x, 0.f);
    eng::Animator& anim = *u->roleAnimator;
    EXPECT_NEAR(anim.GetFloat("RunningSpeed"), Velocity(u).Magnitude() / 3, 1e-4f);
    // Frozen: no new movement wish and no running; the body keeps what it had (a knock-back may
    // be sliding).
    RoleOf(u).roleState.Immobilized = eng::Time::time() + 1;
    u->movementInput = {};
    Frames(5);
    EXPECT_EQ(u->movementInput, eng::Vec2{});
    EXPECT_EQ(anim.GetFloat("RunningSpeed"), 0.f);
    Seconds(1.1f);
    EXPECT_GT(u->movementInput.x, 0.f);
    EXPECT_GT(anim.GetFloat("RunningSpeed"), 0.f);
    // Dead: standing, out of the physics world.
    RoleOf(u).SetHP(0);
    Frames(1);
    EXPECT_EQ(Velocity(u), eng::Vec2{});
    EXPECT_FALSE(u->roleRB->Simulated());
}

// ---- jumps and teleports -----------------------------------------------------------------------

// A jump of distance d moves d × 500 × step per second for 0.7 s (about 7 d units at 50 steps a
// second) with the body collider off, so it passes through units in its way.
TEST_F(ControllerTest, JumpCarriesTheUnitThroughOthersForSevenTenthsOfASecond) {
    RoleController* u = Unit("U", {0, 0}, RoleSide::Player, false);
    Unit("Wall", {2, 0}, RoleSide::Enemy, false);
    u->direction = 1;
    u->Jump(0.8f);
    EXPECT_FLOAT_EQ(RoleOf(u).roleState.Jump, eng::Time::time() + 0.7f);
    Frames(1);
    EXPECT_FALSE(u->roleCollider->enabled());
    Seconds(0.7f);
    Frames(1);
    EXPECT_TRUE(u->roleCollider->enabled());
    EXPECT_NEAR(Pos(u).x, 0.8f * 500 * kStep * 0.7f, 0.8f * 500 * kStep * kStep * 2);
    EXPECT_NEAR(Pos(u).y, 0.f, 1e-4f);

    // Along a direction: the vertical part is a third as far.
    RoleController* v = Unit("V", {0, 10}, RoleSide::Player, false);
    v->Jump(1.f, {0, 2});
    Seconds(0.8f);
    EXPECT_NEAR(Pos(v).y - 10, 500 * kStep * 0.7f / 3, 0.2f);
    // A zero direction is no jump at all.
    RoleController* w = Unit("W", {0, -10}, RoleSide::Player, false);
    w->Jump(1.f, {0, 0});
    Seconds(0.8f);
    EXPECT_EQ(Pos(w), (eng::Vec2{0, -10}));
}

TEST_F(ControllerTest, TeleportMovesAlongTheFacingAtTheNextStep) {
    RoleController* u = Unit("U", {1, 2}, RoleSide::Player, false);
    u->direction = -1;
    u->Teleport(3);
    Frames(1);
    EXPECT_NEAR(Pos(u).x, -2.f, 1e-4f);
    EXPECT_NEAR(Pos(u).y, 2.f, 1e-4f);
}

// A real cast through the controller: the skill reaches the target, strikes it at its hit moment
// and moves its caster by the controller's jump or teleport.
TEST_F(ControllerTest, RealCastsJumpOrTeleportTheCasterAndStrike) {
    struct Case {
        float moveDistance;
        float x;  // where the caster stands after the move
        bool jumped;
    } cases[] = {{0.8f, 0.8f * 500 * kStep * 0.7f, true}, {3, 3, false}};
    NumericTable numerics{{64, NumericData{1, 0, 0, 0}}, {10, NumericData{1, 0, 1, 0}}};
    DataManager::Instance().SetDNumerics(numerics);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moveDistance);
        units.clear();
        RoleController* t = Unit("T", {1.2f, 0}, RoleSide::Enemy, false);
        RoleController* u = Unit("U", {0, 0}, RoleSide::Player, true);
        auto skill = std::make_shared<Skill>();
        skill->owner = eng::Ref<Role>(u->role());
        skill->ownerController = u;
        SkillData d;
        d.Index = 1;
        d.SkillName = "Skill1";
        d.AutoUse = true;
        d.Interruptable = true;
        d.CastTime = 0.5f;
        d.Cooldown = 6;
        d.Damage = 1.8f;
        d.Distance = 1.4f;
        d.MoveDistance = k.moveDistance;
        d.StopWhenUse = true;
        d.Radius = 0.5f;
        d.Delay = 0.1f;
        d.Type = InjuryType::AttackDamage;
        d.TargetSide = RoleSide::Enemy;
        skill->Init(d);
        RoleOf(u).skills.push_back(skill);
        RoleOf(u).Attributes.SetAttackDamage(20);
        Frames(2);
        ASSERT_GT(skill->timeToFire, eng::Time::time()) << "cast started";
        EXPECT_FLOAT_EQ(u->usingSkill, skill->lastCastEndTime);
        Seconds(0.14f);
        EXPECT_LT(RoleOf(t).HP(), 100.f) << "struck at the hit moment";
        EXPECT_EQ(RoleOf(u).roleState.Jump > eng::Time::time(), k.jumped);
        u->autoMove = false;  // from here on it stands where the move took it
        Seconds(1.f);
        EXPECT_NEAR(Pos(u).x, k.x, 0.25f);
        engine.DestroyImmediate(&u->gameObject());
        engine.DestroyImmediate(&t->gameObject());
    }
}

// A ranged skill cast on request (the player's keys, the sandbox's --cast) aims at its hit moment
// as the player's cast does: at the nearest opponent in front, else straight ahead, even when the
// automatic choice also uses it and last aimed somewhere else.
TEST_F(ControllerTest, ARequestedRangedCastAimsAtItsHitMoment) {
    struct Case {
        float enemyX;  // none in front when behind the caster
        float aimX, aimY;
    } cases[] = {{4, 3.75f, 0}, {-4, 6, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.enemyX);
        units.clear();
        RoleController* u = Unit("U", {0, 0}, RoleSide::Player, true);
        RoleController* t = Unit("T", {k.enemyX, 0}, RoleSide::Enemy, false);
        auto skill = std::make_shared<Skill>();
        skill->owner = eng::Ref<Role>(u->role());
        skill->ownerController = u;
        SkillData d;
        d.Index = 1;
        d.SkillName = "Skill1";
        d.AutoUse = true;
        d.CastTime = 0.3f;
        d.Cooldown = 5;
        d.Distance = 6;
        d.Radius = 0.5f;
        d.Delay = 0.1f;
        d.BulletFX = "NoSuchArrow";  // the aim is taken before the missile is looked for
        d.Type = InjuryType::AttackDamage;
        d.TargetSide = RoleSide::Enemy;
        skill->Init(d);
        u->autoMove = false;
        Frames(1);
        ASSERT_FALSE(skill->CanHit()) << "no target: the automatic test leaves the aim far above";
        u->RequestSkill(skill);
        Seconds(0.2f);
        ASSERT_LT(skill->timeToFire - skill->Cooldown, eng::Time::time()) << "cast started";
        EXPECT_NEAR(skill->canHitPoint().x, k.aimX, 0.05f);
        EXPECT_NEAR(skill->canHitPoint().y, k.aimY, 0.05f);
        engine.DestroyImmediate(&u->gameObject());
        engine.DestroyImmediate(&t->gameObject());
    }
}

// The hero the player controls, fighting under automatic control, picks up the loot lying on the
// field once no opponent is near, before it vanishes; with an opponent close by it fights on, and
// other units of its side leave the loot alone.
TEST_F(ControllerTest, TheControlledHeroUnderAutomaticControlCollectsTheLootOnceNoEnemyIsNear) {
    std::vector<Common::Reward> credited;
    CombatHooks::addBattleReward = [&credited](Role*, const Common::Reward& r) { credited.push_back(r); };
    RoleController* hero = Unit("Hero", {-4, 0}, RoleSide::Player, true);
    RoleController* ally = Unit("Ally", {-4, -2}, RoleSide::Player, true);
    CombatHooks::isControlledUnit = [hero](const Role& r) { return &r == hero->role(); };
    RoleController* foe = Unit("Foe", {-2.5f, 0}, RoleSide::Enemy, false);
    Give(hero, {"Attack", true, 1, 0.5f, 1, 0.5f});

    eng::GameObject* gem = engine.Create("Gem");
    gem->transform().SetPosition({4, 0, 0});
    auto* box = gem->AddComponent<eng::BoxCollider2D>();
    box->SetSize({0.5f, 0.5f});
    box->SetTrigger(true);
    auto* coin = gem->AddComponent<CoinObject>();
    coin->lifeTime = 30;
    coin->Init({Common::REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 3});

    Seconds(1.5f);
    EXPECT_TRUE(coin->reward) << "no walking off while an opponent is near";
    EXPECT_LT(Pos(hero).x, -2.f);

    // The opponent gone: the hero walks over to the gem.
    foe->gameObject().SetActive(false);
    Seconds(0.5f);
    EXPECT_GT(hero->movementInput.x, 0) << "on its way";
    EXPECT_EQ(ally->movementInput, eng::Vec2(0, 0)) << "an ally is not sent for loot";
    Seconds(4.5f);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0], (Common::Reward{Common::REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 3}));
    EXPECT_FALSE(coin->reward);
    CombatHooks::Reset();
}

// ---- the player's keys -------------------------------------------------------------------------

class PlayerKeysTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        hero = Unit("Hero", {0, 0}, RoleSide::Player, false);
        Unit("Enemy", {1, 0}, RoleSide::Enemy, false);
        attack = &Give(hero, {"Attack", false, 1, 0.5f, 0.5f, 0.3f});
        skill1 = &Give(hero, {"Skill1", false, 1, 0.5f, 5, 0.6f, -200});
        skill2 = &Give(hero, {"Skill2", false, 1, 0.5f, 5, 0.6f, -200});
        ult = &Give(hero, {"Ult", false, 1, 0.5f, 20, 1.f, -1000});
        RoleController::showAutoAttack = [this](bool on) { marker = on; };
    }
    void Press(eng::Key k) { eng::Input::SetVirtualKey(k, true); }
    void Release(eng::Key k) { eng::Input::SetVirtualKey(k, false); }
    void Tap(eng::Key k) {
        Press(k);
        Frames(1);
        Release(k);
        Frames(1);
    }

    RoleController* hero = nullptr;
    TestSkill *attack = nullptr, *skill1 = nullptr, *skill2 = nullptr, *ult = nullptr;
    bool marker = false;
};

TEST_F(PlayerKeysTest, OneRequestPerFrameUltimateFirstAndNoneWhileCasting) {
    Press(eng::Key::Z);
    Press(eng::Key::C);
    Frames(1);
    EXPECT_EQ(ult->uses, 1);
    EXPECT_EQ(skill1->uses, 0);
    Release(eng::Key::Z);
    Release(eng::Key::C);
    Frames(1);
    // The ultimate is cast for 1 s: skill 2 waits, then starts.
    RoleOf(hero).SetMPClamped(1000);
    Tap(eng::Key::X);
    EXPECT_EQ(skill2->uses, 0);
    Seconds(1.f);
    Tap(eng::Key::X);
    EXPECT_EQ(skill2->uses, 1);
    // Not enough mana: skill 1 does not start.
    Seconds(1.f);
    RoleOf(hero).SetMPClamped(199);
    Tap(eng::Key::C);
    EXPECT_EQ(skill1->uses, 0);
    RoleOf(hero).SetMPClamped(200);
    Tap(eng::Key::C);
    EXPECT_EQ(skill1->uses, 1);
    // Automatic skills never start on request.
    skill1->autoUse = true;
    skill1->timeToFire = 0;
    Seconds(1.f);
    Tap(eng::Key::C);
    EXPECT_EQ(skill1->uses, 1);
}

TEST_F(PlayerKeysTest, HeldAttackRepeatsThreeSecondsLocksItAndAPressUnlocks) {
    attack->hit = false;
    Press(eng::Key::V);
    Frames(1);
    EXPECT_EQ(attack->uses, 1);
    Seconds(1.f);
    EXPECT_EQ(attack->uses, 2);  // ready again after 0.5 s of cooldown, and again still held
    EXPECT_FALSE(hero->attackButtonLocked());
    Seconds(2.1f);
    EXPECT_TRUE(hero->attackButtonLocked());
    EXPECT_TRUE(marker);
    Release(eng::Key::V);

    // Locked: the attack goes on whenever it can strike.
    const int before = attack->uses;
    Seconds(2.f);
    EXPECT_EQ(attack->uses, before);
    attack->hit = true;
    Seconds(2.f);
    EXPECT_GE(attack->uses, before + 3);

    // A press unlocks; released, no more attacks.
    Tap(eng::Key::V);
    EXPECT_FALSE(hero->attackButtonLocked());
    EXPECT_FALSE(marker);
    const int after = attack->uses;
    Seconds(2.f);
    EXPECT_EQ(attack->uses, after);
}

TEST_F(PlayerKeysTest, StickAndArrowsMoveAndTurnTheHeroButNotWhileCasting) {
    eng::PlayerControls controls;
    controls.Enable();
    RoleController::joystickControls = [&controls] { return &controls; };
    eng::Input::SetVirtualLeftStick({-0.5f, 0});
    Frames(3);
    EXPECT_EQ(hero->direction, -1);
    EXPECT_NEAR(Velocity(hero).x, -3 * Const::globalRunningSpeed, 1e-3f);  // normalised: full speed
    const float x = Pos(hero).x;
    EXPECT_LT(x, 0.f);

    // Casting a skill that stops its caster: standing for the cast time.
    Tap(eng::Key::Z);
    Frames(1);
    EXPECT_EQ(hero->movementInput, eng::Vec2{});
    Seconds(1.f);
    EXPECT_NE(hero->movementInput, eng::Vec2{});

    // The arrow keys steer too.
    eng::Input::SetVirtualLeftStick({});
    Press(eng::Key::RightArrow);
    Frames(3);
    EXPECT_EQ(hero->direction, 1);
    EXPECT_GT(Velocity(hero).x, 0.f);
    Release(eng::Key::RightArrow);
    Frames(3);
    EXPECT_EQ(Velocity(hero), eng::Vec2{});
}

// A critical hit stuns the player's unit for the length of its "...Damaged" clip.
TEST_F(ControllerTest, CriticalHitHoldsThePlayersUnitForItsDamagedClip) {
    eng::PlayerControls controls;
    controls.Enable();
    RoleController::joystickControls = [&controls] { return &controls; };
    RoleController* u = Unit("U", {0, 0}, RoleSide::Player, false, "Anim/Test/Unit");
    ASSERT_FLOAT_EQ(u->damagedTime(), 0.4f);
    // Never hit critically (the time stays 0): no stun, not even in the game's first moments.
    eng::Input::SetVirtualLeftStick({1, 0});
    Frames(2);
    ASSERT_GT(u->movementInput.x, 0.f);
    RoleOf(u).roleState.Critted = eng::Time::time();
    Frames(1);
    EXPECT_EQ(u->movementInput, eng::Vec2{});
    Seconds(0.3f);
    EXPECT_EQ(u->movementInput, eng::Vec2{});
    Seconds(0.2f);
    EXPECT_GT(u->movementInput.x, 0.f);
    eng::Input::SetVirtualLeftStick({});
}

TEST_F(PlayerKeysTest, WithoutAnyKeySourceNothingIsRequested) {
    eng::Input::SetKeyboardEnabled(false);
    ASSERT_FALSE(eng::Input::HasKeyboard());
    Frames(1);
    EXPECT_EQ(ult->uses + attack->uses, 0);
}

} // namespace
