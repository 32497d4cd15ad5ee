#pragma once
// The records of the role tables: roles, quality tiers, role gear, hero levels, team levels.
// Each record lists its public properties once (WG_RECORD), in declaration order: they are the
// keys of the table documents. WG_CELL properties have no storage of their own; they read and write
// a cell of Values (GameDataArray).
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/Enums.h"
#include "data/GameDataArray.h"
#include "engine/serial/Reflect.h"

namespace wg {

// One hero or enemy kind (table Roles, key = ID). 71 cells: 0..55 the base of each attribute
// (indexed by RoleAttribute), 56..70 the star growth of Strength, Intelligence and Agility for 1 to
// 5 stars.
struct RoleData : GameDataArray<float> {
    static constexpr int kCells = static_cast<int>(RoleAttribute::PLUSMAX);
    RoleData() : GameDataArray<float>(kCells) {}
    std::int32_t ID{};
    std::string Name, DisplayName, Description, Narrative, Art, ArtName, ArtSwitch, Portrait, PortraitSwitch;
    RolePosition PositionType{};
    std::string IconName, BgColor, Body, BossPortrait;
    bool CanLegend{}, CanMirac{};
    std::vector<std::int32_t> MiracTids;
    bool CanGuardian{};
    std::int32_t GuardianID{};
    bool CanFly{};
    std::string RoleType;
    RoleAttribute MainAttrib{};
    std::int32_t InitialQuality{}, InitialStars{}, MaxStars{}, WalkSpeed{};
    std::string Gender;
    std::vector<std::string> HeroTags;
    std::string HeroType;
    std::int32_t HPLayers{};
    std::string Model, ModelSwitch;
    std::vector<std::string> ModelMirac;
    std::int32_t CollideRadius{}, PeriodGroup{}, MPGainRate{}, DSFactor{}, BasicTalent{};
    float IRHPRatio{};
    std::string VoiceArtist, Voiceatk, Voiceatk2, VoiceMove, VoiceReady, Voiceult, VoiceUpgrade;
    bool Enable{};
    std::int32_t TCTrainAttr1{}, TCTrainAttr2{}, TCTrainAttr3{}, CurrentSkin{};
};
WG_RECORD(RoleData,
    WG_VALUES(), WG_FIELD(ID), WG_FIELD(Name), WG_FIELD(DisplayName), WG_FIELD(Description),
    WG_FIELD(Narrative), WG_FIELD(Art), WG_FIELD(ArtName), WG_FIELD(ArtSwitch), WG_FIELD(Portrait),
    WG_FIELD(PortraitSwitch), WG_FIELD(PositionType), WG_FIELD(IconName), WG_FIELD(BgColor), WG_FIELD(Body),
    WG_FIELD(BossPortrait), WG_FIELD(CanLegend), WG_FIELD(CanMirac), WG_FIELD(MiracTids),
    WG_FIELD(CanGuardian), WG_FIELD(GuardianID), WG_FIELD(CanFly), WG_FIELD(RoleType), WG_FIELD(MainAttrib),
    WG_FIELD(InitialQuality), WG_FIELD(InitialStars), WG_FIELD(MaxStars), WG_FIELD(WalkSpeed),
    WG_FIELD(Gender), WG_FIELD(HeroTags), WG_FIELD(HeroType), WG_FIELD(HPLayers), WG_FIELD(Model),
    WG_FIELD(ModelSwitch), WG_FIELD(ModelMirac), WG_FIELD(CollideRadius), WG_FIELD(PeriodGroup),
    WG_CELL(MagicArrows, 39), WG_CELL(Wild, 40), WG_CELL(PoisonousBall, 41), WG_CELL(SHealHp, 37),
    WG_CELL(STMP, 38), WG_CELL(AttackSpeed, 27), WG_CELL(Strength, 1), WG_CELL(Agility, 3),
    WG_CELL(Intelligence, 2), WG_CELL(HP, 4), WG_CELL(MP, 5), WG_CELL(AttackDamage, 6),
    WG_CELL(AbilityPower, 7), WG_CELL(Armor, 8), WG_CELL(MagicResistance, 9), WG_CELL(Critical, 10),
    WG_CELL(MagicCritical, 11), WG_CELL(ArmorPenetration, 20), WG_CELL(MagicResistIgnore, 21),
    WG_CELL(HitRate, 18), WG_CELL(Dodge, 19), WG_CELL(ManaCostReduction, 22), WG_CELL(Heal, 23),
    WG_CELL(LifeSteal, 24), WG_CELL(HPSupply, 25), WG_CELL(MPSupply, 26), WG_FIELD(MPGainRate),
    WG_FIELD(DSFactor), WG_FIELD(BasicTalent), WG_FIELD(IRHPRatio), WG_CELL(PlusAgility1, 66),
    WG_CELL(PlusAgility2, 67), WG_CELL(PlusAgility3, 68), WG_CELL(PlusAgility4, 69),
    WG_CELL(PlusAgility5, 70), WG_CELL(PlusIntelligence1, 61), WG_CELL(PlusIntelligence2, 62),
    WG_CELL(PlusIntelligence3, 63), WG_CELL(PlusIntelligence4, 64), WG_CELL(PlusIntelligence5, 65),
    WG_CELL(PlusStrength1, 56), WG_CELL(PlusStrength2, 57), WG_CELL(PlusStrength3, 58),
    WG_CELL(PlusStrength4, 59), WG_CELL(PlusStrength5, 60), WG_FIELD(VoiceArtist), WG_FIELD(Voiceatk),
    WG_FIELD(Voiceatk2), WG_FIELD(VoiceMove), WG_FIELD(VoiceReady), WG_FIELD(Voiceult),
    WG_FIELD(VoiceUpgrade), WG_FIELD(Enable), WG_FIELD(TCTrainAttr1), WG_FIELD(TCTrainAttr2),
    WG_FIELD(TCTrainAttr3), WG_FIELD(CurrentSkin))

// What one quality tier adds to a role (table RoleQualitys, keys = role id, then tier). 127
// cells: 0..55 the plain values by RoleAttribute; 70 + a the predicted value of attribute a (the
// E_ properties), read for roles that predict their quality.
struct RoleQualityData : GameDataArray<float> {
    static constexpr int kCells = 127;
    RoleQualityData() : GameDataArray<float>(kCells) {}
    float PlusAgility{}, PlusIntelligence{}, PlusStrength{}, Power{};
    std::int32_t ID{};
    std::string Name, NameQuality;
    std::int32_t Quality{}, serialnumber{};
    float SkillLevel{};
    std::string Type;
};
WG_RECORD(RoleQualityData,
    WG_VALUES(), WG_FIELD(PlusAgility), WG_FIELD(PlusIntelligence), WG_FIELD(PlusStrength),
    WG_CELL(AttackDamage, 6), WG_CELL(Agility, 3), WG_CELL(AbilityPower, 7), WG_CELL(Armor, 8),
    WG_CELL(ArmorPenetration, 20), WG_CELL(ManaCostReduction, 22), WG_CELL(Critical, 10), WG_CELL(Dodge, 19),
    WG_CELL(E_AttackDamage, 76), WG_CELL(E_Agility, 73), WG_CELL(E_AbilityPower, 77), WG_CELL(E_Armor, 78),
    WG_CELL(E_ArmorPenetration, 90), WG_CELL(E_ManaCostReduction, 92), WG_CELL(E_Critical, 80),
    WG_CELL(E_Dodge, 89), WG_CELL(E_Heal, 93), WG_CELL(E_HitRate, 88), WG_CELL(E_HP, 74),
    WG_CELL(E_HPSupply, 95), WG_CELL(E_Intelligence, 72), WG_CELL(E_LifeSteal, 94),
    WG_CELL(E_MagicCritical, 81), WG_CELL(E_MagicImmunization, 101), WG_CELL(E_MP, 75),
    WG_CELL(E_MPSupply, 96), WG_CELL(E_MagicResistance, 79), WG_CELL(E_MagicResistIgnore, 91),
    WG_CELL(E_PhysicsImmunization, 100), WG_CELL(E_SilenceResistRate, 103), WG_CELL(E_SkillLevel, 102),
    WG_CELL(E_Strength, 71), WG_CELL(E_Toughness, 105), WG_FIELD(Power), WG_CELL(Heal, 23),
    WG_CELL(HitRate, 18), WG_CELL(HP, 4), WG_CELL(HPSupply, 25), WG_FIELD(ID), WG_CELL(Intelligence, 2),
    WG_CELL(LifeSteal, 24), WG_CELL(MagicCritical, 11), WG_CELL(MagicImmunization, 31), WG_CELL(MP, 5),
    WG_CELL(MPSupply, 26), WG_CELL(MagicResistance, 9), WG_CELL(MagicResistIgnore, 21), WG_FIELD(Name),
    WG_FIELD(NameQuality), WG_CELL(PhysicsImmunization, 30), WG_FIELD(Quality), WG_FIELD(serialnumber),
    WG_CELL(SilenceResistRate, 33), WG_FIELD(SkillLevel), WG_CELL(Strength, 1), WG_CELL(Toughness, 35),
    WG_CELL(SHealHp, 37), WG_CELL(STMP, 38), WG_CELL(MagicArrows, 39), WG_CELL(Wild, 40),
    WG_CELL(PoisonousBall, 41), WG_CELL(AttackSpeed, 27), WG_FIELD(Type))

// The trophy set and level requirement of one quality tier of a hero (table RoleGears, keys =
// role id, then tier). Equip<n>ID is the gear of slot n (1..6); 0 is an empty slot.
struct RoleGearData : DataBase<RoleGearData> {
    // The gear id of slot 1..6 (0 for an empty slot or a slot outside 1..6).
    std::int32_t EquipID(int slot) const;
    std::string Desc, Equip1;
    std::int32_t Equip1ID{};
    std::string Equip2;
    std::int32_t Equip2ID{};
    std::string Equip3;
    std::int32_t Equip3ID{};
    std::string Equip4;
    std::int32_t Equip4ID{};
    std::string Equip5;
    std::int32_t Equip5ID{};
    std::string Equip6;
    std::int32_t Equip6ID{};
    double EquipLevel{};
    float Power{};
    std::int32_t Hero_ID{};
    std::string Hero_Name;
    std::int32_t Init1ID{}, Init2ID{}, Init3ID{}, Init4ID{}, Init5ID{}, Init6ID{};
    std::string LV;
    std::int32_t LvReq{}, Quality{};
    std::string Type;
};
WG_RECORD(RoleGearData,
    WG_FIELD(Desc), WG_FIELD(Equip1), WG_FIELD(Equip1ID), WG_FIELD(Equip2), WG_FIELD(Equip2ID),
    WG_FIELD(Equip3), WG_FIELD(Equip3ID), WG_FIELD(Equip4), WG_FIELD(Equip4ID), WG_FIELD(Equip5),
    WG_FIELD(Equip5ID), WG_FIELD(Equip6), WG_FIELD(Equip6ID), WG_FIELD(EquipLevel), WG_FIELD(Power),
    WG_FIELD(Hero_ID), WG_FIELD(Hero_Name), WG_FIELD(Init1ID), WG_FIELD(Init2ID), WG_FIELD(Init3ID),
    WG_FIELD(Init4ID), WG_FIELD(Init5ID), WG_FIELD(Init6ID), WG_FIELD(LV), WG_FIELD(LvReq), WG_FIELD(Quality),
    WG_FIELD(Type))

// Experience per hero level (table RoleConfigs, key = hero level). Only Exp is read.
struct RoleConfigData {
    float A{}, HPFactorArena{}, B{};
    std::int32_t Exp{};
    float Power1{}, Power2{}, Power3{}, Power4{}, Power5{};
    std::int32_t Level{}, MaxLevelInQuality{};
    float HPFactorPvP{};
    std::int32_t Quality{};
};
WG_RECORD(RoleConfigData,
    WG_FIELD(A), WG_FIELD(HPFactorArena), WG_FIELD(B), WG_FIELD(Exp), WG_FIELD(Power1), WG_FIELD(Power2),
    WG_FIELD(Power3), WG_FIELD(Power4), WG_FIELD(Power5), WG_FIELD(Level), WG_FIELD(MaxLevelInQuality),
    WG_FIELD(HPFactorPvP), WG_FIELD(Quality))

// Limits per team (account) level (table TeamLevels). Only MaxHeroLevel is read.
struct TeamLevelData {
    std::int32_t ArenaHeroExp{}, Chapter{}, Exp{}, Level{}, MaxHeroLevel{}, MaxVitality{}, MidasMoney{};
    std::string Sum;
    std::vector<std::string> Unlock;
    std::int32_t VitalityReward{};
};
WG_RECORD(TeamLevelData,
    WG_FIELD(ArenaHeroExp), WG_FIELD(Chapter), WG_FIELD(Exp), WG_FIELD(Level), WG_FIELD(MaxHeroLevel),
    WG_FIELD(MaxVitality), WG_FIELD(MidasMoney), WG_FIELD(Sum), WG_FIELD(Unlock), WG_FIELD(VitalityReward))

} // namespace wg
