/*
 * An area that hurts what its collider touches, reused through the object pool. Awake saves the
 * template's values; each use then begins with one of the Init overloads, which sets the owner and
 * side through Start before Place reads them. After that the physics callbacks choose the targets:
 * a zero damageRate strikes on entry, a positive one strikes repeatedly during contact. Both lead
 * to Strike, which deals the damage and decides whether the hit effect and status effects follow.
 */
#include "skills/Damage.h"

#include <cmath>

#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/DeliveryUtil.h"
#include "skills/Missle.h"
#include "skills/SkillHooks.h"

namespace wg {

namespace {
float Now() { return eng::Time::time(); }
} // namespace

// Init overwrites damage and hitPrefab on every use, so the template's own values are saved here
// for later uses to fall back on.
void Damage::Awake() {
    Delivery::Awake();
    templateDamage_ = damage;
    templateHitPrefab_ = hitPrefab;
    templateLocal_ = transform().LocalPosition();
}

void Damage::Place() {
    Role* o = owner.Get();
    eng::Transform& t = transform();
    // Without a living reference to an owner, an area meant to be attached is placed as a free
    // one.
    attached_ = connectedToOwner && o;
    if (attached_) {
        t.SetParent(&o->transform(), false);
        if (randomDir && eng::Random::Range(0, 2) == 0) {
            eng::Vec3 s = t.LocalScale();
            t.SetLocalScale({-s.x, s.y, s.z});
        }
        t.SetLocalPosition({offsetX, offsetY, 0});
        return;
    }
    // A free area does not inherit the owner's transform, so the owner's size and facing are put
    // into its scale here.
    const float scale = o ? ConfigScaleOf(*o) * ScaleBaseOf(*o) : 1.f;
    const float dir = o ? static_cast<float>(DirectionOf(*o)) : 1.f;
    eng::Vec3 s{scale * dir, scale, scale};
    if (randomDir && eng::Random::Range(0, 2) == 0) s.x = -s.x;
    t.SetLocalScale(s);
    // The pooled root is placed by whoever took it; an area further down its template starts from
    // its template position each time, so the offset is added once per use, not once per reuse.
    const eng::Vec3 base = &gameObject() == Root() ? t.LocalPosition() : templateLocal_;
    t.SetLocalPosition({base.x + offsetX, base.y + offsetY, 0});
}

void Damage::Shake() const {
    if (camShakeAmt > 0 && SkillHooks::cameraShake) SkillHooks::cameraShake(camShakeAmt, camShakeLength);
}

void Damage::Start(InjuryType type_, Role* owner_, RoleSide targetSide_) {
    BeginUse();
    // Strike times left from the previous use would delay the first strikes of this one.
    lastTimeDamages.clear();
    type = type_;
    owner = eng::Ref<Role>(owner_);
    // The tag is copied so that side checks still work once the owner is gone.
    ownerTag_ = owner_ ? owner_->gameObject().Tag() : std::string();
    targetSide = targetSide_;
}

// The unnamed float is ignored. An empty hitPrefab_ selects the template's prefab, not the one
// left from the previous use.
void Damage::Init(InjuryType type_, float damage_, float, Role* owner_, const std::string& hitPrefab_,
                  eng::Vec2 canHitPoint, RoleSide targetSide_) {
    Start(type_, owner_, targetSide_);
    damage = damage_;
    hitPrefab = hitPrefab_.empty() ? templateHitPrefab_ : hitPrefab_;
    Place();
    if (rotateToTarget && owner_) {
        const eng::Vec2 s = SkillPointOf(*owner_)->Position().xy();
        float a = std::atan2(canHitPoint.y - s.y, canHitPoint.x - s.x) * eng::Mathf::Rad2Deg;
        // The area is already mirrored for direction -1, so its angle needs a half turn. A point
        // straight towards negative x gives 180, and 180 more makes a full turn: the mirrored area
        // stays level.
        if (DirectionOf(*owner_) == -1) a += 180;
        transform().SetRotation(a);
    }
    Shake();
    // An area without an UnspawnTimer lasts a single physics step.
    if (!gameObject().GetComponent<UnspawnTimer>()) ReturnRootAfter(eng::Time::fixedDeltaTime());
}

void Damage::Init(InjuryType type_, float damage_, Role* owner_, float timeToLife, RoleSide targetSide_) {
    Shake();
    Start(type_, owner_, targetSide_);
    // A nonzero template damage overrides the caller's: template 0 with 12 passed deals 12,
    // template 5 deals 5. The saved value is tested because damage itself may hold the previous
    // use's figure.
    damage = templateDamage_ == 0 ? damage_ : templateDamage_;
    hitPrefab = templateHitPrefab_;
    Place();
    ReturnRootAfter(timeToLife);
}

// Only an attached area ends early with its owner: when the owner is gone, has no HP left, or, if
// interruptable, was critted. Critted is compared for equality with the current time, so a crit
// counts only while the clock still shows its moment.
void Damage::Update() {
    if (!attached_ || Returning()) return;
    Role* o = owner.Get();
    if (!o || o->HP() <= 0 || (interruptable && o->roleState.Critted == Now())) ReturnRoot();
}

void Damage::OnDisable() {
    // An aura whose caster left the battle (returned to its pool while alive) goes inactive with
    // it; hand it back next frame rather than leave it inside the caster.
    if (!attached_ || Returning()) return;
    eng::GameObject* root = Root();
    Role* o = owner.Get();
    // A root that is still active itself was disabled through its parent. One switched off
    // directly, or no longer under the caster, is not the case handled here.
    if (!root->ActiveSelf() || !o || root->transform().Parent() != &o->transform()) return;
    // Being torn down with the scene: nothing to hand back to.
    if (!ObjectPoolManager::opm || root->IsPendingDestroy() || o->gameObject().IsPendingDestroy()) return;
    ObjectPoolManager::Unspawn(root, 0);
}

void Damage::OnTriggerEnter2D(eng::Collider2D& other) {
    if (damageRate != 0 || !Initialised()) return;
    const std::string& tag = other.gameObject().Tag();
    if (!AcceptsTag(targetSide, tag, ownerTag_)) return;
    Role* r = RoleOf(&other);
    if (!r || !r->IsAlive()) return;
    // Opponents are struck, while other accepted targets get the hit effect and status effects
    // without damage. With trigger set, either kind gets only the hit effect, whose prefab may
    // carry an area of its own.
    if (IsOpponent(targetSide, tag, ownerTag_)) {
        if (trigger) {
            ShowHitEffect(other);
            return;
        }
        Strike(other, *r);
    } else {
        ShowHitEffect(other);
        if (!trigger && r->Controller()) Effects(*r);
    }
}

void Damage::OnTriggerStay2D(eng::Collider2D& other) {
    if (!(damageRate > 0) || !Initialised()) return;
    // Each collider has its own clock, starting at 0, so a first contact strikes at once when the
    // game time already exceeds one interval. A damageRate of 2 leaves more than 0.5 s between
    // strikes.
    auto [it, fresh] = lastTimeDamages.try_emplace(other.Id(), 0.f);
    (void)fresh;
    const float now = Now();
    if (!(now > it->second + 1 / damageRate)) return;
    if (other.gameObject().Tag() == ownerTag_) return;
    Role* r = RoleOf(&other);
    if (!r || !r->IsAlive()) return;
    // Stamped only after the checks pass, so a rejected contact does not use up the interval.
    it->second = now;
    Strike(other, *r);
}

// A dodged or immune hit leaves no trace. A kill shows the hit effect and credits the owner if it
// still exists, but skips the combo break and status effects.
void Damage::Strike(eng::Collider2D& other, Role& r) {
    Role* o = owner.Get();
    const DamageResult res = r.DamageRole(type, damage, o);
    if (res == DamageResult::Dodge || res == DamageResult::Immune) return;
    ShowHitEffect(other);
    if (res == DamageResult::Kill) {
        if (o) o->AddKillMP();
        return;
    }
    BreakCombo(r);
    if (r.Controller()) Effects(r);
}

// The direction comes from the area's position and the target's, not from the caster's.
void Damage::Effects(Role& r) {
    const eng::Vec2 d = UnitVector(transform().Position().xy(), r.transform().Position().xy());
    ApplyEffects(r, effects, effectsValues, d, owner.Get(), damage);
}

void Damage::ShowHitEffect(eng::Collider2D& struck) {
    if (hitPrefab.empty()) return;
    eng::GameObject* fx = TakeFX(hitPrefab, "damage area " + Root()->Name());
    if (!fx) return;
    const eng::Vec3 at = transform().Position();
    const eng::Vec3 scale = transform().LossyScale();
    fx->transform().SetPosition({at.x + offsetX * scale.x, at.y + offsetY, at.z});
    fx->transform().SetRotation(0);
    fx->transform().SetLocalScale(scale);
    Damage* area = fx->GetComponentInChildren<Damage>();
    // This overload lets the prefab's own nonzero damage win and returns the effect after half a
    // second.
    if (area) area->Init(type, damage, owner.Get(), 0.5f, targetSide);
    // The effect was raised by offsetY above, so its capsule is shifted down by the same figure.
    if (auto* cap = fx->GetComponent<eng::CapsuleCollider2D>()) cap->SetOffset({0, -offsetY});
    if (Missle* m = fx->GetComponentInChildren<Missle>()) m->target = eng::Ref<eng::GameObject>(&struck.gameObject());
    // The area started above is itself a delivery object; it is initialised once.
    std::vector<IBullet*> bullets;
    fx->GetComponentsInChildren(bullets);
    for (IBullet* b : bullets) {
        // Skips the area already started, then initialises just the first other delivery object
        // found.
        if (b == static_cast<IBullet*>(area)) continue;
        b->Init(type, damage, 0, owner.Get(), "", struck.transform().Position().xy(), targetSide);
        break;
    }
}

void Damage::Fields(eng::FieldVisitor& v) {
    v.Field("damage", damage);
    v.Field("trigger", trigger);
    v.Field("damageRate", damageRate);
    v.Field("hitPrefab", hitPrefab);
    v.Field("offsetX", offsetX);
    v.Field("offsetY", offsetY);
    v.Field("type", type);
    EffectsField(v, "effects", effects);
    v.Field("effectsValues", effectsValues);
    v.Field("camShakeAmt", camShakeAmt);
    v.Field("camShakeLength", camShakeLength);
    v.Field("randomDir", randomDir);
    v.Field("rotateToTarget", rotateToTarget);
    v.Field("connectedToOwner", connectedToOwner);
    v.Field("interruptable", interruptable);
}

} // namespace wg
