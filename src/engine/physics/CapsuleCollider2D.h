#pragma once
// A capsule: a box between two half circles along its long axis. `size` is the full width and
// height; with the cross axis as long as or longer than the long one it is a circle of the cross
// axis' diameter. In the world it is one box and two circles on one body; contacts with it count
// once per collider, not per piece.
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

namespace eng {

class CapsuleCollider2D final : public Collider2D {
public:
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);
    CapsuleDirection2D Direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);

    int Parts(Vec3 scale, ColliderPart out[kMaxParts]) const override;
    void Fields(FieldVisitor& v) override;

private:
    Vec2 size_{0.5f, 1.f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

} // namespace eng
