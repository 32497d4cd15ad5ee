/*
 * Builds a complete fighting scene for each test and takes it down again afterwards. SetUp writes
 * animator and prefab files into a temporary folder, points the resource path at it, replaces the
 * data manager, and installs hooks and a console sink that append to the fixture's vectors. Tests
 * then create units with Hero, Enemy or MakeUnit, edit tables, advance time with Frames or Wait,
 * and read the vectors. The data manager, hooks, resource path and generators are shared by the
 * whole process, so a derived SetUp must call this one before it creates units. WorldHash
 * condenses a finished fight into one number.
 */
#pragma once
// A small battlefield for the unit tests: an engine stepped frame by frame, a resource folder of
// its own (unit animator, buff effects, drop templates, the floating bar), hand-made tables in the
// data manager, the combat hooks recording what units tell the battle screens, error lines
// captured, and both random generators seeded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"
#include "combat/FloatingBar.h"
#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/UtilRandom.h"

namespace combattest {

using namespace wg;

// What a unit needs of its driver: automatic control or the player's, facing, base scale; it
// advances the unit's buffs every frame as the real controller does.
struct TestController : eng::Component, IRoleController {
    bool autoMove = true;
    int direction = 1;
    float scaleBase = 1;
    // A point in game time, not a duration: a test that wants one protected second stores time() +
    // 1, and 0 lies in the past.
    float uninterruptable = 0;
    int resets = 0;
    // Grows by one entry per SetTarget call, in call order, so a test can tell "never retargeted"
    // from "retargeted twice". The pointers are not owned.
    std::vector<Role*> targets;

    eng::Component& ControllerComponent() override { return *this; }
    bool AutoMove() const override { return autoMove; }
    int Direction() const override { return direction; }
    float ScaleBase() const override { return scaleBase; }
    float UsingSkillUninterruptable() const override { return uninterruptable; }
    // Restores the facing only. Control mode, base scale and skill time keep what the test has
    // set, so a reset does not undo a test's preparation.
    void ResetForSetup() override {
        direction = 1;
        ++resets;
    }
    void SetTarget(Role* attacker) override { targets.push_back(attacker); }
    void Update() override {
        // MakeUnit adds this controller before the Role, so the lookup tolerates an object that
        // has no Role.
        if (Role* r = GetComponent<Role>()) r->UpdateBuffs();
    }
};

// An output stream does not create folders, so the parents are made first. The stream is a
// temporary that closes at the end of its statement, so the text is on disk when Write returns.
inline void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The role record of a test: cells by attribute, the rest as given.
inline RoleData MakeRole(int id, std::initializer_list<std::pair<int, float>> cells, const char* type = "Hero",
                         RoleAttribute main = RoleAttribute::None) {
    RoleData r;
    r.ID = id;
    // Derived from the id, so roles with different ids get different model names: id 2 gives "T2".
    r.Model = "T" + std::to_string(id);
    r.RoleType = type;
    r.MainAttrib = main;
    for (auto [cell, v] : cells) r.Set(cell, v);
    return r;
}

// An empty list gives a default record, which SetTables uses for tiers that must exist but carry
// no cells.
inline RoleQualityData MakeQuality(std::initializer_list<std::pair<int, float>> cells) {
    RoleQualityData q;
    for (auto [cell, v] : cells) q.Set(cell, v);
    return q;
}

// Index 1 is named "Attack" and other indexes are numbered, so index 2 becomes "Skill2". AddSkill
// files the record under this index.
inline SkillData MakeSkill(int index, float distance = 1, int combo = 0) {
    SkillData s;
    s.Index = index;
    s.Distance = distance;
    s.Combo = combo;
    s.SkillName = index == 1 ? "Attack" : "Skill" + std::to_string(index);
    return s;
}

class CombatTest : public ::testing::Test {
protected:
    static constexpr int kHero = 1;     // a hero role with every table row
    static constexpr int kMonster = 2;  // an enemy role that predicts its quality

    void SetUp() override {
        // Must be read before the path is replaced below; TearDown puts it back.
        savedPath_ = eng::Application::ResourcesPath();
        namespace fs = std::filesystem;
        fs::path root = wgtest::TempDir("combat-resources");
        resources = root;
        // The controller has one state and no transitions, so no transition uses up a trigger such
        // as "Hitted" or "Death". A test can still read it after the hit and has to reset it
        // itself before the next one.
        Write(root / "Anim/Unit.controller", R"({"parameters": [
            {"name": "Death", "type": "trigger"}, {"name": "Hitted", "type": "trigger"},
            {"name": "Idle", "type": "trigger"}, {"name": "Combo", "type": "int"}],
            "defaultState": "Idle", "states": [{"name": "Idle"}], "transitions": []})");
        Write(root / "Anim/Coin.controller", R"({"parameters": [
            {"name": "PickUp", "type": "trigger"}, {"name": "OpenChest", "type": "trigger"}],
            "defaultState": "Lie", "states": [{"name": "Lie"}], "transitions": []})");
        for (const char* fx : {"fx_Iceblock", "fx_stunStars", "fx_sleepZZZ", "fx_stone", "fx_shield", "fx_attackUp"})
            Write(root / "FX" / (std::string(fx) + ".prefab"), std::string(R"({"name": ")") + fx + "\"}");
        // The pickup components sit on a child, not on the root. Code that wants a drop's place or
        // size therefore has to go up to the parent, as WorldHash does.
        for (const char* drop : {"fx_GemDrop", "fx_CoinDrop", "fx_RuneDrop", "fx_ChestDrop", "fx_HeartDrop"})
            Write(root / "FX" / (std::string(drop) + ".prefab"), std::string(R"({"name": ")") + drop + R"(", "layer": 12,
                "children": [{"name": "Pickup", "layer": 12, "components": [
                    {"type": "CoinObject"}, {"type": "Animator", "controller": "Anim/Coin"},
                    {"type": "CircleCollider2D", "isTrigger": true, "radius": 0.3}]}]})");
        Write(root / "UI/Prefabs/FloatingBar.prefab", R"({"name": "FloatingBar", "components": [{"type": "FloatingBar"}]})");
        eng::Application::SetResourcesPath(root.string());
        // Assets of an earlier test may be cached under the same names; clearing after the path
        // change makes later loads come from this folder.
        eng::Resources::ClearCache();
        ObjectPoolManager::Init();
        Frames(1);  // game time past 0, where every unit's immune time would still hold

        // Dropping the old instance first means the tables below go into a new manager, with no
        // rows left over from an earlier test.
        Singleton<DataManager>::DestorySingleton();
        DataManager& dm = DataManager::Instance();
        GlobalConfigData g;
        g.hero_color_limit = 21;
        dm.SetGlobalConfig(g);
        NumericTable numerics;
        // With Param 1 in row 64, armour equal to the force halves a hit. Arg 1 in row 10 lets
        // magic resistance lower the magic critical chance. Damage tests overwrite both rows.
        numerics.insert_or_assign(10, NumericData{1, 0, 1.f, 0});
        numerics.insert_or_assign(64, NumericData{1, 0, 0, 0});
        dm.SetDNumerics(numerics);
        // Virtual, so a derived fixture can supply other tables. The call comes from SetUp and not
        // from a constructor, where the override would not be reached.
        SetTables();

        CombatHooks::Reset();
        CombatHooks::popupCreate = [this](float v, Role* r, int dir, PopupType t) { popups.push_back({v, r, dir, t}); };
        CombatHooks::addBattleReward = [this](Role* r, const Common::Reward& rw) { credited.push_back({r, rw}); };
        // Plays the battle's part: it notes the kill, then gives the object back to the pool,
        // which leaves it inactive. The unit pointer in the record can still be read.
        CombatHooks::killRole = [this](Role& r, bool checkPlayer) {
            killed.push_back({&r, checkPlayer});
            ObjectPoolManager::UnspawnRole(&r.gameObject());
        };
        // Seeded after resources, pool and tables are set up, so random draws made there cannot
        // shift a test's sequence. Combat rolls come from the first generator.
        Util::Random::Srand(1);
        eng::Random::InitState(1);
        Role::ForgetReportedErrors();
        // Keeps error lines and drops the other levels. The message is a view, so it is copied
        // into a string. Errors logged earlier in SetUp are not recorded.
        oldSink_ = eng::Console::SetSink([this](eng::LogLevel l, std::string_view m) {
            if (l == eng::LogLevel::Error) errors.emplace_back(m);
        });
    }

    void TearDown() override {
        eng::Console::SetSink(oldSink_);
        ObjectPoolManager::ClearRolePool(true);
        // The recording hooks hold this fixture's address, so they must be gone before the object
        // is destroyed.
        CombatHooks::Reset();
        Role::skillFactory = nullptr;
        Singleton<DataManager>::DestorySingleton();
        eng::Application::SetResourcesPath(savedPath_);
        eng::Resources::ClearCache();
    }

    // The hand-made tables: a hero with quality rows 1..3, gear rows and two skills, an enemy
    // with predicted quality rows 1..3 and one skill, one gear.
    virtual void SetTables() {
        DataManager& dm = DataManager::Instance();
        RoleTable roles;
        roles.insert_or_assign(kHero, MakeRole(kHero, {{4, 100}, {5, 200}, {6, 20}, {38, 50}}));
        roles.insert_or_assign(kMonster, MakeRole(kMonster, {{4, 100}, {5, 100}, {6, 10}}, "Monster"));
        dm.SetRoles(roles);
        RoleQualityTable quality;
        // The tier records are empty on purpose of look-up alone; a test that needs quality values
        // replaces one through AddQuality.
        for (int id : {kHero, kMonster})
            for (int tier : {1, 2, 3}) quality[id].insert_or_assign(tier, MakeQuality({}));
        dm.SetRoleQualitys(quality);
        RoleGearTable gears;
        for (int tier : {1, 2, 3}) {
            RoleGearData g;
            // Tiers 1, 2 and 3 require levels 1, 11 and 21.
            g.LvReq = tier * 10 - 9;
            gears[kHero].insert_or_assign(tier, g);
        }
        dm.SetRoleGears(gears);
        RoleSkillTable skills;
        skills[kHero].insert_or_assign(2, MakeSkill(2, 3, 1));
        skills[kHero].insert_or_assign(1, MakeSkill(1, 1));
        skills[kMonster].insert_or_assign(1, MakeSkill(1, 1));
        dm.SetRoleSkills(skills);
        GearTable gear;
        wg::GearData sword;
        sword.Set(6, 30);
        sword.Set(4, 40);
        gear.insert_or_assign(500, sword);
        dm.SetGears(gear);
    }

    // ---- table edits of single tests
    static void AddRole(const RoleData& r) {
        // Copies the whole table, changes the copy and hands it back, so other rows survive and a
        // row with the same id is replaced. The other Add functions work the same way.
        RoleTable t = DataManager::Instance().Roles();
        t.insert_or_assign(r.ID, r);
        DataManager::Instance().SetRoles(std::move(t));
    }
    static void AddQuality(int id, int tier, const RoleQualityData& q) {
        RoleQualityTable t = DataManager::Instance().RoleQualitys();
        // Indexing creates the role's inner table when it has none, so a new id needs no
        // preparation.
        t[id].insert_or_assign(tier, q);
        DataManager::Instance().SetRoleQualitys(std::move(t));
    }
    static void AddSkill(int id, const SkillData& s) {
        RoleSkillTable t = DataManager::Instance().RoleSkills();
        t[id].insert_or_assign(s.Index, s);
        DataManager::Instance().SetRoleSkills(std::move(t));
    }
    static void AddGear(int id, const wg::GearData& g) {
        GearTable t = DataManager::Instance().Gears();
        t.insert_or_assign(id, g);
        DataManager::Instance().SetGears(std::move(t));
    }
    static void SetColorLimit(int limit) {
        GlobalConfigData g = DataManager::Instance().GlobalConfig();
        g.hero_color_limit = limit;
        DataManager::Instance().SetGlobalConfig(g);
    }

    // ---- units

    // A unit object: body, capsule, animator, a sprite child, the test controller and the Role.
    Role* MakeUnit(const std::string& name, eng::Vec2 pos = {0, 0}, bool autoMove = true) {
        eng::GameObject* o = engine.Create(name);
        // The y coordinate is also used as depth: a position of {0, 2} becomes (0, 2, 2).
        o->transform().SetPosition({pos.x, pos.y, pos.y});
        auto* rb = o->AddComponent<eng::Rigidbody2D>();
        rb->SetMass(2);
        o->AddComponent<eng::CapsuleCollider2D>()->SetSize({0.5f, 1.f});
        o->AddComponent<eng::Animator>()->SetController("Anim/Unit");
        eng::GameObject* sprite = engine.Create(name + "Sprite");
        sprite->AddComponent<eng::SpriteRenderer>();
        sprite->transform().SetParent(&o->transform(), false);
        o->AddComponent<TestController>()->autoMove = autoMove;
        // Added last, so body, collider, animator, sprite child and controller are already in
        // place. The Role is not initialised yet; Hero and Enemy do that, and a direct caller must
        // call Init.
        return o->AddComponent<Role>();
    }

    // Rank comes before level, so a caller that wants a level must pass the rank too, as Enemy
    // does with HeroOf(tid, 1, level, 1).
    static Common::Hero HeroOf(int tid, int rank = 1, int level = 1, int stars = 1) {
        Common::Hero h;
        h.tid = tid;
        h.rank = rank;
        h.level = level;
        h.stars = stars;
        return h;
    }

    static RoleConfig MonsterConfig() {
        RoleConfig c;
        c.IsMonster = true;
        c.PredictQuality = true;
        c.PredictTalent = true;
        return c;
    }

    // A hero of the player's side (under the player's control unless autoMove).
    Role* Hero(const std::string& name, eng::Vec2 pos = {0, 0}, bool autoMove = true, int tid = kHero) {
        Role* r = MakeUnit(name, pos, autoMove);
        r->Init(HeroOf(tid), RoleSide::Player, RoleConfig{}, 0);
        return r;
    }
    // A tid other than kMonster needs its rows added before this call, including quality rows,
    // because MonsterConfig asks for a predicted quality.
    Role* Enemy(const std::string& name, eng::Vec2 pos = {0, 0}, int tid = kMonster, int level = 1) {
        Role* r = MakeUnit(name, pos);
        r->Init(HeroOf(tid, 1, level, 1), RoleSide::Enemy, MonsterConfig(), 1);
        return r;
    }

    // These three accessors dereference without a check, so they are for units built by MakeUnit.
    static TestController& ControllerOf(Role* r) { return *r->GetComponent<TestController>(); }
    static eng::Rigidbody2D& BodyOf(Role* r) { return *r->GetComponent<eng::Rigidbody2D>(); }
    static eng::Animator& AnimatorOf(Role* r) { return *r->GetComponent<eng::Animator>(); }

    // Frames of one physics step each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(eng::kFixedStep);
    }
    // Frames until game time has passed `seconds`.
    void Wait(float seconds) {
        // The end is fixed once and frames are whole steps, so the wait may overshoot by part of a
        // step. Zero or negative seconds run no frame.
        const float until = eng::Time::time() + seconds;
        while (eng::Time::time() < until) engine.Frame(eng::kFixedStep);
    }

    struct Popup {
        float value;
        Role* unit;
        int direction;
        PopupType type;
    };
    struct Credit {
        Role* unit;
        Common::Reward reward;
    };
    struct Kill {
        Role* unit;
        bool checkPlayer;
    };

    // Declared before the vectors and so destroyed after them; hooks that write to the vectors may
    // not outlive TearDown.
    eng::Engine engine;
    std::vector<Popup> popups;
    std::vector<Credit> credited;
    std::vector<Kill> killed;
    std::vector<std::string> errors;
    std::filesystem::path resources;  // the test's resource folder

private:
    std::string savedPath_;
    eng::Console::Sink oldSink_;
};

// A hash of what a fight leaves behind: every unit's position, velocity, health, mana, state
// times, attack damage and buffs (kind, end time, applied), in the order given, then every pickup
// lying on the field (position, size, what it holds and until when).
inline std::uint64_t WorldHash(const std::vector<Role*>& units) {
    std::uint64_t h = 1469598103934665603ull;
    // Xor first, then multiply, in the manner of FNV-1a but on 32-bit words. The result depends on
    // order, so callers must list units in the same order to compare two runs.
    auto mixBits = [&h](std::uint32_t bits) { h = (h ^ bits) * 1099511628211ull; };
    auto mix = [&mixBits](float f) {
        std::uint32_t bits;
        // Takes the exact bit pattern, so a difference in the last bit changes the hash, and 0 and
        // -0 count as different.
        std::memcpy(&bits, &f, sizeof bits);
        mixBits(bits);
    };
    for (Role* r : units) {
        const eng::Vec3 p = r->transform().Position();
        mix(p.x);
        mix(p.y);
        if (eng::Rigidbody2D* rb = r->Body()) {
            mix(rb->Velocity().x);
            mix(rb->Velocity().y);
            mix(rb->Mass());
        }
        mix(r->HP());
        mix(r->MP());
        mix(r->roleState.Damaged);
        mix(r->roleState.Critted);
        mix(r->roleState.Immune);
        mix(r->roleState.Immobilized);
        mix(r->Attributes.AttackDamage());
        // The count goes in first, so the same buffs divided differently between two units do not
        // give the same word sequence.
        mixBits(static_cast<std::uint32_t>(r->Buffs.size()));
        for (const auto& b : r->Buffs) {
            const auto* buff = dynamic_cast<const Buff*>(b.get());
            // Uses the dynamic type of the buff. Both the type name and std::hash depend on the
            // implementation, so hashes should be compared within one build and not stored as
            // constants.
            mixBits(static_cast<std::uint32_t>(std::hash<std::string>{}(typeid(*b).name())));
            if (buff) {
                mix(buff->EndTime());
                mixBits(buff->Applied() ? 1u : 0u);
            }
        }
    }
    // Pickups are mixed in the order the search returns them, so that order is part of the result.
    for (const CoinObject* c : eng::World::FindObjectsOfType<CoinObject>()) {
        const eng::Transform* root = c->transform().Parent() ? c->transform().Parent() : &c->transform();
        mix(root->Position().x);
        mix(root->Position().y);
        mix(root->LocalScale().x);
        mix(root->LocalScale().y);
        mix(c->bornTime);
        // A missing reward still adds two zero words, which keeps the number of words per pickup
        // constant.
        mixBits(c->reward ? static_cast<std::uint32_t>(c->reward->type) : 0u);
        mixBits(c->reward ? static_cast<std::uint32_t>(c->reward->amount) : 0u);
    }
    return h;
}

} // namespace combattest
