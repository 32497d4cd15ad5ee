/*
 * Empties every hook and releases the stone material, so units fall back to their behaviour
 * without hooks.
 */
#include "combat/CombatHooks.h"

namespace wg {

void CombatHooks::Reset() {
    popupCreate = nullptr;
    isControlledUnit = nullptr;
    addPower = nullptr;
    onKillRoleToggle = nullptr;
    checkIsLast = nullptr;
    killRole = nullptr;
    damageDealt = nullptr;
    addBattleReward = nullptr;
    stoneMaterial = nullptr;
}

} // namespace wg
