#pragma once
// The in-battle power meter of the controlled hero. The damage the hero deals charges it; each
// time it fills, the power level rises by one and onPowerUpLevel is raised (the battle HUD opens
// the power wheel on it). A power-up chosen on the wheel raises one attribute of the hero by a
// tenth of its value at battle start, the same step however often it is picked.
//
// The level-n threshold is 100 x unit x (n + 1)^2, with unit the hero's attack damage plus ability
// power at battle start. At most one level is gained per charge, the excess carrying over; above
// level 10 the meter is full for good. A hero without attack damage and ability power has no
// threshold to fill: the meter then stays empty and never levels.
//
// Made fresh at every battle start and never saved.
#include <array>
#include <map>
#include <string>

#include "account/Event.h"
#include "combat/RoleAttributes.h"
#include "data/Enums.h"
#include "engine/core/Object.h"

namespace wg {

class Role;

// Every power-up in wheel order.
inline constexpr std::array<PowerUpType, 7> kPowerUpTypes = {
    PowerUpType::HP,    PowerUpType::PhysicalAtk,  PowerUpType::MagicPower, PowerUpType::Armor,
    PowerUpType::MagicResist, PowerUpType::PhysicalCrit, PowerUpType::MagicCrit,
};

// The name of a power-up as shown on the wheel ("PhysicalAtk"); empty for a value that is none.
std::string PowerUpName(PowerUpType p);
bool IsPowerUp(PowerUpType p);

class HeroPower {
public:
    static constexpr int kTopLevel = 10;  // a level above this one is the last

    explicit HeroPower(Role* role);
    HeroPower(const HeroPower&) = delete;
    HeroPower& operator=(const HeroPower&) = delete;

    float unit = 0;
    float amount = 0;
    int level = 0;
    std::map<PowerUpType, int> powerUps;
    eng::Ref<Role> hero;
    RoleAttributes startingAttributes;
    float fillLevel = 0;
    Event<> onPowerUpLevel;

    // Charge gathered from damage the hero dealt (after mitigation).
    void AddPower(float gained);
    // One level up at once, without charge.
    void AddLevel();
    // Applies a chosen power-up to the hero. A value that is no power-up applies nothing.
    void AddPowerUp(PowerUpType p);

    // Charge the current level needs.
    float Threshold() const;
    // How often p was chosen in this battle.
    int Count(PowerUpType p) const;
};

} // namespace wg
