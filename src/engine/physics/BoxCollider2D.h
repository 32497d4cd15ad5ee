#pragma once
// An axis-aligned box in its object's space (it turns with the object).
#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D final : public Collider2D {
public:
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);

    int Parts(Vec3 scale, ColliderPart out[kMaxParts]) const override;
    void Fields(FieldVisitor& v) override;

private:
    Vec2 size_{1.f, 1.f};
};

} // namespace eng
