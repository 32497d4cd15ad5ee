/*
 * Computes world placement by walking the parent chain, and keeps that tree consistent when
 * objects move within it. Only parent-relative values are stored, so a world read is derived
 * afresh and a world write is converted back into the parent's space. Parent pointers and child
 * lists describe the same links from both ends, so re-parenting updates both before it tells the
 * owner.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace eng {

namespace {
// Scales, then rotates, then translates. Point (1,0) with scale (2,1), rotation 90 and position
// (5,0) becomes (2,0), then (0,2), then (5,2).
Vec3 Apply(Vec3 p, Vec3 pos, float rotDeg, Vec3 scale) {
    float sx = p.x * scale.x, sy = p.y * scale.y;
    float r = rotDeg * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    if (rotDeg == 0.f) { c = 1.f; s = 0.f; }
    return {pos.x + c * sx - s * sy, pos.y + s * sx + c * sy, pos.z + p.z * scale.z};
}
// Undoes Apply in reverse order: (5,2) from the example there gives (0,2), then (2,0), then (1,0).
Vec3 Unapply(Vec3 w, Vec3 pos, float rotDeg, Vec3 scale) {
    float dx = w.x - pos.x, dy = w.y - pos.y;
    float r = -rotDeg * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    if (rotDeg == 0.f) { c = 1.f; s = 0.f; }
    float lx = c * dx - s * dy, ly = s * dx + c * dy;
    // A zero scale flattens that axis and has no inverse, so the result is 0 rather than infinity.
    auto div = [](float v, float d) { return d != 0.f ? v / d : 0.f; };
    return {div(lx, scale.x), div(ly, scale.y), div(w.z - pos.z, scale.z)};
}
} // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = Apply(local, localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Outer transforms are undone first, the reverse of the order in which TransformPoint applies
    // them.
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return Unapply(inParent, localPosition_, localRotation_, localScale_);
}

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

namespace {
// A parent scaled negatively on exactly one axis mirrors its children, and a mirror turns their
// rotations the other way (an arm raised forward on a unit facing left is raised to the left).
bool Mirrors(const Transform& t) { return (t.LocalScale().x < 0) != (t.LocalScale().y < 0); }
} // namespace

float Transform::Rotation() const {
    float r = localRotation_;
    // A mirroring ancestor flips the whole angle gathered below it: local 30 under a mirrored
    // parent at 10 gives 10 - 30 = -20.
    for (Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ + (Mirrors(*p) ? -r : r);
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    bool mirrored = false;
    // Two mirrors cancel, so only an odd number of them negates the local angle. World -20 under
    // that mirrored parent at 10 gives -30, stored as 30.
    for (Transform* p = parent_; p; p = p->parent_) mirrored = mirrored != Mirrors(*p);
    const float local = worldDegrees - (parent_ ? parent_->Rotation() : 0.f);
    localRotation_ = mirrored ? -local : local;
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // World values and the active state depend on the old parent chain, so they are read before
    // the links change.
    Vec3 worldPos = Position();
    float worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasActive = owner_->ActiveInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        // Relies on this transform being in its parent's list; erasing the end iterator would be
        // undefined.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
        // Under a zero parent scale the world value itself becomes the local one, since no local
        // scale could reproduce it.
        auto div = [](float v, float d) { return d != 0.f ? v / d : v; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    owner_->OnHierarchyChanged(wasActive);
}

// An empty path yields this transform. At each level the first child with the name is taken, with
// no return to a later sibling of the same name if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->Name() == name) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

size_t Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The limit is taken after the removal: with three siblings, index 3 is cut to 2, which is the
    // last place.
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->children_.size());
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as its own child here.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

} // namespace eng
