// Unit setup from the tables: the attribute formula (base, star growth, quality rows and their
// interpolation, monster stars, gear, main attribute, transfers, health and power factors), the
// quality tier rules, start values, skills and scaling, setup over the shipped tables, and what a
// unit gets when the tables lack its role, quality row, gear or skills.
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "combat/CombatFixture.h"
#include "data/Tables.h"
#include "waves/WaveCompiler.h"

using namespace combattest;

namespace {

constexpr int kStr = 1, kInt = 2, kAgi = 3, kHP = 4, kMP = 5, kAD = 6, kAP = 7, kArmor = 8, kMR = 9, kCrit = 10,
              kMCrit = 11, kDodge = 19, kSTMP = 38;

class RoleSetupTest : public CombatTest {};

// Every step of the formula once, on a hero with gear, own bonuses and a main attribute.
TEST_F(RoleSetupTest, HeroAttributesFollowEveryStepOfTheFormula) {
    // Strength 10 with growth 2 per star and level; quality tier 2 adds 4 Strength and 50 HP (its
    // E_ cells are for predicted units only, the next tier is not blended without a ratio).
    AddRole(MakeRole(10, {{kStr, 10}, {56, 2}, {kHP, 100}, {kAD, 20}, {kMP, 200}, {kSTMP, 500}}, "Hero",
                     RoleAttribute::Strength));
    AddQuality(10, 2, MakeQuality({{kStr, 4}, {kHP, 50}, {74, 999}}));
    AddQuality(10, 3, MakeQuality({{kHP, 90}}));
    wg::GearData ring;  // +5 Strength; its "Plus" cell 56 is never added
    ring.Set(kStr, 5);
    ring.Set(56, 9);
    AddGear(501, ring);
    AddSkill(10, MakeSkill(1));

    Common::Hero h = HeroOf(10, /*rank*/ 2, /*level*/ 5, /*stars*/ 3);
    h.items = std::vector<Common::HeroEquip>{{0, 500, 0}, {1, 501, 0}};  // sword: +30 AD, +40 HP
    h.customAttr = {{kAD, 7}, {kAD, 100}};                                  // the first entry counts
    Role* r = MakeUnit("Hero");
    r->Init(h, DataManager::Instance().Roles().at(10), RoleSide::Player, RoleConfig{}, 0);

    EXPECT_EQ(r->Quality, 2);
    // Strength: 10 + 2 × 3 stars × level 5 + 4 = 44, the ring on the live set only.
    EXPECT_FLOAT_EQ(r->OrigAttributes.Strength(), 44);
    EXPECT_FLOAT_EQ(r->Attributes.Strength(), 49);
    // Attack: 20 + 7 own, + 30 sword (live only), + Strength as the main attribute.
    EXPECT_FLOAT_EQ(r->OrigAttributes.AttackDamage(), 27 + 44);
    EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), 57 + 49);
    // Health: 100 + 50, + 40 sword (live only), + 18 per Strength, then doubled on the live set.
    EXPECT_FLOAT_EQ(r->OrigAttributes.HP(), 150 + 44 * 18);
    EXPECT_FLOAT_EQ(r->Attributes.HP(), (190 + 49 * 18) * 2);
    EXPECT_FLOAT_EQ(r->OrigAttributes.Armor(), 44 * 0.15f);
    EXPECT_FLOAT_EQ(r->Attributes.Armor(), 49 * 0.15f);
    EXPECT_FLOAT_EQ(r->Attributes.PowerFactor(), 1);
    EXPECT_FLOAT_EQ(r->OrigAttributes.PowerFactor(), 0);
    // Start values: full health, mana from STMP capped at MP.
    EXPECT_FLOAT_EQ(r->HP(), r->Attributes.HP());
    EXPECT_FLOAT_EQ(r->MP(), 200);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RoleSetupTest, TransfersOfTheThreeMainStatsAndSetsDifferOnlyInHealthAndPower) {
    AddRole(MakeRole(11, {{kStr, 10}, {kInt, 10}, {kAgi, 10}, {kSTMP, 30}, {kMP, 100}}));
    AddQuality(11, 1, MakeQuality({}));
    AddSkill(11, MakeSkill(1));
    Role* r = MakeUnit("Hero");
    r->Init(HeroOf(11), DataManager::Instance().Roles().at(11), RoleSide::Player, RoleConfig{}, 0);
    EXPECT_FLOAT_EQ(r->OrigAttributes.HP(), 180);
    EXPECT_FLOAT_EQ(r->Attributes.HP(), 360);
    EXPECT_FLOAT_EQ(r->Attributes.Armor(), 1.5f + 0.8f);
    EXPECT_FLOAT_EQ(r->Attributes.AbilityPower(), 24);
    EXPECT_FLOAT_EQ(r->Attributes.MagicResistance(), 1);
    EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), 4);
    EXPECT_FLOAT_EQ(r->Attributes.Critical(), 4);
    EXPECT_FLOAT_EQ(r->MP(), 30);
    for (int a = 0; a < RoleAttributes::kCount; ++a) {
        if (a == kHP || a == static_cast<int>(RoleAttribute::PowerFactor)) continue;
        EXPECT_EQ(r->Attributes[a], r->OrigAttributes[a]) << "attribute " << a;
    }
}

// Enemies read the E_ cells of their level's tier, blended towards the next tier by the level's
// place within the tier (a next-tier cell of 0 is not blended), and stars raise seven attributes.
TEST_F(RoleSetupTest, MonsterAttributesBlendTiersAndGrowWithStars) {
    AddRole(MakeRole(20, {{kHP, 1000}, {kAD, 50}, {kCrit, 8}, {kDodge, 4}, {kArmor, 2}}, "Monster"));
    AddQuality(20, 2, MakeQuality({{kHP, 5000}, {74, 100}, {76, 10}}));
    AddQuality(20, 3, MakeQuality({{74, 200}, {76, 0}}));
    AddSkill(20, MakeSkill(1));
    struct Case {
        int stars;
        float factor;
    } cases[] = {{1, 1}, {2, 9 / 8.f}, {3, 1.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        RoleConfig config = MonsterConfig();
        config.HPFactor = 0.5f;
        config.DmgPerSecFactor = 1.3f;
        Role* r = MakeUnit("Enemy");
        r->Init(HeroOf(20, 1, /*level*/ 15, c.stars), DataManager::Instance().Roles().at(20), RoleSide::Enemy, config, 1);
        EXPECT_EQ(r->Quality, 2);
        EXPECT_FLOAT_EQ(r->QualityRatio, 0.4f);
        // 1000 + 100 + (200 − 100) × 0.4 = 1140, times the star factor, then × 1.5.
        EXPECT_FLOAT_EQ(r->OrigAttributes.HP(), 1140 * c.factor);
        EXPECT_FLOAT_EQ(r->Attributes.HP(), 1140 * c.factor * 1.5f);
        EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), 60 * c.factor);
        EXPECT_FLOAT_EQ(r->OrigAttributes.AttackDamage(), 60 * c.factor);
        EXPECT_FLOAT_EQ(r->Attributes.Critical(), 8 * c.factor);
        EXPECT_FLOAT_EQ(r->Attributes.Armor(), 2 * c.factor);
        EXPECT_FLOAT_EQ(r->Attributes.Dodge(), 4) << "not a star attribute";
        EXPECT_FLOAT_EQ(r->Attributes.PowerFactor(), 1.3f);
    }
    // A hero kind with stars gets no star factor.
    AddRole(MakeRole(21, {{kHP, 1000}}, "Hero"));
    AddQuality(21, 1, MakeQuality({}));
    AddSkill(21, MakeSkill(1));
    Role* hero = MakeUnit("Hero");
    hero->Init(HeroOf(21, 1, 1, 3), DataManager::Instance().Roles().at(21), RoleSide::Player, RoleConfig{}, 0);
    EXPECT_FLOAT_EQ(hero->OrigAttributes.HP(), 1000);
}

TEST_F(RoleSetupTest, QualityTierFromRankLevelOrGearRequirements) {
    struct Case {
        const char* name;
        int limit, rank, level;
        bool predict, predictMax;
        int quality;
        float ratio;
    } cases[] = {
        {"rank 0 counts as 1", 21, 0, 1, false, false, 1, 0},
        {"rank capped at the limit", 3, 5, 1, false, false, 3, 0},
        {"level 1", 21, 1, 1, true, false, 1, 0},
        {"level 10", 21, 1, 10, true, false, 1, 0.9f},
        {"level 11", 21, 1, 11, true, false, 2, 0},
        {"level 15", 21, 1, 15, true, false, 2, 0.4f},
        {"level 30", 21, 1, 30, true, false, 3, 0.9f},
        {"gear level 5", 3, 1, 5, false, true, 2, 0},
        {"gear level 15", 3, 1, 15, false, true, 3, 0},
        {"gear level 25", 3, 1, 25, false, true, 3, 0},
    };
    const RoleQualityTable& rows = DataManager::Instance().RoleQualitys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetColorLimit(c.limit);
        RoleConfig config;
        config.PredictQuality = c.predict;
        config.PredictMaxQuality = c.predictMax;
        Role* r = MakeUnit("Hero");
        r->Init(HeroOf(kHero, c.rank, c.level, 1), DataManager::Instance().Roles().at(kHero), RoleSide::Player, config, 0);
        EXPECT_EQ(r->Quality, c.quality);
        EXPECT_FLOAT_EQ(r->QualityRatio, c.ratio);
        EXPECT_EQ(r->QualityData, rows.at(kHero).get(c.quality));
        EXPECT_EQ(r->NextLvQualityData, rows.at(kHero).get(c.quality + 1));
        EXPECT_EQ(r->GearData, DataManager::Instance().RoleGears().at(kHero).get(c.quality));
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RoleSetupTest, SetupGivesSideSkillsScaleAndAFreshStart) {
    RoleConfig config;
    config.Scale = 2;
    Role* r = MakeUnit("Hero");
    r->transform().SetLocalScale({-1, 1, 1});
    ControllerOf(r).direction = -1;
    ControllerOf(r).scaleBase = 2;
    r->AddBuff(SkillsEffects::immune, 5, {}, r, 0);
    Frames(3);
    const float now = eng::Time::time();
    r->Init(HeroOf(kHero), DataManager::Instance().Roles().at(kHero), RoleSide::Player, config, 0);

    EXPECT_EQ(r->gameObject().Tag(), "Player");
    EXPECT_EQ(r->gameObject().Layer(), 11);
    EXPECT_EQ(ControllerOf(r).direction, 1);
    EXPECT_TRUE(r->Buffs.empty());
    EXPECT_EQ(r->roleState.Immune, 0);
    // Skills in index order (the table lists 2 before 1), none fires in the first 3 s, reach scaled.
    ASSERT_EQ(r->skills.size(), 2u);
    EXPECT_EQ(r->skills[0]->index, 1);
    EXPECT_EQ(r->skills[1]->index, 2);
    EXPECT_TRUE(r->canCombo);
    EXPECT_FLOAT_EQ(r->skills[0]->timeToFire, now + 3);
    EXPECT_FLOAT_EQ(r->skills[0]->Distance, 2);
    EXPECT_FLOAT_EQ(r->skills[1]->Distance, 6);
    EXPECT_EQ(r->transform().LocalScale(), eng::Vec3(-2, 2, 2));
    ASSERT_TRUE(r->floatingBar);
    EXPECT_EQ(r->floatingBar->transform().LocalScale(), eng::Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(r->floatingBar->transform().LocalPosition().y, 0.7f);

    // An enemy setup of the same object turns it round to the other side.
    r->Init(HeroOf(kMonster), DataManager::Instance().Roles().at(kMonster), RoleSide::Enemy, MonsterConfig(), 2);
    EXPECT_EQ(r->gameObject().Tag(), "Enemy");
    EXPECT_EQ(r->gameObject().Layer(), 10);
    EXPECT_EQ(r->Difficulty, 2);
    EXPECT_EQ(r->skills.size(), 1u);
    EXPECT_FALSE(r->canCombo);
}

// ---- what the tables lack ----------------------------------------------------------------------

TEST_F(RoleSetupTest, MissingTableDataGivesSafeValuesAndOneErrorLineNamingTheRole) {
    Common::Hero withUnknownGear = HeroOf(kHero);
    withUnknownGear.items = std::vector<Common::HeroEquip>{{0, 500, 0}, {1, 777, 0}};
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Common::Hero hero;
        std::vector<std::string> says;  // parts of the one line
        bool known, hasHealth, hasQuality;
        size_t skills;
    } cases[] = {
        {"role", [] {}, HeroOf(99), {"Role 99", "no row in the role table", "no quality row", "no skills"},
         false, false, false, 0},
        {"quality row", [] {}, HeroOf(kHero, 7), {"Role 1 (T1)", "no quality row for tier 7"}, true, true, false, 2},
        {"quality tier 0", [] { SetColorLimit(0); }, HeroOf(kHero), {"Role 1", "quality tier 0 has no quality row"},
         true, true, false, 2},
        {"gear", [] {}, withUnknownGear, {"Role 1", "No item data for 777"}, true, true, true, 2},
        {"skills", [] {
             RoleSkillTable t = DataManager::Instance().RoleSkills();
             t.erase(kHero);
             DataManager::Instance().SetRoleSkills(t);
         }, HeroOf(kHero), {"Role 1", "no skills in the skill table"}, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTables();
        SetColorLimit(21);
        Role::ForgetReportedErrors();
        errors.clear();
        c.prepare();
        for (int round = 0; round < 2; ++round) {
            Role* r = MakeUnit("Unit");
            EXPECT_EQ(r->Init(c.hero, RoleSide::Player, RoleConfig{}, 0), c.known);
            EXPECT_EQ(r->HP() > 0, c.hasHealth);
            EXPECT_EQ(r->QualityData != nullptr, c.hasQuality);
            EXPECT_EQ(r->skills.size(), c.skills);
            for (int a = 0; a < RoleAttributes::kCount; ++a) ASSERT_TRUE(std::isfinite(r->Attributes[a])) << a;
            if (c.hero.items->size() == 2) {
                EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), 50) << "the known gear counts";
            }
            // The unit can still be hit, and dies once.
            if (c.hasHealth) {
                EXPECT_EQ(r->DamageRole(InjuryType::AttackDamage, 1e6f, nullptr), DamageResult::Kill);
            }
            EXPECT_EQ(r->DamageRole(InjuryType::AttackDamage, 1e6f, nullptr), DamageResult::None);
        }
        ASSERT_EQ(errors.size(), 1u) << "one line for both setups";
        for (const std::string& part : c.says) EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
    }
}

// A unit whose quality tier lacks its row sets up on zero quality values and otherwise as usual.
TEST_F(RoleSetupTest, MissingQualityRowCountsAsZeroQualityValues) {
    AddRole(MakeRole(30, {{kHP, 100}}));
    AddQuality(30, 1, MakeQuality({{kHP, 500}}));
    AddSkill(30, MakeSkill(1));
    Role* withRow = MakeUnit("A");
    withRow->Init(HeroOf(30, 1), RoleSide::Player, RoleConfig{}, 0);
    Role* without = MakeUnit("B");
    without->Init(HeroOf(30, 2), RoleSide::Player, RoleConfig{}, 0);
    EXPECT_FLOAT_EQ(withRow->OrigAttributes.HP(), 600);
    EXPECT_FLOAT_EQ(without->OrigAttributes.HP(), 100);
    EXPECT_EQ(without->QualityData, nullptr);
    EXPECT_EQ(without->skills.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
}

// ---- the shipped tables ------------------------------------------------------------------------

class ShippedRolesTest : public CombatTest {
protected:
    void SetTables() override {
        DataManager& dm = DataManager::Instance();
        for (const char* table : {"Data/Role", "Data/GlobalConfig", "Data/RoleGear", "Data/RoleQuality", "Data/Gear",
                                  "Data/Numbric", "Data/LevelMap", "Data/Levels", "Data/CombatConfig"}) {
            std::ifstream in(std::string(WG_STAGED_RESOURCES) + "/" + table + ".bytes", std::ios::binary);
            ASSERT_TRUE(in) << table;
            std::ostringstream s;
            s << in.rdbuf();
            const std::string bytes = s.str();
            dm.LoadTable(table, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        std::ifstream in(std::string(WG_STAGED_RESOURCES) + "/Data/RoleSkilljson.json");
        std::ostringstream s;
        s << in.rdbuf();
        dm.SetRoleSkills(DecodeJsonTable<RoleSkillTable>(s.str(), "Data/RoleSkilljson"));
    }

    static void ExpectSound(const Role& r) {
        for (int a = 0; a < RoleAttributes::kCount; ++a) ASSERT_TRUE(std::isfinite(r.Attributes[a])) << a;
        EXPECT_GT(r.HP(), 0);
        EXPECT_FALSE(r.skills.empty());
        for (size_t i = 1; i < r.skills.size(); ++i) EXPECT_LE(r.skills[i - 1]->index, r.skills[i]->index);
    }
};

// Every shipped hero at its first and its top tier, and every monster of every compiled wave at
// its level and stars, sets up without a table gap.
TEST_F(ShippedRolesTest, EveryHeroAndEveryWaveMonsterSetsUpWithoutGaps) {
    DataManager& dm = DataManager::Instance();
    const int limit = dm.GlobalConfig().hero_color_limit;
    ASSERT_GT(limit, 1);
    Role* unit = MakeUnit("Unit");
    int heroes = 0;
    for (const auto& [id, data] : dm.Roles()) {
        if (data.RoleType == "Monster") continue;
        for (int rank : {1, limit}) {
            SCOPED_TRACE("hero " + std::to_string(id) + " rank " + std::to_string(rank));
            unit->Init(HeroOf(id, rank, 1, 1), data, RoleSide::Player, RoleConfig{}, 0);
            ExpectSound(*unit);
            EXPECT_FLOAT_EQ(unit->Attributes.HP(), 2 * unit->OrigAttributes.HP());
        }
        ++heroes;
    }
    EXPECT_GE(heroes, 4);

    WaveCompilation waves = CompileWaves(dm.LevelMaps(), dm.Levels(), dm.CombatConfigs());
    ASSERT_TRUE(waves.ok()) << waves.error;
    std::set<std::tuple<int, int, int>> seen;
    for (const auto& [g, group] : waves.groups)
        for (const auto& [n, wave] : group.Waves)
            for (const WaveMonster& m : wave.Monsters) {
                if (!seen.emplace(m.ID, m.Level, m.Stars).second) continue;
                SCOPED_TRACE("monster " + std::to_string(m.ID) + " level " + std::to_string(m.Level));
                RoleConfig config = MonsterConfig();
                config.HPFactor = m.HPFactor;
                config.DmgPerSecFactor = m.DmgPerSecFactor;
                config.Scale = m.Scale;
                ASSERT_TRUE(unit->Init(HeroOf(m.ID, 1, m.Level, m.Stars), RoleSide::Enemy, config, m.Difficulty));
                ExpectSound(*unit);
                EXPECT_GT(unit->Quality, 0);
                unit->BeginUnspawn(true);  // undo the scale before the next setup
                Frames(6);
                unit->gameObject().SetActive(true);
            }
    EXPECT_GT(seen.size(), 10u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
