#pragma once
// A small battlefield for the skill tests: an engine, an object pool over a folder of effect
// templates written by the test, and hand-made units with fixed attributes (no armour, no dodge,
// no critical hits), so that a hit of force f takes exactly f health.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "skills/ISkillCaster.h"
#include "skills/Skill.h"

namespace wgtest {

// Drives a test unit: facing, target and the busy times a cast sets, and what moves were asked.
class FakeController : public eng::Component, public wg::IRoleController, public wg::ISkillCaster {
public:
    int direction = 1;
    bool autoMove = true;
    float scaleBase = 1;
    float usingSkill = 0;
    float usingSkillUninterruptable = 0;
    eng::Ref<eng::Collider2D> target;
    float jumped = 0;
    float teleported = 0;

    eng::Component& ControllerComponent() override { return *this; }
    bool AutoMove() const override { return autoMove; }
    int Direction() const override { return direction; }
    float ScaleBase() const override { return scaleBase; }
    float UsingSkillUninterruptable() const override { return usingSkillUninterruptable; }
    void ResetForSetup() override {}
    void SetTarget(wg::Role*) override {}

    eng::Collider2D* TargetCollider() const override { return target.Get(); }
    void SetUsingSkill(float until) override { usingSkill = until; }
    void SetUsingSkillUninterruptable(float until) override { usingSkillUninterruptable = until; }
    void Jump(float distance) override { jumped = distance; }
    void Teleport(float distance) override { teleported = distance; }
    void SetAutoMove(bool on) override { autoMove = on; }

    // Timed effects run with the controller, as in the game.
    void Update() override {
        if (auto* r = GetComponent<wg::Role>()) r->UpdateBuffs();
    }
};

struct UnitSetup {
    wg::RoleSide side = wg::RoleSide::Player;
    eng::Vec2 at{};
    float hp = 1000;
    float mp = 500;
    float maxMp = 1000;
    float attackDamage = 50;
    float abilityPower = 0;
    float manaCostReduction = 0;
    int direction = 1;
};

class SkillWorld : public ::testing::Test {
protected:
    // The shipped effect templates instead of a folder of the test's own.
    virtual bool UseShippedContent() const { return false; }
    void SetUp() override;
    void TearDown() override;

    // Writes FX/<name>.prefab into the test's resource folder.
    void AddFX(const std::string& name, const std::string& json);
    wg::Role* MakeUnit(const UnitSetup& setup, const std::string& name = "Unit");
    FakeController* ControllerOf(wg::Role* r) { return r->gameObject().GetComponent<FakeController>(); }
    // A skill of `owner` from a record (the record's defaults are the table's zeros).
    std::shared_ptr<wg::Skill> MakeSkill(wg::Role* owner, const wg::SkillData& data);
    // Starts the cast on the owner's controller.
    void Cast(const std::shared_ptr<wg::Skill>& s);
    // Takes FX/<name>, places it at the owner's muzzle and initialises its delivery as a skill would.
    eng::GameObject* Launch(const std::string& name, wg::Role* owner, eng::Vec2 aim, float power,
                            wg::RoleSide side = wg::RoleSide::Enemy, const std::string& hitFX = "",
                            float speed = 0);
    void Frames(int n);
    void RunFor(float seconds);
    // Instances of a pool that are out (taken and not returned).
    int Out(const std::string& pool) const;
    // Effect instances out over every pool.
    int OutTotal() const;
    // Instances of a pool ever made.
    int Made(const std::string& pool) const;
    // Warnings and errors logged since SetUp.
    int LogCount(const std::string& fragment) const;

    eng::Engine engine;
    std::string resources_;
    std::string savedResources_;
    std::vector<std::string> log_;
    std::vector<eng::Ref<eng::GameObject>> units_;
};

// Effect templates as the shipped ones are built. A projectile: root, a child "Projectile" with
// the component and its trigger, and the "Bullet" and "Shadow" objects beside it. `fields` are
// extra JSON members of the component ("" for none).
std::string ProjectileFX(const std::string& name, const std::string& fields, bool homing = false);
// A damage area on the root with a trigger of the given width; `timer` > 0 adds an UnspawnTimer.
std::string AreaFX(const std::string& name, const std::string& fields, float timer, float width = 1.f);
// A spark that returns itself after `timer` seconds.
std::string SparkFX(const std::string& name, float timer);

// A melee record with every field the tests need set explicitly.
wg::SkillData MeleeRecord(float damage = 1, float distance = 1.5f, float radius = 0.4f);

} // namespace wgtest
