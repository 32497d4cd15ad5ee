/*
 * Flies a thrown object from its launch point to targetPos, then spawns the explosion that carries
 * the damage. Init must run after the root has been placed, because it launches from the root's
 * position; it also resets the settings of the last use and fixes startPos. Each Update then
 * refreshes a homing target, checks the time limit and calls Step, which derives the height from
 * horizontal progress, not from a velocity. Landing runs Explode and then ReturnRoot, after which
 * Update stays idle until the next Init.
 */
#include "skills/Grenade.h"

#include <cmath>

#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Damage.h"
#include "skills/DeliveryUtil.h"
#include "skills/Missle.h"

namespace wg {

namespace {
float Now() { return eng::Time::time(); }
} // namespace

void Grenade::Awake() {
    Delivery::Awake();
    if (eng::GameObject* s = shadow.Get()) shadowXoffset = s->transform().LocalPosition().x;
    missle = GetComponent<Missle>();
    // Init overwrites hitPrefab and speed, so the template's own values are kept here for later
    // uses of the pooled object.
    templateHitPrefab_ = hitPrefab;
    templateSpeed_ = speed;
}

void Grenade::Init(InjuryType type_, float damage_, float speed_, Role* owner_, const std::string& hitPrefab_,
                   eng::Vec2 canHitPoint, RoleSide targetSide_) {
    BeginUse();
    const eng::Vec2 s = owner_ ? SkillPointOf(*owner_)->Position().xy() : transform().Position().xy();
    const float dx = canHitPoint.x - s.x, dy = canHitPoint.y - s.y;
    direction = dx < 0 ? -1 : 1;
    // Step turns the object by about 180 degrees when it flies left; the negative y scale turns it
    // upright again.
    transform().SetLocalScale({1, static_cast<float>(direction), 1});
    // The peak is a third of the straight distance from muzzle to aim point: offsets of 6 and 8
    // give 10 / 3, about 3.33. This replaces the template's arcHeight at every launch.
    arcHeight = arc ? std::sqrt(dx * dx + dy * dy) / 3 : 0.f;
    if (!std::isfinite(arcHeight)) arcHeight = 0;
    eng::TrailRenderer* streak = trail.Get();
    if (streak) streak->emitting = false;

    spawnTime = Now();
    type = type_;
    damage = damage_;
    owner = eng::Ref<Role>(owner_);
    hitPrefab = templateHitPrefab_.empty() && !hitPrefab_.empty() ? hitPrefab_ : templateHitPrefab_;
    speed = speed_ > 0 ? speed_ : templateSpeed_;
    targetSide = targetSide_;

    const float scale = owner_ ? ConfigScaleOf(*owner_) : 1.f;
    const eng::Vec3 root = Root()->transform().Position();
    transform().SetPosition(root + eng::Vec3{scale * offsetX * static_cast<float>(direction), scale * offsetY, 0});
    if (eng::GameObject* sh = shadow.Get()) sh->transform().SetPosition(root + eng::Vec3{shadowXoffset, 0, 0});
    // Read after the move above, since Step measures all progress and height from this point.
    startPos = transform().Position();
    targetPos = {canHitPoint.x, canHitPoint.y, 0};
    trailBounceLastTime = 0;
    // The streak starts at the launch point, not where the template last flew.
    if (streak) {
        streak->Clear();
        streak->emitting = true;
    }
}

void Grenade::Update() {
    if (!Initialised() || Returning()) return;
    if (missle) {
        if (eng::GameObject* t = missle->ActiveTarget()) {
            const eng::Vec3 p = t->transform().Position();
            // Step recomputes the whole curve against the moved targetPos. Once the target is
            // lost, the last followed position stays as the landing point.
            targetPos = {p.x + missle->offsetX, p.y + missle->offsetY, 0};
        }
    }
    if (Now() > spawnTime + kLifetime) {
        // Out of time: back to the pool and nothing more this frame, so it cannot also land.
        ReturnRoot();
        return;
    }
    trailBounceLastTime = WobbleTrail(trail.Get(), trailBounceLastTime);
    Step();
}

void Grenade::Step() {
    eng::Transform& t = transform();
    const eng::Vec3 cur = t.Position();
    const float x0 = startPos.x, xt = targetPos.x;
    const float step = eng::Time::deltaTime() * speed;
    // Snaps onto the target when one step would reach or pass it: with 0.3 left and a step of 0.5,
    // x becomes xt exactly, which the landing test below relies on.
    const float x = std::fabs(xt - cur.x) <= step ? xt : cur.x + step * eng::Mathf::Sign(xt - cur.x);
    const float span = xt - x0;
    float y = startPos.y, lift = 0, k = 0;
    if (span != 0) {
        k = eng::Mathf::Clamp01((x - x0) / span);
        y = startPos.y + k * (targetPos.y - startPos.y);
        // A parabola that is zero at both ends and arcHeight halfway: for x0 = 0, xt = 10,
        // arcHeight = 3 and x = 5 it gives 4 * 3 * 5 * 5 / 100 = 3.
        if (arcHeight != 0) lift = 4 * arcHeight * (x - x0) * (xt - x) / (span * span);
    }
    y += lift;

    if (x > cur.x && direction == -1) direction = 1;
    else if (x < cur.x && direction == 1) direction = -1;
    t.SetLocalScale({1, static_cast<float>(direction), 1});
    const float ddx = x - cur.x, ddy = y - cur.y;
    // A step of almost no length has no usable direction, so the last rotation is kept.
    if (ddx * ddx + ddy * ddy > 1e-12f) t.SetRotation(std::atan2(ddy, ddx) * eng::Mathf::Rad2Deg);
    t.SetPosition({x, y, cur.z});

    if (eng::GameObject* sh = shadow.Get()) {
        float sy = startPos.y;
        // The shadow follows the ground line, from offsetY below the launch point to offsetYTarget
        // below the target, with the same progress k but without the lift.
        if (span != 0) sy = startPos.y - offsetY + k * (targetPos.y - offsetYTarget - (startPos.y - offsetY));
        const eng::Vec3 sp = sh->transform().Position();
        sh->transform().SetPosition({x, sy, sp.z});
        if (arcHeight > 0)
            if (auto* r = sh->GetComponent<eng::SpriteRenderer>())
                r->color = {255, 255, 255, 1 - 0.5f * lift / arcHeight};
    }

    const float ex = x - targetPos.x, ey = y - targetPos.y;
    if (ex * ex + ey * ey < 1e-10f) {
        // The explosion reads the position, root name and root scale, so it is spawned before the
        // root goes back to the pool.
        Explode();
        ReturnRoot();
    }
}

void Grenade::Explode() {
    if (hitPrefab.empty()) return;
    eng::GameObject* fx = TakeFX(hitPrefab, "grenade " + Root()->Name());
    if (!fx) {
        Debug::LogWarning("Not found fx " + hitPrefab + " current " + Root()->Name());
        return;
    }
    fx->transform().SetPosition(transform().Position());
    fx->transform().SetRotation(0);
    fx->transform().SetLocalScale(Root()->transform().LocalScale());
    if (Damage* area = fx->GetComponentInChildren<Damage>()) {
        // The grenade itself touches nobody, so its damage, owner and side are passed on to the
        // area.
        area->Init(type, damage, owner.Get(), kExplosionLifetime, targetSide);
    } else if (!fx->GetComponentInChildren<UnspawnTimer>()) {
        // A purely visual explosion without a timer of its own would never come back.
        ObjectPoolManager::Unspawn(fx, kExplosionLifetime);
    }
}

void Grenade::Fields(eng::FieldVisitor& v) {
    v.Field("hitPrefab", hitPrefab);
    v.Field("offsetX", offsetX);
    v.Field("offsetY", offsetY);
    v.Field("offsetYTarget", offsetYTarget);
    v.Field("shadow", shadow);
    v.Field("trail", trail);
    v.Field("type", type);
    v.Field("arc", arc);
    v.Field("speed", speed);
    v.Field("arcHeight", arcHeight);
}

} // namespace wg
