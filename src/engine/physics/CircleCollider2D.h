#pragma once
// A circle; its radius grows with the larger of the object's two scale factors.
#include "engine/physics/Collider2D.h"

namespace eng {

class CircleCollider2D final : public Collider2D {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    int Parts(Vec3 scale, ColliderPart out[kMaxParts]) const override;
    void Fields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
};

} // namespace eng
