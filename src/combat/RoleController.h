#pragma once
// The component that runs a unit every frame: it advances the unit's buffs, respects its control
// effects, finds and follows a target, chooses and starts skills, turns the unit towards where it
// goes and turns its wish to move into the body's velocity.
//
// A unit is either under automatic control (autoMove: enemies, summoned units, heroes nobody
// steers) or the one unit the player steers: then the movement comes from the joystick's input
// wrapper and the attack and skill requests from the keys V (attack; held 3 s it locks automatic
// attacking, pressed again it unlocks), C (skill 1), X (skill 2) and Z (ultimate). On-screen
// buttons and gamepad buttons reach these keys through the input command table.
//
// The controller never deals damage itself: it starts a skill's Use routine.
//
// What it needs from the battle (the battle master's list of units, the joystick) comes through
// the static hooks below; left empty, there is nothing to target and no stick to read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/IRoleController.h"
#include "combat/TargetSelector.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "skills/ISkillCaster.h"

namespace eng {
class Animator;
class CapsuleCollider2D;
class GameObject;
class PlayerControls;
class Rigidbody2D;
class Transform;
} // namespace eng

namespace wg {

class FloatingBar;
class Role;
class RoleSkill;

class RoleController : public eng::Component, public IRoleController, public ISkillCaster {
public:
    // ---- what the battle provides
    // Every unit in battle (the battle master's list); units of both sides, live or not.
    static inline std::function<const std::vector<eng::Ref<eng::GameObject>>*()> battleUnits;
    // The joystick's input wrapper, whose Player.Movement steers the player's unit.
    static inline std::function<eng::PlayerControls*()> joystickControls;
    // Shows or hides the joystick's auto-attack marker (called with the lock state every frame).
    static inline std::function<void(bool locked)> showAutoAttack;
    // Called whenever the controller starts a skill's Use routine.
    static inline std::function<void(RoleController&, RoleSkill&)> skillStarted;
    // Back to the state of a fresh process (tests).
    static void ResetHooks();

    static constexpr float kAttackLockHold = 3.f;     // seconds V must be held to lock the attack on
    static constexpr float kJumpTime = 0.7f;
    static constexpr float kJumpSpeed = 500.f;
    static constexpr float kTargetSearchRate = 1.f;  // seconds between target searches
    // The unit the player controls, under automatic control, walks to the loot lying on the field
    // while no opponent stands within this distance of it (as a player would before it vanishes).
    static constexpr float kLootSafeDistance = 5.f;

    // ---- template settings and shared state
    float targetDistance = 0;  // not read
    float zDistance = 1;       // added to Size in the size factor
    float RunSpeed = 1;
    bool autoMove = false;
    eng::Ref<eng::Animator> roleAnimator;  // found on creation when unset
    eng::Ref<eng::GameObject> tailAnchor;  // optional dangling tail part and its body
    eng::Ref<eng::Rigidbody2D> tailRigidbody;
    float Size = 0;
    int direction = 1;                    // facing: +1 right, -1 left
    float usingSkill = 0;                 // the unit must not move until this time
    float usingSkillUninterruptable = 0;  // no hit animation until this time
    float damaged = 0;                    // not read
    eng::Ref<eng::CapsuleCollider2D> roleCollider;
    eng::Ref<eng::Rigidbody2D> roleRB;
    eng::Ref<Role> targetRole;
    eng::Ref<eng::CapsuleCollider2D> targetCollider;
    eng::Ref<eng::GameObject> targetToMove;
    eng::Vec2 lastPoinToMove;  // not read
    float scaleBase = 0;       // base scale; |x scale| of the object on creation when 0
    eng::Vec2 movementInput;   // the wish to move, set every frame

    // ---- state the tests and the screens read
    float findTargetToMoveRate() const { return findTargetToMoveRate_; }
    bool attackButtonLocked() const { return attackButtonLocked_; }
    float damagedTime() const { return damagedTime_; }
    Role* role() const { return role_.Get(); }
    // The skill this controller started last (none before the first).
    RoleSkill* LastStartedSkill() const { return lastStarted_.lock().get(); }

    // ---- operations
    // Searches the nearest live opponent, at most once a second.
    void FindTarget();
    void SetTarget(Role* r) override;
    bool TargetLost() const;
    // Jumps `distance` along `dir` (or the facing direction) over the next 0.7 s, passing through
    // other units; Teleport moves the body `distance` along the facing direction at once.
    void Jump(float distance, eng::Vec2 dir);
    void Jump(float distance) override;
    void Teleport(float distance) override;
    // Starts the skill's Use routine on this controller (what the automatic choice and the
    // player's requests do once a skill is picked); no test of reach, cooldown or mana here.
    void StartSkill(const std::shared_ptr<RoleSkill>& skill);
    // Starts the skill as the player's request does: a ranged cast aims at its hit moment (the
    // nearest opponent in front, else straight ahead) instead of where the automatic test last
    // pointed it. No test of reach, cooldown or mana here either.
    void RequestSkill(const std::shared_ptr<RoleSkill>& skill);
    // The latest end of a cast of "Skill1", "Skill2" or "Ult" (0 when none): no requested skill
    // starts before it.
    float ManualCastEnd() const;
    // True when `item` lies more than 1 unit ahead in the facing direction.
    bool Facing(const eng::Transform& item) const;

    // ---- IRoleController
    eng::Component& ControllerComponent() override { return *this; }
    bool AutoMove() const override { return autoMove; }
    int Direction() const override { return direction; }
    float ScaleBase() const override { return scaleBase; }
    float UsingSkillUninterruptable() const override { return usingSkillUninterruptable; }
    void ResetForSetup() override;

    // ---- ISkillCaster (what a cast asks of its caster)
    eng::Collider2D* TargetCollider() const override;
    void SetUsingSkill(float until) override { usingSkill = until; }
    void SetUsingSkillUninterruptable(float until) override { usingSkillUninterruptable = until; }
    void SetAutoMove(bool on) override { autoMove = on; }

    // ---- lifecycle
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    FloatingBar* Bar() const;
    void MirrorFloatingBar();
    void MakeTarget(Role& r);
    void Begin(const std::shared_ptr<RoleSkill>& skill, bool requested);
    // Sets the wish to move towards the nearest uncollected pickup; false when this unit does not
    // collect (not the controlled unit) or nothing lies on the field.
    bool SeekLoot();
    // Automatic control for one frame; false when the frame is over (target lost).
    bool AutoFrame(bool idle, bool& mayTurn);
    void PlayerFrame();
    void ApplyVelocity();
    void ApplyFacing();

    eng::Ref<Role> role_;
    float findTargetToMoveRate_ = 0;
    bool rotateFloatingBarTrigger_ = false;
    bool attackButtonLocked_ = false;
    float startPressAttackButton_ = 0;
    float damagedTime_ = 0;
    int animatorRunningSpeed_ = 0, animatorIdle_ = 0, animatorHitted_ = 0, animatorDeath_ = 0, animatorCombo_ = 0;
    std::weak_ptr<RoleSkill> lastStarted_;
    NearestSelector selector_;
};

} // namespace wg
