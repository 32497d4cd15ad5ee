#pragma once
// A unit's action in battle (its basic attack, its skills, its ultimate): the geometric tests
// that tell the controller whether it can reach a target, and the two-step routine Use that plays
// the animation, waits for the hit moment, pays or gains mana, moves the caster, and then either
// strikes directly (melee) or spawns its delivery object from the pool through IBullet.
//
// Skills are made by Role's skill factory, which InstallSkills points at this class, and are held
// by shared_ptr: a running Use keeps its skill alive even when the unit's setup rebuilds the list.
#include <memory>

#include "combat/RoleSkill.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/physics/Physics2D.h"

namespace eng {
class Collider2D;
}

namespace wg {

class Skill : public RoleSkill, public std::enable_shared_from_this<Skill> {
public:
    // Melee: a unit of the target side is within reach in front of the caster. Ranged: the
    // controller's target is within reach and within the aiming angle (Radius, in radians).
    // Both set canHitPoint (to the skill point + (0, 100) when they fail).
    bool CanHit() override;
    // Ranged skills only: the nearest unit of the target side in reach and in front; sets
    // canHitPoint to its closest point.
    bool CanAim() override;
    eng::Vec2 canHitPoint() const { return canHitPoint_; }

    // The cast: the controller starts it as a routine of its own component,
    //   controller.StartRoutine(skill->Use());
    // Step 1 runs at once (animator trigger, cooldown, busy times), step 2 at the hit moment
    // `Delay` seconds later, unless the cast was interrupted meanwhile.
    eng::Routine Use() override;

    // Ready to start: now > timeToFire.
    bool Ready() const;
    // The owner can pay the mana cost (MP >= -gainMP).
    bool Affordable() const;

    // "Enemy" and "Player" for targetSide 1 or 2; the opposite side's layer for -1; none else.
    eng::LayerMask GetLayerMask() const;

    // The controller's facing (+1 when there is none).
    int direction() const;

    // The skill's reach as hit moment, cancel window and strike happen; public for tests and for
    // the controller's button states.
    void HitMoment();
    void MeleeStrike(float power);

private:
    eng::Vec2 SkillPointPos() const;
    // The overlap of the ranged tests: a capsule of (Distance + Radius) * 2 at the skill point.
    std::vector<eng::Collider2D*> RangedCandidates() const;

    eng::Vec2 canHitPoint_{};
};

// Points Role::skillFactory at Skill.
void InstallSkills();

} // namespace wg
