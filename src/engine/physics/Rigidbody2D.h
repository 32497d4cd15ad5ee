#pragma once
// A dynamic body: the object moves by velocity, impulses and contacts, and its transform follows
// the body after every step (x and y; the depth z is the game's). Moving the transform by code
// teleports the body before the next step. Colliders on the same object are its shapes.
//
// Mass is set, not derived from the shapes (1 unless authored). Switching simulation off removes
// the body and its colliders from contacts and queries; velocity is kept.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace eng {

class PhysicsWorld;

class Rigidbody2D final : public Component {
public:
    ~Rigidbody2D() override;

    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Changes the velocity by impulse / mass at once.
    void AddImpulse(Vec2 impulse);
    // Moves the body to `position` at the start of the next step.
    void MovePosition(Vec2 position);
    // The body's position (the transform's while the body is not in the world).
    Vec2 Position() const;
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool on);
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    bool FixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    friend class PhysicsWorld;
    void ApplyMass();

    b2Body* body_ = nullptr;
    uint32_t worldIndex_ = UINT32_MAX;
    Vec2 velocity_{};  // kept while there is no body
    float mass_ = 1.f;
    float linearDamping_ = 0.f;
    bool fixedRotation_ = true;
    bool simulated_ = true;
    bool hasMove_ = false;
    Vec2 moveTarget_{};
    Vec2 syncedPos_{};
    float syncedRot_ = 0;
};

} // namespace eng
