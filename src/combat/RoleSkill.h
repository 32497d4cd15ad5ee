#pragma once
// The part of a unit's skill that unit setup builds: the record's numbers copied once, the cast
// timers and the combo counter. What a skill does when used (aiming, striking, spawning its
// delivery object) is added by a derived class, which a game module installs through
// Role::skillFactory; without one, units get these plain skills.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Enums.h"
#include "data/SkillTables.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {
class Transform;
}

namespace wg {

class Role;
class IRoleController;

class RoleSkill {
public:
    virtual ~RoleSkill() = default;

    int index = 0;
    bool autoUse = false;
    bool interruptable = false;
    float Cooldown = 0;
    float Damage = 1;
    float Distance = 1;
    float moveDistance = 0;
    bool stopWhenUse = true;
    float Radius = 1;
    float Delay = 0;
    int combo = 0;
    std::string skillName;
    float gainMP = 0;
    InjuryType type = InjuryType::None;
    std::vector<SkillsEffects> effects;
    std::vector<float> effectsValues;
    RoleSide targetSide = RoleSide::None;
    eng::Transform* skillPoint = nullptr;  // the owner's transform (lives as long as the owner)
    IRoleController* ownerController = nullptr;
    eng::Ref<Role> owner;
    std::string BulletFX;
    std::string HitFX;
    float bulletSpeed = 0;
    float camShakeAmt = 0;
    float camShakeLength = 0;
    float castTime = 0;
    float lastCastEndTime = 0;
    float timeToFire = 0;
    // The running cast was asked for (the player's keys, a scripted request) rather than chosen by
    // the automatic control: a ranged one aims at its hit moment, as a skill the player steers.
    bool requested = false;

    // Copies the record's fields, points the skill at its owner's transform, and raises the
    // cooldown to the cast time when it is shorter.
    virtual void Init(const SkillData& data);

    // What the unit controller asks of a skill. CanHit and CanAim test whether the skill can reach
    // something from where its owner stands; Use is the cast, run as a routine of the controller.
    // The plain skill reaches nothing and its cast does nothing.
    virtual bool CanHit() { return false; }
    virtual bool CanAim() { return false; }
    virtual eng::Routine Use();

    int comboCurrent() const { return comboCurrent_; }
    // Stored only for owners that can combo; then also written to the animator integer "Combo".
    void setComboCurrent(int value);

protected:
    int comboCurrent_ = 0;
};

} // namespace wg
