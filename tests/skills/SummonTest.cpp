// Summons: the side of the summoned units, their strength, stand-in models, timed departure and
// the enemy counter, which follows the units that appear and leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SkillFixture.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Summon.h"
#include "skills/SkillHooks.h"

using namespace wg;
using namespace wgtest;

namespace {

// The 400 health is the base for the strength check below, and the hero type decides which unit
// stands in when the model has no template.
RoleData Record(int id, const std::string& model, const std::string& heroType) {
    RoleData r;
    r.ID = id;
    r.Model = model;
    r.HeroType = heroType;
    r.Values[ToIndex(RoleAttribute::HP)] = 400;
    r.Values[ToIndex(RoleAttribute::AttackDamage)] = 20;
    return r;
}

// Replaces the global data tables with two small unit records and routes the summon hooks into
// enemyCount and added, so a test can see who appeared and who was counted.
class SummonTest : public SkillWorld {
protected:
    void SetUp() override {
        // Has to run first: it creates the resource folder used below and resets SkillHooks, which
        // would wipe hooks set earlier.
        SkillWorld::SetUp();
        // The registry outlives a single test, so the type is registered only the first time.
        if (!eng::ComponentRegistry::Has("SkillTestController"))
            eng::ComponentRegistry::Register<FakeController>("SkillTestController");
        RoleTable roles;
        roles.insert_or_assign(111, Record(111, "M111", "KEY.968"));
        roles.insert_or_assign(900, Record(900, "M900", "KEY.968"));  // a model without a template
        auto& dm = DataManager::Instance();
        dm.SetRoles(std::move(roles));
        // The other tables are emptied so that data loaded by an earlier test cannot change the
        // summoned units.
        dm.SetRoleSkills({});
        dm.SetRoleQualitys({});
        dm.SetRoleGears({});
        dm.SetGears({});
        dm.SetGlobalConfig({});
        std::filesystem::create_directories(resources_ + "/Units");
        std::ofstream(resources_ + "/Units/M111.prefab") << R"({"name": "M111", "components": [
            {"type": "SkillTestController"}, {"type": "Rigidbody2D"},
            {"type": "CapsuleCollider2D", "size": [0.5, 1]}, {"type": "Role", "showFloatingBar": false}]})";
        // Two separate clocks: the circle returns itself after 1 s, while the units it made stay
        // for 2 s.
        AddFX("t_circle", R"({"name": "t_circle", "components": [
            {"type": "Summon", "ids": [111], "diminishment": 0.5, "unspawnTime": 2, "scaleUnit": 0.7},
            {"type": "UnspawnTimer", "timer": 1}]})");
        // The number is signed, so units that leave bring the sum down again.
        SkillHooks::addEnemyCount = [this](int n) { enemyCount += n; };
        SkillHooks::addRole = [this](Role& r) { added.push_back(&r); };
    }
    // The aim of {3, 0} is where the units appear. "none" empties the id list, "missing" asks for
    // the record without a template, and other values leave the template's own ids.
    Summon* Place(Role* owner, RoleSide targetSide, const std::string& ids = "") {
        eng::GameObject* fx = Launch("t_circle", owner, {3, 0}, 0, targetSide);
        Summon* s = fx->GetComponent<Summon>();
        if (ids == "none") s->ids.clear();
        if (ids == "missing") s->ids = {900};
        return s;
    }
    int enemyCount = 0;
    std::vector<Role*> added;
};

} // namespace

TEST_F(SummonTest, HeroSummonMakesWeakenedAlliesUnderAutomaticControl) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    hero->Hero.level = 7;
    Role* unit = Place(hero, RoleSide::Enemy)->SummonUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Side, RoleSide::Player) << "targetSide -1 keeps the summoner's side";
    EXPECT_EQ(unit->gameObject().Tag(), "Player");
    EXPECT_EQ(unit->Hero.level, 7);
    // Record gives 400 and the template's diminishment 0.5, so 400 x 1.5 x 0.5 = 300 health. The
    // same 0.5 becomes the power factor.
    EXPECT_FLOAT_EQ(unit->Attributes.HP(), 400 * 1.5f * 0.5f);
    EXPECT_FLOAT_EQ(unit->HP(), unit->Attributes.HP()) << "at full health";
    EXPECT_FLOAT_EQ(unit->Attributes.PowerFactor(), 0.5f);
    EXPECT_FLOAT_EQ(unit->Config.Scale, 0.7f);
    EXPECT_FLOAT_EQ(unit->transform().Position().x, 3);
    EXPECT_TRUE(ControllerOf(unit)->autoMove);
    EXPECT_EQ(added, std::vector<Role*>{unit});
    EXPECT_EQ(enemyCount, 0) << "allies are not counted";
}

TEST_F(SummonTest, EnemyCounterFollowsTheUnitsThatAppearAndLeave) {
    Role* boss = MakeUnit({.side = RoleSide::Enemy});
    Summon* s = Place(boss, RoleSide::Enemy);
    Role* a = s->SummonUnit();
    Role* b = s->SummonUnit();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Side, RoleSide::Enemy);
    EXPECT_EQ(enemyCount, 2) << "one per unit, not one per summon object";
    Place(boss, RoleSide::Enemy, "none")->SummonUnit();
    EXPECT_EQ(enemyCount, 2) << "a summon that makes nobody counts nobody";
    // 2.5 s outlasts both the circles' 1 s and the units' 2 s. Departure may still be in progress
    // by then, hence the check for either running or finished removal.
    RunFor(2.5f);
    EXPECT_TRUE(a->RemovalRunning() || a->Removed()) << "timed units leave";
    EXPECT_EQ(enemyCount, 0) << "and take themselves off the count";
    EXPECT_EQ(Out("t_circle"), 0) << "the summon objects went back with their timers";
}

// The target side is read relative to the summoner: Enemy keeps the summoner's side, as in the
// tests above, and Player flips it. The flipped unit is an enemy and is therefore counted.
TEST_F(SummonTest, TargetSideOneSummonsForTheOtherSide) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    Role* unit = Place(hero, RoleSide::Player)->SummonUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Side, RoleSide::Enemy);
    EXPECT_EQ(enemyCount, 1);
}

TEST_F(SummonTest, MissingModelIsStoodInForByItsHeroType) {
    Role* hero = MakeUnit({.side = RoleSide::Player});
    hero->Hero.level = 4;
    Role* unit = Place(hero, RoleSide::Enemy, "missing")->SummonUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Hero.tid, 111) << "KEY.968 stands in with 111";
    EXPECT_EQ(unit->Hero.level, 4);
    EXPECT_EQ(unit->gameObject().Name(), "M111");
}

TEST(SummonSubstitute, ByHeroType) {
    EXPECT_EQ(SummonSubstitute("KEY.968"), 111);
    EXPECT_EQ(SummonSubstitute("KEY.969"), 112);
    EXPECT_EQ(SummonSubstitute("KEY.970"), 105);
    // An unlisted type may give any of five ids. The loop checks that each draw is one of them,
    // not that every one turns up.
    for (int i = 0; i < 20; ++i) {
        const int any = SummonSubstitute("KEY.1");
        EXPECT_TRUE(any == 105 || any == 111 || any == 112 || any == 113 || any == 26) << any;
    }
}

TEST_F(SummonTest, ShippedCirclesSummonFromTheirAnimationAndGoBack) {
    // The shipped summon templates with their animations, beside this test's unit template.
    namespace fs = std::filesystem;
    // The templates and their Art folders must both be in place before the first Launch loads
    // them. The parent folders are created first because the recursive copy needs an existing
    // place to copy into.
    for (const char* name : {"fx_summon_circle", "fx_enemy_summon"}) {
        fs::copy_file(fs::path(WG_STAGED_RESOURCES) / "FX" / (std::string(name) + ".prefab"),
                      fs::path(resources_) / "FX" / (std::string(name) + ".prefab"));
        fs::create_directories(fs::path(resources_) / "FX" / "Art" / name);
        fs::copy(fs::path(WG_STAGED_RESOURCES) / "FX" / "Art" / name, fs::path(resources_) / "FX" / "Art" / name,
                 fs::copy_options::recursive);
    }
    Role* hero = MakeUnit({.side = RoleSide::Player});
    // Placed 10 units up, so the two circles and their units stay apart.
    Role* boss = MakeUnit({.side = RoleSide::Enemy, .at = {0, 10}}, "Boss");
    Launch("fx_summon_circle", hero, {3, 0}, 0);
    Launch("fx_enemy_summon", boss, {3, 10}, 0);
    // SummonUnit is not called here: the units have to come from the animations while the frames
    // run, and the circles must be back in the pool by the end.
    RunFor(1.5f);
    int allies = 0, enemies = 0;
    for (Role* r : added) (r->Side == RoleSide::Player ? allies : enemies) += 1;
    EXPECT_EQ(allies, 2) << "the hero's circle calls for two";
    EXPECT_EQ(enemies, 1) << "an enemy circle calls for exactly one";
    EXPECT_EQ(enemyCount, 1);
    EXPECT_EQ(Out("fx_summon_circle"), 0);
    EXPECT_EQ(Out("fx_enemy_summon"), 0);
}
