/*
 * Runs one unit action from range test to effect. CanHit and CanAim query physics around the skill
 * point and leave their result in canHitPoint_, which the hit moment later uses as the aim. Use
 * does the immediate part of a cast, waits Delay seconds and calls HitMoment, which first decides
 * whether the cast was interrupted, then settles mana, moves the caster and takes one of three
 * branches: a delivery object, a direct MeleeStrike, or the hit effect placed as a delivery. The
 * start of the cast is not stored but derived from timeToFire, so timeToFire and Cooldown must
 * stay unchanged between the two steps.
 */
#include "skills/Skill.h"

#include <cmath>
#include <limits>

#include "combat/CombatHooks.h"
#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/DeliveryUtil.h"
#include "skills/IBullet.h"
#include "skills/ISkillCaster.h"
#include "skills/SkillHooks.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

namespace {

// The queries below pass equal width and height, which makes the capsule a circle, so this
// direction has no influence on the result.
constexpr auto kHorizontal = eng::CapsuleDirection2D::Horizontal;
// Query shapes never collapse to nothing, whatever the table says.
constexpr float kMinShape = 0.001f;

float Now() { return eng::Time::time(); }

// NaN, infinity, negatives and anything up to kMinShape become 0.001. Reach turns the same kinds
// of bad value into 0 instead, because a cast of zero length is still a usable query.
float ShapeSize(float v) { return std::isfinite(v) && v > kMinShape ? v : kMinShape; }
float Reach(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }

std::string Who(const Skill& s) {
    const Role* o = s.owner.Get();
    return "skill \"" + s.skillName + "\" of role " + (o ? std::to_string(o->Hero.tid) : std::string("?"));
}

// Hands the skill's figures to the delivery object on a freshly placed effect object.
void InitDelivery(eng::GameObject& obj, const Skill& s, InjuryType type, float power, Role* owner,
                  const std::string& hitFX, eng::Vec2 aim) {
    // The delivery component may sit on a child of the pooled root, so the search covers the
    // children too.
    IBullet* bullet = obj.GetComponentInChildren<IBullet>();
    if (!bullet) {
        WarnOnce("Effect template FX/" + obj.Name() + " used by " + Who(s) + " has no delivery component");
        // Nobody would ever return it otherwise.
        if (!obj.GetComponent<UnspawnTimer>()) ObjectPoolManager::Unspawn(&obj);
        return;
    }
    bullet->Init(type, power, s.bulletSpeed, owner, hitFX, aim, s.targetSide);
}

} // namespace

void InstallSkills() {
    Role::skillFactory = [] { return std::static_pointer_cast<RoleSkill>(std::make_shared<Skill>()); };
}

int Skill::direction() const {
    if (ownerController) return ownerController->Direction() < 0 ? -1 : 1;
    return 1;
}

// Falls back from the skill point to the owner's own position, and to the origin when there is
// neither.
eng::Vec2 Skill::SkillPointPos() const {
    if (skillPoint) return skillPoint->Position().xy();
    if (Role* o = owner.Get()) return o->transform().Position().xy();
    return {};
}

bool Skill::Ready() const { return Now() > timeToFire; }

bool Skill::Affordable() const {
    const Role* o = owner.Get();
    // gainMP is negative for a cost: -40 needs at least 40 MP. A skill that gains mana compares
    // against a negative number, so it passes with an empty bar.
    return o && o->MP() >= -gainMP;
}

eng::LayerMask Skill::GetLayerMask() const {
    switch (targetSide) {
    case RoleSide::Player:
    case RoleSide::Both: return eng::LayerMask::GetMask({"Enemy", "Player"});
    case RoleSide::Enemy: {
        // This side is relative to the owner, unlike the cases above. Without an owner, or with
        // one on neither side, the mask stays empty.
        const Role* o = owner.Get();
        if (!o) return {};
        if (o->Side == RoleSide::Enemy) return eng::LayerMask::GetMask({"Player"});
        if (o->Side == RoleSide::Player) return eng::LayerMask::GetMask({"Enemy"});
        return {};
    }
    default: return {};
    }
}

std::vector<eng::Collider2D*> Skill::RangedCandidates() const {
    // A diameter, hence the doubling: Distance 5 and Radius 0.4 give 10.8. The circle is centred
    // on the skill point and also covers units behind the caster, so callers must check facing
    // themselves where it matters.
    const float size = ShapeSize((Reach(Distance) + Reach(Radius)) * 2);
    return eng::Physics2D::OverlapCapsuleAll(SkillPointPos(), {size, size}, kHorizontal, 0, GetLayerMask());
}

bool Skill::CanHit() {
    const eng::Vec2 sp = SkillPointPos();
    canHitPoint_ = sp + eng::Vec2{0, 100};
    if (!owner) return false;
    if (BulletFX.empty()) {
        const float w = ShapeSize(Radius * 2);
        auto hit = eng::Physics2D::CapsuleCast(sp, {w, w}, kHorizontal, 0, {static_cast<float>(direction()), 0},
                                               Reach(Distance), GetLayerMask());
        // The single cast reports just the first collider in its path, so a dead unit there gives
        // false without looking at those behind it.
        if (!hit) return false;
        Role* r = RoleOf(hit->collider);
        if (!r || !r->IsAlive()) return false;
        canHitPoint_ = hit->point;
        return true;
    }
    eng::Collider2D* target = TargetColliderOf(ownerController);
    if (!target) return false;
    for (eng::Collider2D* col : RangedCandidates()) {
        if (col != target) continue;
        const eng::Vec2 p = col->ClosestPoint(sp);
        const eng::Vec2 u = UnitVector(p, sp);
        Role* r = RoleOf(col);
        // The arcsine of the unit vector's height is the angle above or below the horizontal, and
        // fabs makes up and down alike. With Radius 0.5, a height of 0.4 (0.41 rad) passes and 0.5
        // (0.52 rad) does not. Clamp keeps rounding from pushing asin out of its domain. Left and
        // right are not told apart here.
        if (std::fabs(std::asin(eng::Mathf::Clamp(u.y, -1, 1))) < Radius && r && r->IsAlive()) {
            canHitPoint_ = p;
            return true;
        }
        return false;
    }
    return false;
}

bool Skill::CanAim() {
    const eng::Vec2 sp = SkillPointPos();
    canHitPoint_ = sp + eng::Vec2{0, 100};
    Role* o = owner.Get();
    if (BulletFX.empty() || !o) return false;
    const eng::Vec3 own = o->transform().Position();
    const int dir = direction();
    eng::Collider2D* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (eng::Collider2D* col : RangedCandidates()) {
        const eng::Vec3 at = col->transform().Position();
        // Multiplying by the facing makes "in front" positive on both sides. Facing left from x =
        // 5, a unit at x = 3 gives 2 and counts, while one at 4.5 gives 0.5 and is skipped.
        if ((at.x - own.x) * static_cast<float>(dir) <= 1) continue;  // not in front
        const float d = eng::Vec3::Distance(at, own);
        if (d < bestDistance) {
            bestDistance = d;
            best = col;
        }
    }
    if (!best) return false;
    Role* r = RoleOf(best);
    if (!r || !r->IsAlive()) return false;
    canHitPoint_ = best->ClosestPoint(sp);
    return true;
}

// Everything up to the wait runs in one go, so the skill stops being Ready before other code can
// test it again. The owner can vanish during the wait, which is why HitMoment looks it up afresh.
eng::Routine Skill::Use() {
    // The routine's frame keeps the skill alive until the hit moment is over.
    const std::shared_ptr<Skill> self = weak_from_this().lock();
    Role* o = owner.Get();
    if (!o) co_return;
    if (eng::Animator* a = o->RoleAnimator()) a->SetTrigger(skillName);
    const float now = Now();
    timeToFire = now + Cooldown;
    lastCastEndTime = now + castTime;
    if (stopWhenUse) SetUsingSkill(ownerController, lastCastEndTime);
    if (!interruptable) SetUsingSkillUninterruptable(ownerController, lastCastEndTime);
    if (SkillHooks::skillCast) SkillHooks::skillCast(*this);
    eng::audio::Play(sound::SkillSound(o->ID(), skillName, !BulletFX.empty()));
    co_await eng::WaitForSeconds{Delay};
    HitMoment();
}

void Skill::HitMoment() {
    Role* o = owner.Get();
    if (!o) return;
    // A cast at time 10 with Cooldown 5 set timeToFire to 15, so this yields 10 again. A critical
    // hit taken at 10.3 then falls inside the cast.
    const float start = timeToFire - Cooldown;
    // Only the critical hit depends on interruptable; being immobilized or out of HP cancels every
    // cast. This comes before the mana change, so a cancelled cast costs nothing.
    if ((interruptable && o->roleState.Critted >= start) || o->roleState.Immobilized >= start || o->HP() <= 0) {
        timeToFire = 0;  // interrupted: ready again at once
        if (SkillHooks::skillResolved) SkillHooks::skillResolved(*this, true);
        return;
    }
    if (SkillHooks::skillResolved) SkillHooks::skillResolved(*this, false);
    if (gainMP > 0) o->SetMP(o->MP() + gainMP);
    else if (gainMP < 0) o->SetMP(o->MP() + gainMP * (1 - o->Attributes.ManaCostReduction() / 100));

    const int dir = direction();
    // Above 1 the caster is teleported, with the rigidbody moved along the facing if TeleportBy
    // reports failure; from 0 to 1 it jumps; zero or less leaves it in place.
    if (moveDistance > 1) {
        if (!TeleportBy(ownerController, moveDistance))
            if (eng::Rigidbody2D* rb = o->Body()) rb->MovePosition(rb->Position() + eng::Vec2{dir * moveDistance, 0});
    } else if (moveDistance > 0) {
        JumpBy(ownerController, moveDistance);
    }
    if (camShakeAmt > 0 && SkillHooks::cameraShake) SkillHooks::cameraShake(camShakeAmt, camShakeLength);

    const float ap = type == InjuryType::AbilityPower ? o->Attributes.AbilityPower() : 0.f;
    const float power = (o->Attributes.AttackDamage() + ap) * Damage;
    const eng::Vec2 sp = SkillPointPos();
    if (!BulletFX.empty()) {
        // An automatic cast that nobody requested keeps the point found by the earlier test.
        // Otherwise CanAim picks a fresh one, and on failure its placeholder is replaced by a
        // point straight ahead: from (2, 1), facing left with Distance 6, that is (-4, 1).
        if ((!autoUse || requested) && !CanAim()) canHitPoint_ = {sp.x + Distance * static_cast<float>(dir), sp.y};
        eng::GameObject* fx = TakeFX(BulletFX, Who(*this));
        if (!fx) return;
        fx->transform().SetPosition(skillPoint ? skillPoint->Position() : o->transform().Position());
        InitDelivery(*fx, *this, type, power, o, HitFX, canHitPoint_);
    } else if (Damage > 0) {
        MeleeStrike(power);
    } else if (!HitFX.empty()) {
        canHitPoint_ = {sp.x + Distance * static_cast<float>(dir), sp.y};
        eng::GameObject* fx = TakeFX(HitFX, Who(*this));
        if (!fx) return;
        fx->transform().SetPosition({canHitPoint_.x, canHitPoint_.y, o->transform().Position().z});
        // The hit effect is itself the delivery here, so it gets an empty name for its own hit
        // effect.
        InitDelivery(*fx, *this, type, power, o, "", canHitPoint_);
    }
}

void Skill::MeleeStrike(float power) {
    Role* o = owner.Get();
    if (!o) return;
    const eng::Vec2 sp = SkillPointPos();
    // The strike widens along the combo: Radius 0.5 gives width 1 at combo 0 and 3 at combo 2.
    const float w = ShapeSize(Radius * 2 * static_cast<float>(comboCurrent() + 1));
    const std::vector<eng::RaycastHit2D> hits = eng::Physics2D::CapsuleCastAll(
        sp, {w, w}, kHorizontal, 0, {static_cast<float>(direction()), 0}, Reach(Distance), GetLayerMask());
    if (hits.empty()) {
        setComboCurrent(0);
        return;
    }
    // Raised after the capsule was sized but before damage is dealt, so the first strike of a
    // chain already multiplies power by 2. A strike that touches nothing resets the count instead.
    setComboCurrent(comboCurrent() + 1);
    const std::string& ownerTag = o->gameObject().Tag();
    for (const eng::RaycastHit2D& hit : hits) {
        Role* r = RoleOf(hit.collider);
        if (!r || !r->IsAlive()) continue;
        if (!HitFX.empty()) {
            if (eng::GameObject* fx = TakeFX(HitFX, Who(*this))) {
                float lift = 0;
                if (auto* cap = dynamic_cast<eng::CapsuleCollider2D*>(hit.collider))
                    lift = std::fabs(cap->Size().x * cap->transform().LocalScale().x);
                fx->transform().SetPosition({hit.point.x, hit.point.y + lift, 0});
                fx->transform().SetRotation(0);
                fx->transform().SetLocalScale(o->transform().LocalScale());
                ObjectPoolManager::Unspawn(fx, 0.1f);
            }
        }
        if ((index > 0 || comboCurrent() == 5) && CombatHooks::isControlledUnit && CombatHooks::isControlledUnit(*o) &&
            SkillHooks::sloMo)
            SkillHooks::sloMo();
        DamageResult result = DamageResult::None;
        const std::string& tag = hit.collider->gameObject().Tag();
        // The mask may also let in units that are not opponents. Their result stays None: they
        // take no damage and keep their combo, but still receive the effects below.
        if (IsOpponent(targetSide, tag, ownerTag)) {
            result = r->DamageRole(type, power * static_cast<float>(comboCurrent() + 1), o);
            // A dodge or immunity also spares the unit the combo break and the effects; a kill
            // skips them too, after giving the owner its kill mana.
            if (result == DamageResult::Dodge || result == DamageResult::Immune) continue;
            if (result == DamageResult::Kill) {
                o->AddKillMP();
                continue;
            }
        }
        if (result != DamageResult::None) BreakCombo(*r);
        const eng::Vec2 d = UnitVector(o->transform().Position().xy(), r->transform().Position().xy());
        ApplyEffects(*r, effects, effectsValues, d, o, power);
    }
    // Starts the chain over once its length is reached: with combo 3 the count runs 1, 2, 3 and
    // back to 0.
    if (comboCurrent() >= combo) setComboCurrent(0);
}

} // namespace wg
