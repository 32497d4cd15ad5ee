#pragma once
// The calls units make out of combat: the floating combat text, the battle master's power meter,
// kill notices, battle rewards and unit removal, and its stone material. The screens and the
// battle master install these when they start; left empty, each call is skipped, except unit
// removal, which then returns the unit to its pool.
#include <functional>
#include <memory>

#include "data/Enums.h"
#include "data/Reward.h"

namespace eng {
class Material;
}

namespace wg {

class Role;

struct CombatHooks {
    // Floating combat text: value, the unit it rises from, direction (+1 or -1) and kind.
    static inline std::function<void(float, Role*, int, PopupType)> popupCreate;
    // True when `unit` is the one the player controls now.
    static inline std::function<bool(const Role& unit)> isControlledUnit;
    // In-battle power gained by the controlled unit's damage.
    static inline std::function<void(float)> addPower;
    // A unit died (the battle master's kill notification), then its end-of-wave check.
    static inline std::function<void(Role&)> onKillRoleToggle;
    static inline std::function<void(Role&)> checkIsLast;
    // The unit's removal is over: hand it to the battle master. Unset: back to its pool.
    static inline std::function<void(Role&, bool checkPlayer)> killRole;
    // A hit landed: `amount` of health taken from `victim` by `dealer` (none for no one), with the
    // result (Damage or Kill). For measurements; nothing in the game rules listens.
    static inline std::function<void(Role& victim, Role* dealer, float amount, DamageResult)> damageDealt;
    // Credits a reward collected by (or dropped for) a unit.
    static inline std::function<void(Role* unit, const Common::Reward&)> addBattleReward;
    // The material a stoned unit is drawn with. Unset: the built-in "Custom/Stone".
    static inline std::shared_ptr<eng::Material> stoneMaterial;

    // Back to the state of a fresh process (tests).
    static void Reset();
};

} // namespace wg
