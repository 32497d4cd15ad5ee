#pragma once
// Built-in settings and lists that are not loaded from tables.
#include <array>
#include <cstdint>
#include <vector>

#include "data/Numerics.h"

namespace wg {

struct Const {
    // Factor on every unit's running speed.
    static constexpr float globalRunningSpeed = 1.2f;
    // Divisor of the movement of enemy units.
    static constexpr float automoveSpeedDiv = 3.0f;
    // The heroes the game offers.
    static constexpr std::array<std::int32_t, 4> availableHeroIDs = {46, 33, 35, 100050};
    // Role ids whose unit templates exist; substitutes are picked from it by position.
    static constexpr std::array<std::int32_t, 27> readyModels = {105, 111, 112, 113, 26, 100024, 126, 142, 33,
                                                                 46,  35,  137, 101, 103, 104, 102,    121, 110,
                                                                 115, 14,  109, 13,  127, 16,  120, 100050, 24};
    // When true the boot preload runs the old-data conversion.
    static constexpr bool loadOldData = false;
    // When greater than 0, every spawned enemy is replaced by this role (a test setting).
    static constexpr std::int32_t testHero = 0;
    // The attributes the star bonus of enemy roles raises.
    static constexpr std::array<std::int32_t, 7> MonsterAttrs = {4, 6, 7, 8, 9, 10, 11};
    // The frames of the trophy slots by item quality (index quality - 1); the first also frames
    // the items not bought yet. The battle master's trophyFrame starts as this list.
    static inline const std::vector<const char*> trophyFrames = {"UI/Gear/Frame1", "UI/Gear/Frame2", "UI/Gear/Frame3", "UI/Gear/Frame4",
                                                                 "UI/Gear/Frame5", "UI/Gear/Frame6", "UI/Gear/Frame7"};
    // Applied in this order by the unit setup.
    static inline const std::vector<AttrTransData> AttributeTransferMap = {
        {RoleAttribute::Strength, RoleAttribute::HP, 18.0f},
        {RoleAttribute::Strength, RoleAttribute::Armor, 0.15f},
        {RoleAttribute::Intelligence, RoleAttribute::AbilityPower, 2.4f},
        {RoleAttribute::Intelligence, RoleAttribute::MagicResistance, 0.1f},
        {RoleAttribute::Agility, RoleAttribute::AttackDamage, 0.4f},
        {RoleAttribute::Agility, RoleAttribute::Critical, 0.4f},
        {RoleAttribute::Agility, RoleAttribute::Armor, 0.08f},
    };
};

} // namespace wg
