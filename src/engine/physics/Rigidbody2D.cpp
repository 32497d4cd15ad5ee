/*
 * Settings live in plain members and are mirrored into the Box2D body while body_ is set, so
 * setters also work without one. Enabling registers the component with the current PhysicsWorld,
 * and disabling or destroying it takes it out. Mass goes through ApplyMass, because Box2D would
 * otherwise derive it from the shapes.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
constexpr float kMinMass = 0.0001f;
}

Rigidbody2D::~Rigidbody2D() {
    // Current() is used because Get() would create a world just to leave it.
    if (worldIndex_ != UINT32_MAX)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

Vec2 Rigidbody2D::Velocity() const {
    if (!body_) return velocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

void Rigidbody2D::SetMass(float mass) {
    // The floor keeps impulse / mass_ finite: a mass of 0 or below becomes 0.0001.
    mass_ = std::max(mass, kMinMass);
    ApplyMass();
}

void Rigidbody2D::ApplyMass() {
    if (!body_) return;
    b2MassData md;
    md.mass = mass_;
    md.center.SetZero();
    md.I = 0.f;
    if (!fixedRotation_) {
        // Rotational inertia of the shapes, scaled to the authored mass.
        body_->ResetMassData();
        b2MassData shapes;
        body_->GetMassData(&shapes);
        md.center = shapes.center;
        // Inertia grows in proportion to mass: shapes of mass 2 and inertia 3 under mass_ 4 give
        // 6. Shapes without mass fall back to half of mass_.
        md.I = shapes.mass > 0.f ? shapes.I * (mass_ / shapes.mass) : 0.5f * mass_;
    }
    body_->SetMassData(&md);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (body_) body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    else velocity_ += impulse / mass_;
}

void Rigidbody2D::MovePosition(Vec2 position) {
    // Only the target is recorded here, so a second call before the step replaces the first.
    hasMove_ = true;
    moveTarget_ = position;
}

Vec2 Rigidbody2D::Position() const {
    if (!body_) return transform().Position().xy();
    const b2Vec2& p = body_->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::SetSimulated(bool on) {
    simulated_ = on;
    // Switching off ends the body's contacts at once (no callbacks); switching on finds them again
    // in the next step.
    if (body_ && body_->IsEnabled() != on) body_->SetEnabled(on);
}

void Rigidbody2D::SetLinearDamping(float damping) {
    linearDamping_ = std::max(damping, 0.f);
    if (body_) body_->SetLinearDamping(linearDamping_);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (body_) {
        body_->SetFixedRotation(fixed);
        // Box2D recomputes mass from the shapes when this flag changes, so the set mass must be
        // applied again.
        ApplyMass();
    }
}

void Rigidbody2D::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody2D::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

void Rigidbody2D::Fields(FieldVisitor& v) {
    v.Field("mass", mass_);
    v.Field("linearDamping", linearDamping_);
    v.Field("fixedRotation", fixedRotation_);
    v.Field("simulated", simulated_);
    // The visitor may have written the members directly; the setters clamp them and pass them to
    // the live body.
    if (body_) {
        SetLinearDamping(linearDamping_);
        SetFixedRotation(fixedRotation_);
        SetSimulated(simulated_);
        SetMass(mass_);
    }
}

} // namespace eng
