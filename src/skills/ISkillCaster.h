#pragma once
// What a skill needs of the component that drives its unit, beyond IRoleController: the current
// target, the two "busy until" times a cast sets, the movement skills and automatic control.
// The unit controller implements both interfaces; a skill finds this one by casting the owner's
// IRoleController. Without it a skill still works: no target (ranged CanHit fails), no busy
// times, teleports move the body directly and jumps do nothing.
namespace eng {
class Collider2D;
}

namespace wg {

class IRoleController;

class ISkillCaster {
public:
    virtual ~ISkillCaster() = default;
    // The target's body collider, or null when the unit has no target.
    virtual eng::Collider2D* TargetCollider() const = 0;
    // The unit must not move until `until` (game seconds).
    virtual void SetUsingSkill(float until) = 0;
    // No hit animation is played until `until`.
    virtual void SetUsingSkillUninterruptable(float until) = 0;
    // Jumps `distance` along the facing direction (0.7 s, passing through units).
    virtual void Jump(float distance) = 0;
    // Moves the body by `distance` along the facing direction at once.
    virtual void Teleport(float distance) = 0;
    // Automatic control on or off (summoned units fight on their own).
    virtual void SetAutoMove(bool on) = 0;
};

// The same operations on whatever drives a unit; each does nothing (or answers none) when the
// controller offers no such operation or there is no controller.
eng::Collider2D* TargetColliderOf(IRoleController* c);
void SetUsingSkill(IRoleController* c, float until);
void SetUsingSkillUninterruptable(IRoleController* c, float until);
// False when nobody could carry out the move.
bool JumpBy(IRoleController* c, float distance);
bool TeleportBy(IRoleController* c, float distance);
void SetAutoMove(IRoleController* c, bool on);

} // namespace wg
