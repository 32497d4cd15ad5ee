#pragma once
// The one operation every delivery object of a skill offers: a projectile, a grenade, a damage
// area, a summoner or a swarm receives the skill's figures through it right after it was taken
// from the pool and placed.
#include <string>

#include "data/Enums.h"
#include "engine/core/Math.h"

namespace wg {

class Role;

class IBullet {
public:
    virtual ~IBullet() = default;
    // `damage` is the force handed to DamageRole, `speed` the skill's bullet speed (0: keep the
    // template's), `hitFX` the skill's hit effect, `canHitPoint` the aim point and `targetSide`
    // whom it affects (-1 the owner's opponents, 1 its own side, 2 everyone).
    virtual void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitFX,
                      eng::Vec2 canHitPoint, RoleSide targetSide) = 0;
};

} // namespace wg
