#include "combat/RoleController.h"

#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "combat/RoleSkill.h"
#include "data/Const.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/PlayerControls.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace wg {

namespace {

float Now() { return eng::Time::time(); }

float Sign0(float v) { return v > 0 ? 1.f : v < 0 ? -1.f : 0.f; }

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A configured scale of 0, negative or not finite counts as none.
float UsableScale(float s) { return std::isfinite(s) && s > 0 ? s : 1.f; }

bool Affordable(const Role& r, const RoleSkill& s) { return r.MP() >= -s.gainMP; }

// A cast of the unit has yet to reach its hit moment.
bool HitMomentPending(const Role& r, float now) {
    for (const auto& s : r.skills)
        if (s && s->timeToFire > 0 && now <= s->timeToFire - s->Cooldown + s->Delay) return true;
    return false;
}

// The two bodies share some width, or all but touch across: one stands above or below the other,
// and moving up or down it would push the other along (corners in contact push upright).
bool Overlap(const eng::Bounds2D& a, const eng::Bounds2D& b) {
    constexpr float kClearance = 0.05f;
    return a.max.x + kClearance > b.min.x && b.max.x + kClearance > a.min.x;
}

eng::Vec2 SkillPoint(const RoleSkill& s, eng::Vec2 fallback) {
    return s.skillPoint ? s.skillPoint->Position().xy() : fallback;
}

} // namespace

void RoleController::ResetHooks() {
    battleUnits = nullptr;
    joystickControls = nullptr;
    showAutoAttack = nullptr;
    skillStarted = nullptr;
}

// ---- creation ----------------------------------------------------------------------------------

void RoleController::Awake() {
    if (scaleBase == 0) scaleBase = std::fabs(transform().LocalScale().x);
    eng::GameObject& go = gameObject();
    roleCollider = eng::Ref<eng::CapsuleCollider2D>(go.GetComponent<eng::CapsuleCollider2D>());
    roleRB = eng::Ref<eng::Rigidbody2D>(go.GetComponent<eng::Rigidbody2D>());
    if (!roleAnimator) roleAnimator = eng::Ref<eng::Animator>(go.GetComponent<eng::Animator>());
    role_ = eng::Ref<Role>(go.GetComponent<Role>());
    selector_.Caster = role_;
    if (autoMove) FindTarget();
    damagedTime_ = 0;
    if (eng::Animator* a = roleAnimator.Get())
        for (const auto& clip : a->Clips())
            if (clip && EndsWith(clip->name, "Damaged")) {
                damagedTime_ = clip->length;
                break;
            }
    MirrorFloatingBar();
}

void RoleController::Start() {
    animatorRunningSpeed_ = eng::Animator::StringToHash("RunningSpeed");
    animatorIdle_ = eng::Animator::StringToHash("Idle");
    animatorHitted_ = eng::Animator::StringToHash("Hitted");
    animatorDeath_ = eng::Animator::StringToHash("Death");
    animatorCombo_ = eng::Animator::StringToHash("Combo");
}

void RoleController::Fields(eng::FieldVisitor& v) {
    v.Field("targetDistance", targetDistance);
    v.Field("zDistance", zDistance);
    v.Field("RunSpeed", RunSpeed);
    v.Field("autoMove", autoMove);
    v.Field("roleAnimator", roleAnimator);
    v.Field("tailAnchor", tailAnchor);
    v.Field("tailRigidbody", tailRigidbody);
    v.Field("Size", Size);
    v.Field("direction", direction);
    v.Field("scaleBase", scaleBase);
}

void RoleController::ResetForSetup() {
    targetToMove.Reset();
    targetRole.Reset();
    targetCollider.Reset();
    direction = 1;
    movementInput = {};
    if (eng::Rigidbody2D* rb = roleRB.Get()) rb->SetVelocity({0, 0});
    rotateFloatingBarTrigger_ = Bar() != nullptr;
}

FloatingBar* RoleController::Bar() const {
    Role* r = role_.Get();
    return r ? r->floatingBar.Get() : nullptr;
}

void RoleController::MirrorFloatingBar() {
    FloatingBar* bar = Bar();
    if (!bar) return;
    eng::Vec3 s = bar->transform().LocalScale();
    s.x = direction == -1 ? -std::fabs(s.x) : std::fabs(s.x);
    bar->transform().SetLocalScale(s);
}

// ---- targets -----------------------------------------------------------------------------------

void RoleController::MakeTarget(Role& r) {
    targetToMove = eng::Ref<eng::GameObject>(&r.gameObject());
    targetRole = eng::Ref<Role>(&r);
    targetCollider = eng::Ref<eng::CapsuleCollider2D>(r.gameObject().GetComponent<eng::CapsuleCollider2D>());
}

void RoleController::FindTarget() {
    const float now = Now();
    if (!(now > findTargetToMoveRate_)) return;
    findTargetToMoveRate_ = now + kTargetSearchRate;
    Role* self = role_.Get();
    if (!self || !battleUnits) return;
    const std::vector<eng::Ref<eng::GameObject>>* units = battleUnits();
    if (!units) return;
    const int side = static_cast<int>(self->Side);
    Role* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (const auto& ref : *units) {
        eng::GameObject* go = ref.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        Role* other = go->GetComponent<Role>();
        if (!other || other == self || static_cast<int>(other->Side) + side != 0 || !other->IsAlive()) continue;
        const float score = selector_.Select(*go);
        if (!best || score > bestScore) {
            best = other;
            bestScore = score;
        }
    }
    if (best) MakeTarget(*best);
}

void RoleController::SetTarget(Role* r) {
    Role* self = role_.Get();
    if (!r || !self || r == self) return;
    if (static_cast<int>(r->Side) + static_cast<int>(self->Side) != 0) return;
    if (!r->gameObject().ActiveInHierarchy() || !r->IsAlive()) return;
    MakeTarget(*r);
}

eng::Collider2D* RoleController::TargetCollider() const { return targetCollider.Get(); }

bool RoleController::TargetLost() const {
    eng::GameObject* t = targetToMove.Get();
    Role* r = targetRole.Get();
    return !t || !t->ActiveInHierarchy() || !r || !r->IsAlive();
}

bool RoleController::Facing(const eng::Transform& item) const {
    const float dx = item.Position().x - transform().Position().x;
    return direction == 1 ? dx > 1 : dx < -1;
}

// ---- moves -------------------------------------------------------------------------------------

void RoleController::Jump(float distance, eng::Vec2 dir) {
    if (eng::Rigidbody2D* rb = roleRB.Get()) rb->SetVelocity({0, 0});
    if (Role* r = role_.Get()) r->roleState.Jump = Now() + kJumpTime;
    const eng::Vec2 d = dir.Normalized();
    movementInput = {d.x * distance * kJumpSpeed, d.y * distance * kJumpSpeed / 3};
}

void RoleController::Jump(float distance) { Jump(distance, {static_cast<float>(direction), 0}); }

void RoleController::Teleport(float distance) {
    const eng::Vec2 step{static_cast<float>(direction) * distance, 0};
    if (eng::Rigidbody2D* rb = roleRB.Get()) {
        rb->MovePosition(rb->Position() + step);
    } else {
        eng::Vec3 p = transform().Position();
        transform().SetPosition({p.x + step.x, p.y, p.z});
    }
}

// ---- every frame -------------------------------------------------------------------------------

float RoleController::ManualCastEnd() const {
    float castEnd = 0;
    if (const Role* r = role_.Get())
        for (const auto& s : r->skills)
            if (s && (s->skillName == "Skill1" || s->skillName == "Skill2" || s->skillName == "Ult"))
                castEnd = std::max(castEnd, s->lastCastEndTime);
    return castEnd;
}

void RoleController::StartSkill(const std::shared_ptr<RoleSkill>& skill) { Begin(skill, false); }

void RoleController::RequestSkill(const std::shared_ptr<RoleSkill>& skill) { Begin(skill, true); }

void RoleController::Begin(const std::shared_ptr<RoleSkill>& skill, bool requested) {
    // Marked before the routine starts: a cast without delay reaches its hit moment at once.
    skill->requested = requested;
    lastStarted_ = skill;
    StartRoutine(skill->Use());
    if (skillStarted) skillStarted(*this, *skill);
}

void RoleController::Update() {
    Role* r = role_.Get();
    if (!r) return;
    // 1. Buffs first: they may end a control effect this very frame.
    r->UpdateBuffs();
    // 2. The dead stand still and leave the physics world.
    if (r->HP() <= 0) {
        if (eng::Rigidbody2D* rb = roleRB.Get()) {
            rb->SetVelocity({0, 0});
            rb->SetSimulated(false);
        }
        return;
    }
    // 3. Frozen, stunned or in mid-jump: the physics step moves the unit.
    const float now = Now();
    if (now < r->roleState.Immobilized || now < r->roleState.Jump) return;
    // 4.
    bool idle = true;
    if (eng::Animator* a = roleAnimator.Get()) {
        const std::string_view clip = a->GetCurrentClipName();
        idle = clip.empty() || EndsWith(clip, "Idle") || EndsWith(clip, "Move");
    }
    // 5.
    bool mayTurn = true;
    if (autoMove) {
        if (!AutoFrame(idle, mayTurn)) return;
    } else {
        PlayerFrame();
    }
    // 6. Casting, or stunned by a critical hit: no moving and no turning. A unit never hit
    // critically (time 0) is not stunned in the first moments of the game.
    const bool hitStun = r->roleState.Critted > 0 && now < r->roleState.Critted + damagedTime_;
    if (now < usingSkill || hitStun) {
        movementInput = {};
        return;
    }
    if (!mayTurn) return;
    int turnTo = direction;
    if (direction == 1 && movementInput.x < 0) turnTo = -1;
    else if (direction == -1 && movementInput.x > 0) turnTo = 1;
    if (turnTo != direction) {
        direction = turnTo;
        if (Bar()) rotateFloatingBarTrigger_ = true;
    }
}

bool RoleController::AutoFrame(bool idle, bool& mayTurn) {
    Role& r = *role_;
    // a.
    if (TargetLost()) {
        movementInput = {};
        FindTarget();
        SeekLoot();
        return false;
    }
    const float now = Now();
    if (eng::Vec2::Distance(targetToMove->transform().Position().xy(), transform().Position().xy()) > kLootSafeDistance &&
        SeekLoot())
        return false;
    // b. Front points: the side of each body that faces the other.
    const eng::Vec3 pos = transform().Position();
    const eng::CapsuleCollider2D* own = roleCollider.Get();
    const eng::Vec2 ownOffset = own ? own->Offset() : eng::Vec2{};
    const float ownWidth = own ? own->Size().x : 0.f;
    const eng::Vec2 ownFront{pos.x + ownOffset.x + ownWidth * scaleBase * 0.5f * static_cast<float>(direction),
                             pos.y + ownOffset.y};

    const eng::Vec3 tpos = targetToMove->transform().Position();
    const eng::CapsuleCollider2D* tc = targetCollider.Get();
    const eng::Vec2 tOffset = tc ? tc->Offset() : eng::Vec2{};
    const eng::Vec2 tSize = tc ? tc->Size() : eng::Vec2{};
    IRoleController* tctrl = targetRole->Controller();
    const float tdir = tctrl ? static_cast<float>(tctrl->Direction()) : 1.f;
    const eng::Vec2 targetFront{tpos.x + tOffset.x + tSize.x * 0.5f * -tdir, tpos.y + tOffset.y};
    const eng::Vec2 u = (targetFront - ownFront).Normalized();

    // c. Skill choice.
    auto inReach = [&](const RoleSkill& s) {
        const eng::Vec2 sp = SkillPoint(s, pos.xy());
        const eng::Vec2 p = tc ? tc->ClosestPoint(sp) : tpos.xy();
        return s.Distance + s.Radius >= eng::Vec2::Distance(sp, p);
    };
    std::shared_ptr<RoleSkill> chosen, attack;
    for (const auto& s : r.skills) {
        if (!s) continue;
        if (s->skillName == "Attack") attack = s;
        if (s->autoUse && Affordable(r, *s) && inReach(*s) && now > s->timeToFire) {
            chosen = s;
            break;
        }
    }
    if (!chosen && attack && attack->autoUse && Affordable(r, *attack) && inReach(*attack)) chosen = attack;

    // d, e.
    if (std::fabs(u.y) <= tSize.y / 10 && std::fabs(u.x) <= tSize.x / 10) {
        movementInput = {};
    } else {
        // With a skill in reach the unit only lines up vertically.
        const eng::Vec2 v = chosen ? eng::Vec2{0.01f * Sign0(u.x), Sign0(u.y)}.Normalized() : u;
        movementInput = v * (RunSpeed * Const::globalRunningSpeed);
        if (r.Side == RoleSide::Enemy) movementInput = movementInput / Const::automoveSpeedDiv;
    }
    // f. In reach of an attack that is cooling down: wait for it.
    const std::shared_ptr<RoleSkill> reached = chosen;
    if (chosen && chosen->skillName == "Attack" && now <= chosen->timeToFire) {
        movementInput = {};
        chosen.reset();
    }
    // The skill in reach cannot strike from where the unit stands, and the controller's own moves
    // would never change that. Right above or below the target, the bodies (all but) overlapping
    // across, skills reach sideways and lining up only pushes the target along the field: the unit
    // steps aside. Level with the target, a big target's rounded foot can lie within the reach
    // measured from the feet yet outside what the skill covers: too close for a ranged skill's aim,
    // which the unit backs away from, or too far for a melee strike along the ground, which it
    // closes. Tested only between casts: the test aims the skill anew.
    bool backAway = false;
    if (reached && own && tc && idle && !HitMomentPending(r, now) && !reached->CanHit()) {
        const float ownMiddle = own->Bounds().Center().x, targetMiddle = tc->Bounds().Center().x;
        const bool level = std::fabs(targetFront.y - ownFront.y) <= tSize.y / 10;
        float across = 0;
        if (Overlap(own->Bounds(), tc->Bounds())) {
            across = ownMiddle != targetMiddle ? Sign0(ownMiddle - targetMiddle) : static_cast<float>(-direction);
            backAway = true;
        } else if (level && !reached->BulletFX.empty()) {
            across = Sign0(ownMiddle - targetMiddle);
            backAway = true;
        } else if (level) {
            across = Sign0(targetMiddle - ownMiddle);
        }
        if (across != 0) {
            movementInput = eng::Vec2{across, 0} * (RunSpeed * Const::globalRunningSpeed);
            if (r.Side == RoleSide::Enemy) movementInput = movementInput / Const::automoveSpeedDiv;
            chosen.reset();
        }
    }
    // g. Turn only when the target lies on the same side of the unit's front and back.
    const float a = u.x >= 0 ? 1.f : -1.f;
    const float ownBack = pos.x + ownOffset.x - ownWidth * scaleBase * 0.5f * static_cast<float>(direction);
    const float c = tpos.x + tOffset.x - ownBack >= 0 ? 1.f : -1.f;
    mayTurn = a == c && !backAway;
    // h.
    if (chosen && idle && chosen->CanHit()) {
        movementInput = {};
        StartSkill(chosen);
    }
    return true;
}

bool RoleController::SeekLoot() {
    Role* r = role_.Get();
    if (!r || r->Side != RoleSide::Player || !CombatHooks::isControlledUnit || !CombatHooks::isControlledUnit(*r))
        return false;
    const eng::Vec2 own = transform().Position().xy();
    const CoinObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const CoinObject* c : eng::World::FindObjectsOfType<CoinObject>()) {
        if (!c->reward || !c->gameObject().ActiveInHierarchy()) continue;
        const float d = eng::Vec2::Distance(c->transform().Position().xy(), own);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    if (!best) return false;
    const eng::Vec2 u = best->transform().Position().xy() - own;
    movementInput = u.Magnitude() > 0.05f ? u.Normalized() * (RunSpeed * Const::globalRunningSpeed) : eng::Vec2{};
    const int turnTo = movementInput.x > 0 ? 1 : movementInput.x < 0 ? -1 : direction;
    if (turnTo != direction) {
        direction = turnTo;
        if (Bar()) rotateFloatingBarTrigger_ = true;
    }
    return true;
}

void RoleController::PlayerFrame() {
    Role& r = *role_;
    const float now = Now();
    enum class Request { None, Attack, Skill1, Skill2, Ult };
    Request request = Request::None;
    if (eng::Input::HasKeyboard()) {
        // p. The attack key; held long enough it locks automatic attacking on.
        bool attack = false;
        if (eng::Input::GetKeyDown(eng::Key::V)) {
            startPressAttackButton_ = now;
            attackButtonLocked_ = false;
        }
        if (eng::Input::GetKey(eng::Key::V)) {
            attack = true;
            if (now - startPressAttackButton_ > kAttackLockHold) attackButtonLocked_ = true;
        }
        if (attackButtonLocked_ && !attack)
            for (const auto& s : r.skills)
                if (s && s->skillName == "Attack" && (s->BulletFX.empty() ? s->CanHit() : s->CanAim())) {
                    attack = true;
                    break;
                }
        // q. One request a frame, the ultimate first.
        if (eng::Input::GetKeyDown(eng::Key::Z)) request = Request::Ult;
        else if (eng::Input::GetKeyDown(eng::Key::X)) request = Request::Skill2;
        else if (eng::Input::GetKeyDown(eng::Key::C)) request = Request::Skill1;
        else if (attack) request = Request::Attack;
    }
    if (showAutoAttack) showAutoAttack(attackButtonLocked_);

    // r. No manual skill starts while skill 1, skill 2 or the ultimate is still being cast.
    if (request != Request::None) {
        const float castEnd = ManualCastEnd();
        auto matches = [request](const std::string& name) {
            switch (request) {
            case Request::Attack: return name == "Attack";
            case Request::Skill1: return name == "Skill1";
            case Request::Skill2: return name == "Skill2";
            case Request::Ult: return name == "Ult";
            case Request::None: break;
            }
            return false;
        };
        if (castEnd < now)
            for (const auto& s : std::vector<std::shared_ptr<RoleSkill>>(r.skills))
                if (s && !s->autoUse && now > s->timeToFire && Affordable(r, *s) && matches(s->skillName))
                    RequestSkill(s);
    }

    // s. The stick, as a direction.
    movementInput = {};
    if (joystickControls)
        if (eng::PlayerControls* controls = joystickControls())
            movementInput = controls->Player().Movement().ReadValue<eng::Vec2>().Normalized();
}

// ---- every physics step ------------------------------------------------------------------------

void RoleController::FixedUpdate() {
    const float step = eng::Time::fixedDeltaTime();
    // 1. The tail trails its anchor.
    if (eng::Rigidbody2D* tail = tailRigidbody.Get())
        if (eng::GameObject* anchor = tailAnchor.Get())
            tail->MovePosition(anchor->transform().Position().xy() + tail->Velocity() * step);

    Role* r = role_.Get();
    const float now = Now();
    eng::Animator* anim = roleAnimator.Get();
    // 2.
    if (r && now < r->roleState.Immobilized) {
        if (anim) anim->SetFloat(animatorRunningSpeed_, 0);
        return;
    }
    eng::CapsuleCollider2D* collider = roleCollider.Get();
    // 3. A jump passes through other units.
    if (r && now < r->roleState.Jump) {
        if (eng::Rigidbody2D* rb = roleRB.Get()) rb->SetVelocity(movementInput * step);
        if (collider && collider->enabled()) collider->SetEnabled(false);
        return;
    }
    // 4.
    if (collider && !collider->enabled()) collider->SetEnabled(true);
    ApplyVelocity();
    ApplyFacing();
}

void RoleController::ApplyVelocity() {
    eng::Vec3 p = transform().Position();
    if (p.z != p.y) transform().SetPosition({p.x, p.y, p.y});
    const float s = RunSpeed * Const::globalRunningSpeed;
    const float lo = std::min(-3 * s, 3 * s), hi = std::max(-3 * s, 3 * s);
    const float vx = eng::Mathf::Clamp(movementInput.x * s * 3, lo, hi);
    const float vy = eng::Mathf::Clamp(movementInput.y * s, std::min(-s, s), std::max(-s, s));
    if (eng::Rigidbody2D* rb = roleRB.Get()) rb->SetVelocity({vx, vy});
    if (eng::Animator* a = roleAnimator.Get()) {
        // A unit that cannot run shows no running at all.
        const float speed = RunSpeed != 0 ? eng::Vec2{vx, vy}.Magnitude() / (RunSpeed * 3) : 0.f;
        a->SetFloat(animatorRunningSpeed_, std::isfinite(speed) ? speed : 0.f);
    }
}

void RoleController::ApplyFacing() {
    Role* r = role_.Get();
    const float configScale = r ? UsableScale(r->Config.Scale) : 1.f;
    const float f = (Size + zDistance) * configScale * scaleBase;
    const eng::Vec3 want{f * static_cast<float>(direction), f, configScale * scaleBase};
    if (!(transform().LocalScale() == want)) transform().SetLocalScale(want);
    if (rotateFloatingBarTrigger_) {
        rotateFloatingBarTrigger_ = false;
        MirrorFloatingBar();
    }
}

} // namespace wg
