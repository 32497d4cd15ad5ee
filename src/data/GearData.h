/*
 * Declares a data record whose numbers live in two places: attribute bonuses share one float array
 * inherited from GameDataArray, and the remaining properties are ordinary members. The WG_RECORD
 * list after the struct ties both to document keys, so Armor lands in cell 8 while Quality lands
 * in its own member. Code that knows only a RoleAttribute can read a bonus by index, without the
 * property name. The only logic is the sizing of the array, so the cell numbers in the list and
 * the RoleAttribute values must change together.
 */
#pragma once
// The record of the gear table.
// Each record lists its public properties once (WG_RECORD), in declaration order: they are the
// keys of the table documents. WG_CELL properties have no storage of their own; they read and write
// a cell of Values (GameDataArray).
#include <cstdint>
#include <string>

#include "data/Enums.h"
#include "data/GameDataArray.h"
#include "engine/serial/Reflect.h"

namespace wg {

// One piece of equipment (a trophy; table Gears, key = gear id). 112 cells: 1..55 the bonus to the
// wearer's attribute of that index; 55 + a the "Plus" value of attribute a, which nothing reads.
struct GearData : GameDataArray<float> {
    // Twice RoleAttribute::MAX. Strength goes to Plus cell 55 + 1 = 56 and Param6 to 55 + 55 =
    // 110, so cells 0 and 111 belong to no attribute. A loop over the bonuses must stop before
    // MAX, because index 56 is already PlusStrength.
    static constexpr int kCells = 112;
    // The base has no default constructor, so the length is passed here, and every cell starts at
    // 0. The inherited == compares Values alone; the members below take no part in it.
    GearData() : GameDataArray<float>(kCells) {}
    // Has its own storage because RoleAttribute has no Power member that the 55 + a rule could
    // place.
    float PlusPower{};
    std::int32_t BuyPrice{};
    std::string Category;
    std::int32_t SubType{};
    std::string Comment, ConsumeType, Description;
    std::int32_t DisplayLevel{}, Drop1{}, Drop2{}, Drop3{}, Drop4{}, Drop5{}, Drop6{}, Drop7{}, Drop8{}, Drop9{}, Drop10{}, EnhanceExp{}, EnhanceValue{}, Exp{}, FragCount{}, FragID{};
    float Power{};
    bool Hide{};
    std::string Icon;
    bool Invisible{}, IsLegend{};
    // length is a stored number of its own, separate from the size of Values.
    std::int32_t Item_ID{}, length{}, LevelRequirement{}, MaxAmount{};
    bool MaxAmountInvisible{};
    std::string MinQualityRequirement, Name;
    std::int32_t Quality{}, SellPrice{};
    std::string SellPriceType;
    // A member, not cell 32: indexing the record with RoleAttribute::SkillLevel does not return
    // this value, although PlusSkillLevel is a cell (55 + 32 = 87).
    float SkillLevel{};
    std::int32_t Vitality{};
    std::string HowToGet;
    // PlusParam, PlusTime and PlusType are plain integers despite the prefix; they have no cell in
    // the upper half of Values.
    std::int32_t TCSmithyRequireLevel{}, TCSmithyTime{}, TCSmithyConsumeWoods{}, TCSmithyConsumeIrons{}, TCSmithyConsumeMercury{}, TCFurnaceRequireLevel{}, TCFurnaceTime{}, TCFurnaceGetWoods{}, TCFurnaceGetIrons{}, TCFurnaceGetMercury{}, TCFurnaceGetTemperature{}, PlusParam{}, PlusTime{}, PlusType{}, LevelPackage{}, ExpireTime{};
    std::string ExchangeInfo, ExchangeRandom, ExchangeRandom2;
    bool HideInPackage{};
    // Both are text, while NeedGearId and FragID are integers, so they need converting before they
    // can be matched against a numeric id.
    std::string SkinGearId, HeroIdSkinId;
    std::int32_t NeedGearId{}, NeedGearAmount{}, EffectiveTime{}, UpgradeItemID{}, MiracLevel{}, MiracHeroID{};
    std::string MiracEffect;
    float ChessPDR{}, ChessMDR{};
};
// A new member needs an entry here as well, or it has no document key. A new cell property needs
// only an entry, with its index worked out by hand: Armor is 8, so PlusArmor is 55 + 8 = 63.
// Attributes without an entry, such as MoveSpeed (28), are reachable only through Values or by
// index.
WG_RECORD(GearData,
    WG_VALUES(), WG_CELL(PlusAttackDamage, 61), WG_CELL(PlusAgility, 58), WG_CELL(PlusAbilityPower, 62),
    WG_CELL(PlusArmor, 63), WG_CELL(PlusArmorPenetration, 75), WG_CELL(PlusManaCostReduction, 77),
    WG_CELL(PlusCritical, 65), WG_CELL(PlusDodge, 74), WG_FIELD(PlusPower), WG_CELL(PlusHeal, 78),
    WG_CELL(PlusHitRate, 73), WG_CELL(PlusHP, 59), WG_CELL(PlusHPRegen, 67), WG_CELL(PlusHPSupply, 80),
    WG_CELL(PlusIntelligence, 57), WG_CELL(PlusLifeSteal, 79), WG_CELL(PlusMagicCritical, 66),
    WG_CELL(PlusMP, 60), WG_CELL(PlusMPRegen, 68), WG_CELL(PlusMPSupply, 81),
    WG_CELL(PlusMagicResistance, 64), WG_CELL(PlusMagicResistIgnore, 76), WG_CELL(PlusSilenceResistRate, 88),
    WG_CELL(PlusSkillLevel, 87), WG_CELL(PlusStrength, 56), WG_CELL(PlusToughness, 90),
    WG_CELL(AttackDamage, 6), WG_CELL(Agility, 3), WG_CELL(AbilityPower, 7), WG_CELL(Armor, 8),
    WG_CELL(ArmorPenetration, 20), WG_FIELD(BuyPrice), WG_FIELD(Category), WG_FIELD(SubType),
    WG_CELL(ManaCostReduction, 22), WG_FIELD(Comment), WG_FIELD(ConsumeType), WG_CELL(Critical, 10),
    WG_FIELD(Description), WG_FIELD(DisplayLevel), WG_CELL(Dodge, 19), WG_FIELD(Drop1), WG_FIELD(Drop2),
    WG_FIELD(Drop3), WG_FIELD(Drop4), WG_FIELD(Drop5), WG_FIELD(Drop6), WG_FIELD(Drop7), WG_FIELD(Drop8),
    WG_FIELD(Drop9), WG_FIELD(Drop10), WG_FIELD(EnhanceExp), WG_FIELD(EnhanceValue), WG_FIELD(Exp),
    WG_FIELD(FragCount), WG_FIELD(FragID), WG_FIELD(Power), WG_CELL(Heal, 23), WG_FIELD(Hide),
    WG_CELL(HitRate, 18), WG_CELL(HP, 4), WG_CELL(HPRegen, 12), WG_CELL(HPSupply, 25), WG_FIELD(Icon),
    WG_CELL(Intelligence, 2), WG_FIELD(Invisible), WG_FIELD(IsLegend), WG_FIELD(Item_ID), WG_FIELD(length),
    WG_FIELD(LevelRequirement), WG_CELL(LifeSteal, 24), WG_FIELD(MaxAmount), WG_FIELD(MaxAmountInvisible),
    WG_CELL(MagicCritical, 11), WG_FIELD(MinQualityRequirement), WG_CELL(MP, 5), WG_CELL(MPRegen, 13),
    WG_CELL(MPSupply, 26), WG_CELL(MagicResistance, 9), WG_CELL(MagicResistIgnore, 21), WG_FIELD(Name),
    WG_FIELD(Quality), WG_FIELD(SellPrice), WG_FIELD(SellPriceType), WG_CELL(SilenceResistRate, 33),
    WG_FIELD(SkillLevel), WG_CELL(Strength, 1), WG_CELL(Toughness, 35), WG_FIELD(Vitality),
    WG_FIELD(HowToGet), WG_CELL(AttackSpeed, 27), WG_CELL(STMP, 38), WG_CELL(PlusSTMP, 93),
    WG_CELL(SHealHp, 37), WG_CELL(PlusSHealHp, 92), WG_FIELD(TCSmithyRequireLevel), WG_FIELD(TCSmithyTime),
    WG_FIELD(TCSmithyConsumeWoods), WG_FIELD(TCSmithyConsumeIrons), WG_FIELD(TCSmithyConsumeMercury),
    WG_FIELD(TCFurnaceRequireLevel), WG_FIELD(TCFurnaceTime), WG_FIELD(TCFurnaceGetWoods),
    WG_FIELD(TCFurnaceGetIrons), WG_FIELD(TCFurnaceGetMercury), WG_FIELD(TCFurnaceGetTemperature),
    WG_FIELD(PlusParam), WG_FIELD(PlusTime), WG_FIELD(PlusType), WG_FIELD(LevelPackage), WG_FIELD(ExpireTime),
    WG_FIELD(ExchangeInfo), WG_FIELD(ExchangeRandom), WG_FIELD(ExchangeRandom2), WG_FIELD(HideInPackage),
    WG_FIELD(SkinGearId), WG_FIELD(HeroIdSkinId), WG_FIELD(NeedGearId), WG_FIELD(NeedGearAmount),
    WG_FIELD(EffectiveTime), WG_FIELD(UpgradeItemID), WG_FIELD(MiracLevel), WG_FIELD(MiracHeroID),
    WG_FIELD(MiracEffect), WG_FIELD(ChessPDR), WG_FIELD(ChessMDR))

} // namespace wg
