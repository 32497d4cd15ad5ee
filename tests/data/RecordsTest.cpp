// The table records: attribute cells, by-name access, composed names and the enumeration values.
#include <gtest/gtest.h>

#include "data/Const.h"
#include "data/DataBase.h"
#include "data/Enums.h"
#include "data/Tables.h"
#include "engine/serial/Bson.h"
#include "engine/serial/JsonRecord.h"

namespace {

using namespace wg;

// Reading and writing treat a bad index differently: a read gives 0, so rules may ask for cells a
// record lacks, while a write throws so that no value is lost silently.
TEST(GameDataArray, OutOfRangeReadsZeroAndWritesThrow) {
    RoleData r;
    ASSERT_EQ(r.Values.size(), 71u);
    r.Set(70, 3.5f);
    struct Case {
        int index;
        float expected;
    };
    // With 71 cells the last valid index is 70, so 70 and 71 test both sides of the boundary.
    for (Case c : {Case{70, 3.5f}, Case{71, 0}, Case{80, 0}, Case{-1, 0}, Case{1000, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(r[c.index], c.expected);
    }
    EXPECT_THROW(r.Set(80, 1.0f), std::out_of_range);
    EXPECT_THROW(r.Set(-1, 1.0f), std::out_of_range);
    // Reset clears the values but keeps the number of cells.
    r.Reset();
    EXPECT_EQ(r.Values.size(), 71u);
    EXPECT_EQ(r[70], 0.0f);
}

TEST(Records, CellCountsAndNamedCells) {
    EXPECT_EQ(RoleData().Values.size(), 71u);
    EXPECT_EQ(RoleQualityData().Values.size(), 127u);
    EXPECT_EQ(GearData().Values.size(), 112u);
    // Named cells as the record tables place them.
    struct Case {
        const char* table;
        const char* property;
        int cell;
    };
    // The cells follow from the attribute numbers. Strength is 1 and Toughness 35, so
    // RoleQuality's E_ cells lie at 70 plus the number (71 and 105) and Gear's Plus cells at 55
    // plus the number (56 and 90). A role's growth cells come in groups of five starting at 51 + 5
    // * number: 56, 61 and 66 for attributes 1, 2 and 3.
    const Case cases[] = {
        {"Role", "Strength", 1},          {"Role", "Intelligence", 2},      {"Role", "Agility", 3},
        {"Role", "STMP", 38},             {"Role", "PlusStrength1", 56},    {"Role", "PlusIntelligence1", 61},
        {"Role", "PlusAgility1", 66},     {"Role", "PlusAgility5", 70},     {"RoleQuality", "E_Strength", 71},
        {"RoleQuality", "E_HP", 74},      {"RoleQuality", "E_Toughness", 105}, {"RoleQuality", "AttackSpeed", 27},
        {"Gear", "PlusStrength", 56},     {"Gear", "PlusToughness", 90},    {"Gear", "PlusSTMP", 93},
        {"Gear", "HPRegen", 12},          {"Gear", "Toughness", 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.property);
        // Generic because the three record types differ. It takes a fresh record by value, so all
        // cells start at zero and the sum shows whether the write touched a second cell.
        auto check = [&](auto rec) {
            ASSERT_TRUE(eng::serial::SetValue(rec, c.property, 7.0f));
            EXPECT_EQ(rec.Values[static_cast<std::size_t>(c.cell)], 7.0f);
            float sum = 0;
            for (float v : rec.Values) sum += v;
            EXPECT_EQ(sum, 7.0f); // no other cell changed
        };
        if (std::string(c.table) == "Role") check(RoleData{});
        if (std::string(c.table) == "RoleQuality") check(RoleQualityData{});
        if (std::string(c.table) == "Gear") check(GearData{});
    }
    // SkillLevel has storage of its own, unlike cell 32.
    RoleQualityData q;
    eng::serial::SetValue(q, "SkillLevel", 4.0f);
    EXPECT_EQ(q.SkillLevel, 4.0f);
    EXPECT_EQ(q[32], 0.0f);
    // The growth cell of HP (51 + 5 * 4) lies outside a role's cells.
    RoleData r;
    // That makes 71, one past the last cell, so the read gives 0 and not a neighbour's value.
    EXPECT_EQ(r[51 + 5 * ToIndex(RoleAttribute::HP)], 0.0f);
}

TEST(Records, DocumentWithoutValuesSetsOnlyNamedCells) {
    auto table = DecodeJsonTable<RoleTable>(R"({"data": {"7": {"ID": 7, "Strength": 12, "Shoe": "x"}}})", "Data/Role");
    const RoleData& r = table.at(7);
    // Strength is cell 1; every other cell must stay 0 when the document has no Values array.
    for (int i = 0; i < 71; ++i) EXPECT_EQ(r[i], i == 1 ? 12.0f : 0.0f) << i;
    EXPECT_EQ(r.Model, ""); // missing keeps the default
    EXPECT_EQ(r.MainAttrib, RoleAttribute::None);
}

TEST(Records, ValuesArrayFillsCellsAndNamedCellsReadThem) {
    // The array has 33 entries, 32 zeros and then 9, so the 9 lands in cell 32. It also gives cell
    // 1 a 0, which the named Strength of 5 must override, and it stops before cell 56, which only
    // PlusStrength fills.
    eng::Json doc = eng::Json::parse(R"({"data": {"3": {"Values": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9], "Strength": 5, "PlusStrength": 9}}})");
    auto bytes = FindTableCodec("Gear")->fromJson(doc, "Data/Gear");
    auto gears = DecodeTable<GearTable>(bytes, "Data/Gear");
    const GearData& g = gears.at(3);
    EXPECT_EQ(g[1], 5.0f);
    EXPECT_EQ(g[56], 9.0f);
    EXPECT_EQ(g[32], 9.0f);                                   // cell 32 only through Values
    EXPECT_EQ(eng::serial::GetAs<float>(g, "SkillLevel"), 0.0f); // its own storage
}

TEST(DataBase, ByNameAccessOfRoleGear) {
    RoleGearData g;
    g.Equip3ID = 303;
    EXPECT_TRUE(g.HasProperty("Equip3ID"));
    // The variant holds the property's own type, so asking for another alternative would throw.
    EXPECT_EQ(std::get<std::int32_t>(g["Equip3ID"]), 303);
    g.Set("LvReq", std::int32_t{12});
    EXPECT_EQ(g.LvReq, 12);
    g.Set("EquipLevel", 2.5f); // numbers convert to the property's type
    EXPECT_EQ(g.EquipLevel, 2.5);
    // None of these is a property: names of other members do not count, matching is
    // case-sensitive, and the empty string is no exception. Reading gives the empty variant and
    // setting changes nothing.
    for (const char* name : {"Item", "Propertys", "Values", "equip3id", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(g.HasProperty(name));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(g[name]));
        RoleGearData before = g;
        g.Set(name, std::int32_t{1});
        // Compares the serialized form, which covers all serialized fields at once.
        EXPECT_EQ(eng::serial::WriteBson(before), eng::serial::WriteBson(g));
    }
    EXPECT_EQ(RoleGearData::Propertys().size(), eng::serial::FieldCount<RoleGearData>());
    // Writes by composed name and reads by slot number, so each of the six slots has to map to its
    // own field. Slots run from 1 to 6; 0 and 7 give 0.
    for (int s = 1; s <= 6; ++s) g.Set("Equip" + std::to_string(s) + "ID", std::int32_t{100 + s});
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(g.EquipID(s), 100 + s);
    EXPECT_EQ(g.EquipID(0), 0);
    EXPECT_EQ(g.EquipID(7), 0);
}

// Slot joins prefix, number and optional suffix into a property name: "Monster", 2, "ID" reads
// Monster2ID.
TEST(CombatConfig, ComposedSlotNames) {
    CombatConfigData c;
    c.Monster2ID = 111;
    c.Level2 = 5;
    c.Stars4 = 3;
    c.MP5 = 200;
    c.MoneyReward1 = 9;
    EXPECT_EQ(c.Slot("Monster", 2, "ID"), 111);
    EXPECT_EQ(c.Slot("Level", 2), 5);
    EXPECT_EQ(c.Slot("Stars", 4), 3);
    EXPECT_EQ(c.Slot("MP", 5), 200);
    EXPECT_EQ(c.Slot("MoneyReward", 1), 9);
    // There are lookups that find no number to return; they give 0 and do not throw.
    EXPECT_EQ(c.Slot("Monster", 6, "ID"), 0);
    EXPECT_EQ(c.Slot("BackgroundPic", 1), 0);
}

TEST(Enums, ValuesThatRulesComputeWith) {
    // These two match the record layout: 56 is the first growth cell of a role, and 71 is its
    // number of cells.
    EXPECT_EQ(static_cast<int>(RoleAttribute::MAX), 56);
    EXPECT_EQ(static_cast<int>(RoleAttribute::PLUSMAX), 71);
    // The two attribute enumerations do not line up: 34 is MaleDmgReduction in one and Toughness
    // in the other, where RoleAttribute has Toughness at 35. A plain cast between them would pick
    // the wrong attribute.
    EXPECT_EQ(static_cast<int>(RoleAttribute::MaleDmgReduction), 34);
    EXPECT_EQ(static_cast<int>(Common::HERO_ATTR_TYPE::HERO_ATTR_Toughness), 34);
    EXPECT_EQ(static_cast<int>(RoleAttribute::Toughness), 35);
    EXPECT_EQ(static_cast<int>(Common::HERO_ATTR_TYPE::HERO_ATTR_PoisonousBall), 41);
    // Opposite sides cancel to 0, while Both gives a non-zero sum with either side, so a zero sum
    // identifies a pair of opponents.
    EXPECT_EQ(SideSum(RoleSide::Enemy, RoleSide::Player), 0);
    EXPECT_NE(SideSum(RoleSide::Both, RoleSide::Enemy), 0);
    EXPECT_NE(SideSum(RoleSide::Both, RoleSide::Player), 0);
    EXPECT_EQ(static_cast<int>(PopupType::Enchant), 10);
    EXPECT_EQ(static_cast<int>(PopupType::Immune), 36);
    EXPECT_EQ(static_cast<int>(Common::REWARD_TYPE::REWARD_TYPE_DIAMOND), 11);
    EXPECT_EQ(static_cast<int>(Common::REWARD_TYPE::REWARD_TYPE_HP), 37);
    EXPECT_EQ(static_cast<int>(TargetType::NearestSummon), 101);
    EXPECT_EQ(static_cast<int>(PowerUpType::MagicCrit), 11);
    // A stored value outside the members is carried as its integer.
    auto skills = DecodeJsonTable<RoleSkillTable>(R"({"data": {"1": {"0": {"Type": 7, "Effects": [9]}}}})", "t");
    // Decoding neither rejects nor clamps unknown numbers, so code that switches on these values
    // must expect ones without a name.
    EXPECT_EQ(static_cast<int>(skills.at(1).at(0).Type), 7);
    EXPECT_EQ(static_cast<int>(skills.at(1).at(0).Effects.at(0)), 9);
}

TEST(Const, BuiltInLists) {
    EXPECT_EQ(Const::readyModels.size(), 27u);
    // The first and last entries pin the order as well as the content. Model 105 is the one the
    // Pack test relies on being ready.
    EXPECT_EQ(Const::readyModels.front(), 105);
    EXPECT_EQ(Const::readyModels.back(), 24);
    ASSERT_EQ(Const::AttributeTransferMap.size(), 7u);
    EXPECT_EQ(Const::AttributeTransferMap[6].Base, RoleAttribute::Agility);
    EXPECT_EQ(Const::AttributeTransferMap[6].Trans, RoleAttribute::Armor);
    EXPECT_FLOAT_EQ(Const::AttributeTransferMap[0].Ratio, 18.0f);
}

} // namespace
