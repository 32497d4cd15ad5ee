/*
 * Splits one delivery into several: each element names an effect that is taken from the pool,
 * placed at the matching point and given the same damage figures with an aim of its own. The swarm
 * object carries no damage itself and is returned as soon as the elements are launched, since they
 * fly independently of it.
 */
#include "skills/Swarn.h"

#include <cmath>

#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/DeliveryUtil.h"
#include "skills/Projectile.h"

namespace wg {

void Swarn::Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitPrefab,
                 eng::Vec2 canHitPoint, RoleSide targetSide_) {
    BeginUse();
    const float scale = owner ? ConfigScaleOf(*owner) * ScaleBaseOf(*owner) : 1.f;
    const int dir = owner ? DirectionOf(*owner) : 1;
    // The negative x scale mirrors the swarm for a caster facing left. It is set before the points
    // are read, because a parent's scale shifts the world positions of its children.
    transform().SetLocalScale({scale * static_cast<float>(dir), scale, scale});
    const eng::Vec3 swarmScale = transform().LocalScale();
    const eng::Vec2 a = onTarget ? canHitPoint : eng::Vec2{};
    const eng::Vec2 s = owner ? SkillPointOf(*owner)->Position().xy() : transform().Position().xy();

    for (std::size_t i = 0; i < elements.size(); ++i) {
        eng::GameObject* element = elements[i].Get();
        if (!element) continue;
        eng::GameObject* point = i < points.size() ? points[i].Get() : nullptr;
        const eng::Vec2 p = point ? point->transform().Position().xy() : eng::Vec2{};
        eng::GameObject* fx = TakeFX(element->Name(), "swarm " + Root()->Name());
        if (!fx) continue;
        fx->transform().SetPosition({p.x, p.y, p.y});
        fx->transform().SetRotation(0);
        fx->transform().SetLocalScale(swarmScale);
        IBullet* bullet = fx->GetComponentInChildren<IBullet>();
        if (!bullet) {
            WarnOnce("Swarm element FX/" + element->Name() + " has no delivery component");
            if (!fx->GetComponentInChildren<UnspawnTimer>()) ObjectPoolManager::Unspawn(fx);
            continue;
        }
        eng::Vec2 aim;
        if (dynamic_cast<Projectile*>(bullet)) {
            const eng::Vec3 q = point ? point->transform().LocalPosition() : eng::Vec3{};
            if (i < coneAngles.size()) {
                // Turns the line from skill point to aim by the element's angle, keeping its
                // length. From (0, 0) to (4, 0), 30 degrees gives about (3.46, 2). Facing left the
                // sign flips, so (-4, 0) becomes (-3.46, 2), the mirror image.
                const float deg = static_cast<float>(coneAngles[i] * dir);
                const float r = deg * eng::Mathf::Deg2Rad, c = std::cos(r), sn = std::sin(r);
                const eng::Vec2 d = a - s;
                aim = s + eng::Vec2{d.x * c - d.y * sn, d.x * sn + d.y * c};
            } else {
                // Missiles without an angle shift the aim by their point's local offset, so they
                // keep their formation on landing.
                aim = a + q.xy();
            }
        } else {
            // Other deliveries take the aim relative to where they were placed.
            aim = p + a;
        }
        bullet->Init(type, damage, speed, owner, hitPrefab, aim, targetSide_);
    }
    ReturnRoot();
}

void Swarn::Fields(eng::FieldVisitor& v) {
    v.Field("onTarget", onTarget);
    v.ObjectRefs("elements", elements);
    v.ObjectRefs("points", points);
    IntsField(v, "coneAngles", coneAngles);
    v.Field("offsetX", offsetX);
    v.Field("offsetY", offsetY);
    v.Field("targetSide", targetSide);
}

} // namespace wg
