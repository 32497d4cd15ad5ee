/*
 * Flies a bullet and its ground shadow to an aim point or a homing target, and turns contacts into
 * damage, buffs and hit effects. Init sets the root's scale before it reads startPos, then takes
 * the first FlightStep itself; Update repeats the step until landing. The return flag and
 * bulletArrived together hold the state: not returning means in flight, returning with a zero
 * bulletArrived means spent, and returning with a nonzero one means landed, when Touch still
 * accepts contacts. Of the two trigger callbacks, triggerOnlyWhenArrived selects the one that
 * counts.
 */
#include "skills/Projectile.h"

#include <cmath>

#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "skills/Damage.h"
#include "skills/DeliveryUtil.h"
#include "skills/Missle.h"
#include "runtime/Debug.h"

namespace wg {

namespace {
float Now() { return eng::Time::time(); }
constexpr float kLifetime = 30;
} // namespace

void OrientAlong(eng::Transform& t, float x, float y) {
    eng::Vec3 s = t.LocalScale();
    if (x * x + y * y < 1e-10f) {
        t.SetLocalRotation(0);
        s.y = std::fabs(s.y);
        t.SetLocalScale(s);
        return;
    }
    t.SetLocalRotation(std::atan2(y, x) * eng::Mathf::Rad2Deg);
    // An angle beyond 90 degrees would show the picture upside down, so y is mirrored for a
    // leftward x: (-1, 0) gives 180 degrees and a negative y scale. Taking fabs first keeps
    // repeated calls from flipping it back.
    s.y = x < 0 ? -std::fabs(s.y) : std::fabs(s.y);
    t.SetLocalScale(s);
}

void Projectile::Awake() {
    Delivery::Awake();
    if (eng::TrailRenderer* t = trail.Get()) {
        // Init multiplies from these bases; scaling the current values instead would change the
        // streak further with every reuse.
        trailWidthBase = t->widthMultiplier;
        trailTimeBase = t->time;
    }
    missle = GetComponent<Missle>();
    templateHitPrefab_ = hitPrefab;
    templateSpeed_ = speed;
}

eng::Transform* Projectile::BulletT() {
    eng::GameObject* b = bullet.Get();
    return b ? &b->transform() : &transform();
}

void Projectile::Init(InjuryType type_, float damage_, float speed_, Role* owner_, const std::string& hitPrefab_,
                      eng::Vec2 canHitPoint, RoleSide targetSide_) {
    BeginUse();
    eng::TrailRenderer* streak = trail.Get();
    if (streak) streak->emitting = false;
    bulletArrived = 0;
    const eng::Vec2 s = owner_ ? SkillPointOf(*owner_)->Position().xy() : transform().Position().xy();
    float dx = canHitPoint.x - s.x;
    float dy = canHitPoint.y - s.y;
    direction = dx < 0 ? -1 : 1;
    if (distanceScale > 0 && distanceScale > std::fabs(dx)) {
        // A near target is overshot along the same line to a fixed distance; straight above or
        // below the muzzle there is no line to follow, so it flies level.
        arcHeight = 0;
        // The slope stays the same: with distanceScale 10 and an offset of (-2, 1), dy becomes 1 *
        // |10 / -2| = 5 and dx becomes -10.
        dy = dx != 0 ? dy * std::fabs(distanceScale / dx) : 0.f;
        dx = distanceScale * static_cast<float>(direction);
    } else {
        arcHeight = arc ? std::sqrt(dx * dx + dy * dy) / 3 : 0.f;
    }
    ownerScale_ = owner_ ? ConfigScaleOf(*owner_) : 1.f;
    if (streak) {
        // A bigger caster leaves a wider and longer streak.
        const float grow = ownerScale_ * (owner_ ? ScaleBaseOf(*owner_) : 1.f);
        streak->widthMultiplier = trailWidthBase * grow;
        streak->time = trailTimeBase * grow;
    }
    eng::GameObject* root = Root();
    // The negative x scale mirrors everything below the root for a left shot. A projectile that is
    // its own root keeps its scale.
    if (root != &gameObject())
        root->transform().SetLocalScale({ownerScale_ * static_cast<float>(direction), ownerScale_, ownerScale_});
    eng::Transform* b = BulletT();
    if (b != &transform()) b->SetLocalPosition({offsetX, offsetY, 0});
    transform().SetLocalPosition({shadowXoffset + offsetX, 0, 0});
    if (eng::GameObject* sh = shadow.Get()) sh->transform().SetLocalPosition({shadowXoffset + offsetX, 0, 0});

    damage = damage_;
    spawnTime = Now();
    type = type_;
    owner = eng::Ref<Role>(owner_);
    ownerTag_ = owner_ ? owner_->gameObject().Tag() : std::string();
    hitPrefab = templateHitPrefab_.empty() ? hitPrefab_ : templateHitPrefab_;
    speed = speed_ > 0 ? speed_ : templateSpeed_;
    targetSide = targetSide_;

    // This is a world position, so the root scale and the local offsets above have to be set
    // first: they decide where the bullet starts.
    startPos = b->Position();
    targetPos = {s.x + dx, s.y + dy + offsetY * ownerScale_, 0};
    // Homing overwrites targetPos, so the plain aim point is kept for UpdateHomingTarget to fall
    // back on.
    aimPos_ = targetPos;
    if (rotateForward && arcHeight != 0) {
        const eng::Vec2 sh = shadow ? shadow->transform().Position().xy() : transform().Position().xy();
        const float ox = (canHitPoint.x - sh.x) * static_cast<float>(direction), oy = canHitPoint.y - sh.y;
        // On an arc the ground objects take their heading here; FlightStep turns them only when
        // the flight is straight.
        OrientAlong(transform(), ox, oy);
        if (eng::GameObject* shObj = shadow.Get()) OrientAlong(shObj->transform(), ox, oy);
    }
    if (missle && missle->ActiveTarget()) {
        // The same aim point as every later frame (offset scaled and mirrored with the root), so
        // the first step does not head for a point the next one leaves.
        UpdateHomingTarget();
        eng::Transform* p = missle->transform().Parent();
        Debug::Log("prj " + (p ? p->gameObject().Name() : std::string()));
    }
    FlightStep();
    // The streak starts at the launch point, not where the template last flew.
    if (streak) streak->Clear();
}

void Projectile::UpdateHomingTarget() {
    if (!missle) return;
    eng::GameObject* t = missle->ActiveTarget();
    if (!t) {
        // No target, or it left the battle: fly on as a plain projectile to the aim point.
        targetPos = aimPos_;
        return;
    }
    const eng::Vec3 rs = Root()->transform().LocalScale();
    const eng::Vec3 p = t->transform().Position();
    // The root's x scale is negative for a left shot, so at scale 1 an x offset of 0.5 becomes
    // -0.5 and keeps its place relative to the flight.
    targetPos = {p.x + missle->offsetX * rs.x, p.y + missle->offsetY * rs.y, 0};
}

void Projectile::Update() {
    // A template that was never launched (or whose use is over) does not fly.
    if (!Initialised() || Returning()) return;
    UpdateHomingTarget();
    if (Now() > spawnTime + kLifetime) {
        bulletArrived = 0;
        ReturnRoot();
        return;
    }
    trailBounceLastTime = WobbleTrail(trail.Get(), trailBounceLastTime);
    if (bulletArrived == 0) FlightStep();
}

void Projectile::FlightStep() {
    eng::Transform* b = BulletT();
    const eng::Vec3 bp = b->Position();
    const float x0 = startPos.x, xt = targetPos.x, bx = bp.x;
    // Speed grows with the root's size: speed 10, scale 1.5 and a frame of 0.02 s give a step of
    // 0.3.
    const float step = eng::Time::deltaTime() * speed * std::fabs(Root()->transform().LocalScale().x);
    // The last step lands exactly on xt. There t is 1 and the lift is 0, so y meets targetPos.y
    // and the arrival test below passes.
    const float x = std::fabs(xt - bx) <= step ? xt : bx + step * eng::Mathf::Sign(xt - bx);
    const float span = xt - x0;
    float y = startPos.y, lift = 0, t = 0;
    if (span != 0) {
        t = eng::Mathf::Clamp01((x - x0) / span);
        y = startPos.y + t * (targetPos.y - startPos.y);
        if (arcHeight != 0) lift = 4 * arcHeight * (x - x0) * (xt - x) / (span * span);
    }
    y += lift;
    if (rotateForward) {
        // Seen from the root, which is mirrored when flying left: only the x part is turned
        // round. Turning the y part as well would make a left shot rising point down.
        const float ox = (x - bx) * static_cast<float>(direction), oy = y - bp.y;
        OrientAlong(*b, ox, oy);
        if (arcHeight == 0) {
            if (b != &transform()) OrientAlong(transform(), ox, oy);
            if (eng::GameObject* sh = shadow.Get()) OrientAlong(sh->transform(), ox, oy);
        }
    }
    // The bullet's height above the ground line. The ground height gy follows the straight path
    // lowered by g, without the arc: for a flight from height 3 to 5 with g = 1, halfway is 2 +
    // 0.5 * (4 - 2) = 3.
    const float g = offsetY * ownerScale_;
    float gy = startPos.y - g;
    if (span != 0) gy += t * ((targetPos.y - g) - (startPos.y - g));
    if (b != &transform()) transform().SetPosition({bx, gy, gy});
    if (eng::GameObject* sh = shadow.Get()) sh->transform().SetPosition({bx, gy, gy});
    // Placed last and in world space: if the bullet hangs below this transform, moving the
    // transform afterwards would drag it off the computed point.
    b->SetPosition({x, y, gy});
    const float ex = x - xt, ey = y - targetPos.y;
    if (ex * ex + ey * ey < 1e-10f) {
        bulletArrived = Now();
        if (bulletArrived == 0) bulletArrived = 1e-6f;  // landed at time 0 still counts as landed
        if (effectOnArrive) ShowHitEffect();
        // The wait keeps the colliders active for a physics step, so units at the landing point
        // can still be touched. Update stops at once, because a scheduled return already counts as
        // returning.
        ReturnRootAfter(eng::Time::fixedDeltaTime());
    }
}

void Projectile::OnTriggerEnter2D(eng::Collider2D& other) {
    if (!triggerOnlyWhenArrived) Touch(other);
}

void Projectile::OnTriggerStay2D(eng::Collider2D& other) {
    if (triggerOnlyWhenArrived) Touch(other);
}

// Both trigger callbacks end here. A contact has to pass the state, side and unit checks before it
// counts, and one that is refused leaves the flight unchanged.
void Projectile::Touch(eng::Collider2D& other) {
    // Spent on a unit already (a second contact in the same step), or not initialised.
    if (Returning() && bulletArrived == 0) return;
    if (triggerOnlyWhenArrived && bulletArrived == 0) return;
    const std::string& tag = other.gameObject().Tag();
    eng::GameObject* homing = missle ? missle->ActiveTarget() : nullptr;
    if (homing) {
        // A homing shot accepts its target's own object and nothing else, whatever the side; a
        // collider on a child object of the target does not match.
        if (&other.gameObject() != homing) return;
    } else if (!AcceptsTag(targetSide, tag, ownerTag_)) {
        return;
    }
    Role* r = RoleOf(&other);
    if (!r) return;
    // A homing target that died on the way still gets through to the strike, so the contact can
    // end the flight.
    if (!homing && !r->IsAlive()) return;
    Role* o = owner.Get();
    if (IsOpponent(targetSide, tag, ownerTag_)) {
        const DamageResult res = r->DamageRole(type, damage, o);
        if (res == DamageResult::Dodge || res == DamageResult::Immune) return;  // flies on
        ShowHitEffect();
        if (res == DamageResult::Kill) {
            if (o) o->AddKillMP();
        } else {
            // Only a survivor loses its combo and receives the buffs. Without a controller it gets
            // no buffs, though the damage stands.
            BreakCombo(*r);
            if (r->Controller()) {
                const eng::Vec3 bp = BulletT()->Position();
                const eng::Vec2 from = bp.xy() + eng::Vec2{offsetX, offsetY} * ownerScale_;
                ApplyEffects(*r, effects, effectsValues, UnitVector(from, r->transform().Position().xy()), o, damage);
            }
        }
    } else {
        // An ally gets no damage or buffs here, but the contact still shows the effect and spends
        // a projectile in flight.
        ShowHitEffect();
    }
    // In flight the first contact that counts ends the use. After landing the return is already
    // scheduled, so several units can be struck before it comes.
    if (bulletArrived == 0) ReturnRoot();
}

void Projectile::ShowHitEffect() {
    if (hitPrefab.empty()) return;
    eng::GameObject* fx = TakeFX(hitPrefab, "projectile " + Root()->Name());
    if (!fx) return;
    fx->transform().SetPosition(BulletT()->Position());
    fx->transform().SetRotation(0);
    // The root's scale carries the left or right mirroring and the caster's size over to the
    // effect.
    eng::Vec3 scale = Root()->transform().LocalScale();
    if (randomHit && eng::Random::Range(0, 2) == 0) scale.x = -scale.x;
    fx->transform().SetLocalScale(scale);
    if (Damage* area = fx->GetComponentInChildren<Damage>())
        area->Init(type, damage, owner.Get(), 0.5f, targetSide);
}

void Projectile::Fields(eng::FieldVisitor& v) {
    v.Field("bullet", bullet);
    v.Field("shadow", shadow);
    v.Field("hitPrefab", hitPrefab);
    v.Field("randomHit", randomHit);
    v.Field("triggerOnlyWhenArrived", triggerOnlyWhenArrived);
    v.Field("fallDownOnArrived", fallDownOnArrived);
    v.Field("trail", trail);
    v.Field("offsetX", offsetX);
    v.Field("offsetY", offsetY);
    v.Field("type", type);
    EffectsField(v, "effects", effects);
    v.Field("effectsValues", effectsValues);
    v.Field("distanceScale", distanceScale);
    v.Field("rotateForward", rotateForward);
    v.Field("arc", arc);
    v.Field("effectOnArrive", effectOnArrive);
    v.Field("speed", speed);
}

} // namespace wg
