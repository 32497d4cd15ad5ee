#pragma once
// What a unit (Role) needs of the component that drives it every frame. The driving component
// advances the unit's buffs, moves it and chooses its skills; the unit only tells it about setup,
// hits and death through these calls. It lives on the unit's object or one of its parents and is
// found through the engine's component lookup.
#include "engine/core/Component.h"

namespace wg {

class Role;

class IRoleController {
public:
    virtual ~IRoleController() = default;

    // The component itself (enabled by StartRole, disabled by Stop).
    virtual eng::Component& ControllerComponent() = 0;
    // Automatic control: every unit except the one the player steers.
    virtual bool AutoMove() const = 0;
    // Facing: +1 right, -1 left.
    virtual int Direction() const = 0;
    // The unit's base scale (|x scale| of its object when the controller was created).
    virtual float ScaleBase() const = 0;
    // No hit animation is played until this time.
    virtual float UsingSkillUninterruptable() const = 0;
    // Setup: no move target, facing right, standing still.
    virtual void ResetForSetup() = 0;
    // Make `attacker` the target when it can be one (hit by it under automatic control).
    virtual void SetTarget(Role* attacker) = 0;
};

} // namespace wg
