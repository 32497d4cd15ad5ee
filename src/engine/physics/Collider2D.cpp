/*
 * Describes box, circle and capsule colliders as a few simple pieces and answers geometry
 * questions from them. Each shape's Parts applies scale and offset, and the shared queries add the
 * object's rotation and position through Frame2D. Queries recompute this from the current
 * transform, so they work without the physics world. Setters only mark a registered collider
 * dirty, leaving the rebuild to PhysicsWorld, while enabling and disabling add it to and remove it
 * from that world.
 */
#include "engine/physics/Collider2D.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {

uint32_t g_nextColliderId = 1;

// Rotation and position without scale, because Parts has already applied the scale. Distances are
// therefore the same in both spaces, and ToLocal undoes ToWorld by rotating the opposite way.
struct Frame2D {
    Vec2 pos;
    float c = 1, s = 0;
    Vec2 ToWorld(Vec2 p) const { return {pos.x + c * p.x - s * p.y, pos.y + s * p.x + c * p.y}; }
    Vec2 ToLocal(Vec2 w) const {
        Vec2 d = w - pos;
        return {c * d.x + s * d.y, -s * d.x + c * d.y};
    }
};

Frame2D FrameOf(const Transform& t) {
    Frame2D f;
    f.pos = t.Position().xy();
    float rot = t.Rotation();
    // An unrotated object keeps the exact defaults 1 and 0.
    if (rot != 0.f) {
        f.c = std::cos(rot * Mathf::Deg2Rad);
        f.s = std::sin(rot * Mathf::Deg2Rad);
    }
    return f;
}

// Closest point of one part (in the collider's frame) to a point in that frame; inside is true
// when the point lies in the part.
Vec2 ClosestOnPart(const ColliderPart& part, Vec2 p, bool& inside) {
    Vec2 d = p - part.center;
    if (part.kind == ColliderPart::Circle) {
        float r = part.half.x;
        float m = d.Magnitude();
        inside = m <= r;
        if (inside) return p;
        // m exceeds r here, and r is not negative, so the division cannot be by zero.
        return part.center + d * (r / m);
    }
    float cx = Mathf::Clamp(d.x, -part.half.x, part.half.x);
    float cy = Mathf::Clamp(d.y, -part.half.y, part.half.y);
    // Exact comparison works because clamping returns an in-range value unchanged; points on the
    // edge count as inside.
    inside = cx == d.x && cy == d.y;
    return part.center + Vec2{cx, cy};
}

} // namespace

Collider2D::Collider2D() : id_(g_nextColliderId++) {}

Collider2D::~Collider2D() {
    // UINT32_MAX marks a collider that is not registered. The world may already be gone, hence
    // Current() and the null test.
    if (worldIndex_ != UINT32_MAX)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

void Collider2D::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    MarkDirty();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (offset_ == offset) return;
    offset_ = offset;
    MarkDirty();
}

// Does nothing while unregistered.
void Collider2D::MarkDirty() {
    if (worldIndex_ == UINT32_MAX) return;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(*this);
}

void Collider2D::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider2D::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

void Collider2D::Fields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_);
    v.Field("offset", offset_);
    // A visitor that writes the fields bypasses the setters, so the collider is marked whether or
    // not a value changed.
    MarkDirty();
}

Bounds2D Collider2D::Bounds() const {
    ColliderPart parts[kMaxParts];
    int n = Parts(transform().LossyScale(), parts);
    Frame2D f = FrameOf(transform());
    // Starts inside out so that the first part sets all four sides.
    Bounds2D b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (int i = 0; i < n; ++i) {
        const ColliderPart& p = parts[i];
        Vec2 c = f.ToWorld(p.center);
        // A circle's extent ignores rotation. A box with half size (2,1) turned 90 degrees gets
        // extents (1,2).
        Vec2 e = p.kind == ColliderPart::Circle
                     ? Vec2{p.half.x, p.half.x}
                     : Vec2{std::fabs(f.c) * p.half.x + std::fabs(f.s) * p.half.y,
                            std::fabs(f.s) * p.half.x + std::fabs(f.c) * p.half.y};
        b.min = {std::min(b.min.x, c.x - e.x), std::min(b.min.y, c.y - e.y)};
        b.max = {std::max(b.max.x, c.x + e.x), std::max(b.max.y, c.y + e.y)};
    }
    if (n == 0) b.min = b.max = f.pos;
    return b;
}

Vec2 Collider2D::ClosestPoint(Vec2 point) const {
    ColliderPart parts[kMaxParts];
    int n = Parts(transform().LossyScale(), parts);
    Frame2D f = FrameOf(transform());
    Vec2 local = f.ToLocal(point);
    Vec2 best = local;
    float bestDist = INFINITY;
    for (int i = 0; i < n; ++i) {
        bool inside = false;
        Vec2 q = ClosestOnPart(parts[i], local, inside);
        // Returning the argument itself avoids rounding from a trip through local space.
        if (inside) return point;
        float d = (q - local).SqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return n ? f.ToWorld(best) : f.pos;
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    ColliderPart parts[kMaxParts];
    int n = Parts(transform().LossyScale(), parts);
    Vec2 local = FrameOf(transform()).ToLocal(point);
    for (int i = 0; i < n; ++i) {
        bool inside = false;
        ClosestOnPart(parts[i], local, inside);
        if (inside) return true;
    }
    return false;
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    // A disabled Rigidbody2D counts as none.
    Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>();
    return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
}

bool Collider2D::InWorld() const { return body_ && fixtureCount_ > 0 && body_->IsEnabled(); }

// ---- the shapes -------------------------------------------------------------------------------

void CapsuleCollider2D::SetSize(Vec2 size) {
    if (size_ == size) return;
    size_ = size;
    MarkDirty();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    MarkDirty();
}

int CapsuleCollider2D::Parts(Vec3 scale, ColliderPart out[kMaxParts]) const {
    // The offset keeps the sign of the scale and so mirrors with it; sizes use absolute values.
    Vec2 c{offset_.x * scale.x, offset_.y * scale.y};
    float w = std::fabs(size_.x * scale.x), h = std::fabs(size_.y * scale.y);
    bool vertical = direction_ == CapsuleDirection2D::Vertical;
    float along = vertical ? h : w, cross = vertical ? w : h;
    float r = cross * 0.5f;
    // No straight section is left, so one circle of the cross width stands for the capsule.
    if (along <= cross) {
        out[0] = {ColliderPart::Circle, c, {r, r}};
        return 1;
    }
    // Size (0.5,1) at scale 2 gives w = 1, h = 2, r = 0.5 and half = 0.5. The circles sit 0.5
    // above and below the centre and reach 1, half the full height.
    float half = (along - cross) * 0.5f;
    Vec2 axis = vertical ? Vec2{0, half} : Vec2{half, 0};
    out[0] = {ColliderPart::Box, c, vertical ? Vec2{r, half} : Vec2{half, r}};
    out[1] = {ColliderPart::Circle, c + axis, {r, r}};
    out[2] = {ColliderPart::Circle, c - axis, {r, r}};
    return 3;
}

void CapsuleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("size", size_);
    v.Field("direction", direction_);
}

void CircleCollider2D::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    MarkDirty();
}

int CircleCollider2D::Parts(Vec3 scale, ColliderPart out[kMaxParts]) const {
    // A circle cannot become an ellipse: radius 0.5 at scale (-3,2) becomes 1.5.
    float r = std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    out[0] = {ColliderPart::Circle, {offset_.x * scale.x, offset_.y * scale.y}, {r, r}};
    return 1;
}

void CircleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("radius", radius_);
}

void BoxCollider2D::SetSize(Vec2 size) {
    if (size_ == size) return;
    size_ = size;
    MarkDirty();
}

int BoxCollider2D::Parts(Vec3 scale, ColliderPart out[kMaxParts]) const {
    // Half sizes stay non-negative under a mirrored scale, as the clamping in ClosestOnPart
    // requires.
    Vec2 half{std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f};
    out[0] = {ColliderPart::Box, {offset_.x * scale.x, offset_.y * scale.y}, half};
    return 1;
}

void BoxCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("size", size_);
}

} // namespace eng
