/*
 * Clears every hook and the record of missing effects, so nothing carries over between runs.
 */
#include "skills/SkillHooks.h"

#include "skills/DeliveryUtil.h"

namespace wg {

void SkillHooks::Reset() {
    cameraShake = nullptr;
    sloMo = nullptr;
    createHero = nullptr;
    addRole = nullptr;
    addEnemyCount = nullptr;
    skillCast = nullptr;
    skillResolved = nullptr;
    ResetMissingFX();
}

} // namespace wg
