#pragma once
// Makes a projectile or grenade on the same object homing: it follows `target` (plus an offset)
// instead of flying to its aim point. The target is set by the damage area that chains the
// projectile onto a struck unit. It is cleared whenever the object goes back to its pool, and a
// target that is gone or inactive counts as none: the projectile then flies to its aim point.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace wg {

class Missle : public eng::Component {
public:
    eng::Ref<eng::GameObject> target;
    float offsetX = 0;
    float offsetY = 0;

    // The target while it exists and is active, else null.
    eng::GameObject* ActiveTarget() const;

    void OnDisable() override { target = {}; }
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
