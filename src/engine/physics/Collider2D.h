#pragma once
// The shape of an object in the physics world. A collider joins the world while its object is
// active and it is enabled, and leaves it (ending its contacts without a callback) otherwise.
// On an object with an active Rigidbody2D it is part of that body; without one it gets a body of
// its own that follows its transform every step (projectiles, areas and pickups move that way).
//
// Geometry is taken from the object's world scale, so a negative x scale mirrors the offset; it is
// rebuilt whenever the scale, offset or size changes. A trigger collider does not push; it reports
// OnTriggerEnter2D when a contact starts and OnTriggerStay2D every step while it lasts, to the
// enabled components of both objects.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class PhysicsWorld;

struct Bounds2D {
    Vec2 min, max;
    Vec2 Center() const { return (min + max) * 0.5f; }
    Vec2 Size() const { return max - min; }
    Vec2 Extents() const { return (max - min) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One convex piece of a collider in its object's space, scaled but not rotated or moved.
struct ColliderPart {
    enum Kind : uint8_t { Circle, Box };
    Kind kind = Circle;
    Vec2 center;
    Vec2 half;  // a circle's radius is half.x
    bool operator==(const ColliderPart&) const = default;
};

class Collider2D : public Component {
public:
    static constexpr int kMaxParts = 3;

    Collider2D();
    ~Collider2D() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // World-space box around the collider at its object's current transform.
    Bounds2D Bounds() const;
    // The point of the collider nearest to `point` (the point itself when inside).
    Vec2 ClosestPoint(Vec2 point) const;
    bool OverlapPoint(Vec2 point) const;
    // The body it is part of: the object's Rigidbody2D while that is active, else none.
    Rigidbody2D* AttachedRigidbody() const;
    // True while it has shapes in the world (active, enabled, on a simulated body).
    bool InWorld() const;
    // Serial of the collider in creation order; stable for its lifetime.
    uint32_t Id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // The collider's pieces at a given world scale; returns how many (at most kMaxParts).
    virtual int Parts(Vec3 scale, ColliderPart out[kMaxParts]) const = 0;

protected:
    // Geometry fields changed: rebuild before the next query or step.
    void MarkDirty();

    bool isTrigger_ = false;
    Vec2 offset_{};

private:
    friend class PhysicsWorld;
    uint32_t id_;                       // stable identity for contact pairs
    uint32_t worldIndex_ = UINT32_MAX;  // place in the world's list while registered
    b2Body* body_ = nullptr;            // the body its fixtures are on
    bool ownBody_ = false;              // body_ is its own, transform-driven one
    bool dirty_ = false;
    bool builtTrigger_ = false;
    int layer_ = 0;                     // layer its fixtures were filtered with
    int fixtureCount_ = 0;
    b2Fixture* fixtures_[kMaxParts] = {};
    ColliderPart built_[kMaxParts];
    int builtCount_ = 0;
    Vec2 syncedPos_;
    float syncedRot_ = 0;
};

} // namespace eng
