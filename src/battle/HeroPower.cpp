#include "battle/HeroPower.h"

#include "combat/Role.h"
#include "runtime/Debug.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

std::string PowerUpName(PowerUpType p) {
    switch (p) {
    case PowerUpType::HP: return "HP";
    case PowerUpType::PhysicalAtk: return "PhysicalAtk";
    case PowerUpType::MagicPower: return "MagicPower";
    case PowerUpType::Armor: return "Armor";
    case PowerUpType::MagicResist: return "MagicResist";
    case PowerUpType::PhysicalCrit: return "PhysicalCrit";
    case PowerUpType::MagicCrit: return "MagicCrit";
    }
    return {};
}

bool IsPowerUp(PowerUpType p) { return !PowerUpName(p).empty(); }

HeroPower::HeroPower(Role* role) : hero(role) {
    if (role) startingAttributes = role->Attributes.Clone();
    unit = startingAttributes.AttackDamage() + startingAttributes.AbilityPower();
    AddPower(0);
}

float HeroPower::Threshold() const {
    const float steps = 10.f * static_cast<float>(level + 1);
    return unit * steps * steps;
}

void HeroPower::AddPower(float gained) {
    if (level > kTopLevel) return;
    amount += gained;
    const float threshold = Threshold();
    // No threshold (a hero without attack damage or ability power, or an unreadable value):
    // nothing can fill, and 0 / 0 must not reach the HUD.
    if (!(threshold > 0)) {
        fillLevel = 0;
        return;
    }
    if (amount >= threshold) {
        level += 1;
        eng::audio::Play(sound::kPowerLevelUp);
        onPowerUpLevel();
        amount -= threshold;
        // The fill is measured against the level just reached, so a large excess shows above 1
        // until the next charge levels again.
        fillLevel = level <= kTopLevel ? amount / threshold : 1.f;
        return;
    }
    fillLevel = amount / threshold;
}

void HeroPower::AddLevel() {
    level += 1;
    if (level > kTopLevel) fillLevel = 1;
    eng::audio::Play(sound::kPowerLevelUp);
    onPowerUpLevel();
}

void HeroPower::AddPowerUp(PowerUpType p) {
    if (!IsPowerUp(p)) {
        Debug::LogWarning("Power-up " + std::to_string(static_cast<int>(p)) + " does not exist; nothing applied");
        return;
    }
    powerUps[p] += 1;
    Role* r = hero.Get();
    if (!r) return;
    const auto attribute = static_cast<RoleAttribute>(static_cast<int>(p));
    const float step = 0.1f * startingAttributes.Get(attribute);
    r->Attributes.At(attribute) += step;
    if (p == PowerUpType::HP) r->Heal(step);
}

int HeroPower::Count(PowerUpType p) const {
    auto it = powerUps.find(p);
    return it == powerUps.end() ? 0 : it->second;
}

} // namespace wg
