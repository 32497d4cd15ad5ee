#pragma once
// A unit's attribute set: one float per RoleAttribute (56 cells, None to Param6). It holds values
// only; clamping of current health and mana against HP and MP is the unit's business. Reads past
// the end give 0, as for every attribute array.
#include <string_view>

#include "data/Enums.h"
#include "data/GameDataArray.h"

namespace wg {

class RoleAttributes : public GameDataArray<float> {
public:
    static constexpr int kCount = static_cast<int>(RoleAttribute::MAX);
    RoleAttributes() : GameDataArray<float>(kCount) {}

    // Column-name prefixes of the quality table's predicted cells and the role table's growth cells.
    static constexpr std::string_view PF_E = "E_";
    static constexpr std::string_view PF_P = "Plus";

    // Role-table column of the per-star growth of `name` for `stars` (Plus<Attr><stars>, 56..70 for
    // the three main stats; every other attribute lands at or past the role table's end, reading 0).
    static constexpr int GetPSNameField(int name, int stars) { return name * 5 + 50 + stars; }
    // Quality-table column of the predicted value of `name` (its E_ cell).
    static constexpr int GetPredictNameField(int name) { return name + 70; }

    RoleAttributes Clone() const { return *this; }

    float Get(RoleAttribute a) const { return (*this)[a]; }
    float& At(RoleAttribute a) { return Values[static_cast<std::size_t>(ToIndex(a))]; }

#define WG_ATTR(Name)                                                   \
    float Name() const { return Values[ToIndex(RoleAttribute::Name)]; } \
    void Set##Name(float v) { Values[ToIndex(RoleAttribute::Name)] = v; }
    WG_ATTR(Strength) WG_ATTR(Intelligence) WG_ATTR(Agility) WG_ATTR(HP) WG_ATTR(MP) WG_ATTR(AttackDamage)
    WG_ATTR(AbilityPower) WG_ATTR(Armor) WG_ATTR(MagicResistance) WG_ATTR(Critical) WG_ATTR(MagicCritical)
    WG_ATTR(HPRegen) WG_ATTR(MPRegen) WG_ATTR(HPDecrease) WG_ATTR(HPAtkRecovery) WG_ATTR(MPAtkRecovery)
    WG_ATTR(MPDmgRecovery) WG_ATTR(HitRate) WG_ATTR(Dodge) WG_ATTR(ArmorPenetration) WG_ATTR(MagicResistIgnore)
    WG_ATTR(ManaCostReduction) WG_ATTR(Heal) WG_ATTR(LifeSteal) WG_ATTR(HPSupply) WG_ATTR(MPSupply)
    WG_ATTR(AttackSpeed) WG_ATTR(MoveSpeed) WG_ATTR(PowerFactor) WG_ATTR(PhysicsImmunization)
    WG_ATTR(MagicImmunization) WG_ATTR(SkillLevel) WG_ATTR(SilenceResistRate) WG_ATTR(MaleDmgReduction)
    WG_ATTR(Toughness) WG_ATTR(CriticalFactor) WG_ATTR(SHealHp) WG_ATTR(STMP) WG_ATTR(MagicArrows) WG_ATTR(Wild)
    WG_ATTR(PoisonousBall) WG_ATTR(RepeatAbilityPowerTalentRate)
#undef WG_ATTR
};

} // namespace wg
