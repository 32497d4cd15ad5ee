// Unit bodies: velocity that lasts, impulses against mass and damping, moves by code and by
// MovePosition, and the body-transform link.
#include <cmath>

#include "engine/assets/Template.h"
#include "engine/physics/PhysicsFixture.h"

using namespace physicstest;

namespace {

TEST_F(PhysicsTest, VelocityLastsBetweenStepsAndTransformFollowsTheBody) {
    GameObject* u = Unit("U", {1, 2});
    u->transform().SetPosition({1, 2, 7});  // depth belongs to the game
    auto* rb = u->GetComponent<Rigidbody2D>();
    rb->SetVelocity({3, -1});
    Steps(10);
    EXPECT_NEAR(rb->Velocity().x, 3.f, 1e-5f);
    EXPECT_NEAR(rb->Velocity().y, -1.f, 1e-5f);
    Vec3 p = u->transform().Position();
    EXPECT_NEAR(p.x, 1.f + 3.f * 10 * kFixedStep, 1e-4f);
    EXPECT_NEAR(p.y, 2.f - 1.f * 10 * kFixedStep, 1e-4f);
    EXPECT_EQ(p.z, 7.f);
    EXPECT_NEAR(rb->Position().x, p.x, 1e-6f);
}

// A knock-back: the impulse sets velocity impulse / mass at once, then damping slows the slide
// by 1 / (1 + step × damping) per step.
TEST_F(PhysicsTest, ImpulseSlidesWithDampingAccordingToMass) {
    struct Case {
        float mass, damping, impulse;
    } cases[] = {{1, 0, 2}, {2, 5, 10}, {102, 5, 500}, {50, 0.5f, 500}};
    constexpr int kSteps = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " damping " << c.damping);
        GameObject* u = Unit("U", {0, 0});
        auto* rb = u->GetComponent<Rigidbody2D>();
        rb->SetMass(c.mass);
        rb->SetLinearDamping(c.damping);
        rb->AddImpulse({c.impulse, 0});
        float v0 = c.impulse / c.mass;
        EXPECT_NEAR(rb->Velocity().x, v0, 1e-4f);
        Steps(kSteps);
        float v = v0, x = 0;
        for (int i = 0; i < kSteps; ++i) {
            v /= 1.f + kFixedStep * c.damping;
            x += v * kFixedStep;
        }
        EXPECT_NEAR(rb->Velocity().x, v, 1e-3f * v0);
        EXPECT_NEAR(Pos(u).x, x, 1e-3f * v0);
        engine.DestroyImmediate(u);
    }
}

TEST_F(PhysicsTest, MassSurvivesShapeRebuildAndFreezeAddsToIt) {
    GameObject* u = Unit("U", {0, 0});
    auto* rb = u->GetComponent<Rigidbody2D>();
    rb->SetMass(4);
    u->GetComponent<CapsuleCollider2D>()->SetOffset({0.1f, 0});
    u->transform().SetLocalScale({-1, 1, 1});  // turning round rebuilds the mirrored shapes
    Steps(1);
    rb->SetMass(rb->Mass() + 100);
    u->transform().SetLocalScale({1, 1, 1});
    Steps(1);
    EXPECT_EQ(rb->Mass(), 104.f);
    rb->AddImpulse({208, 0});
    EXPECT_NEAR(rb->Velocity().x, 2.f, 1e-4f);
}

TEST_F(PhysicsTest, MovePositionLandsAtTheNextStep) {
    GameObject* u = Unit("U", {0, 0});
    auto* rb = u->GetComponent<Rigidbody2D>();
    rb->MovePosition({5, 1});
    EXPECT_EQ(Pos(u), Vec2(0, 0));
    Steps(1);
    EXPECT_NEAR(Pos(u).x, 5.f, 1e-5f);
    EXPECT_NEAR(Pos(u).y, 1.f, 1e-5f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    GameObject* u = Unit("U", {0, 0});
    auto* rb = u->GetComponent<Rigidbody2D>();
    rb->SetVelocity({1, 0});
    Steps(5);
    u->transform().SetPosition({-3, 4, 0});
    Steps(1);
    EXPECT_NEAR(Pos(u).x, -3.f + kFixedStep, 1e-5f);
    EXPECT_NEAR(Pos(u).y, 4.f, 1e-5f);
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-5f);
}

TEST_F(PhysicsTest, NoStepsRunAtTimeScaleZero) {
    GameObject* u = Unit("U", {0, 0});
    u->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    Time::SetTimeScale(0);
    Steps(10);
    EXPECT_EQ(Pos(u), Vec2(0, 0));
    Time::SetTimeScale(1);
    Steps(1);
    EXPECT_NEAR(Pos(u).x, kFixedStep, 1e-6f);
}

TEST_F(PhysicsTest, ReactivatedUnitKeepsItsSettingsAndGetsANewBody) {
    GameObject* u = Unit("U", {0, 0});
    auto* rb = u->GetComponent<Rigidbody2D>();
    rb->SetMass(3);
    rb->SetLinearDamping(2);
    size_t bodies = Physics2D::BodyCount();
    u->SetActive(false);
    EXPECT_EQ(Physics2D::BodyCount(), bodies - 1);  // the body went, and the capsule got none
    u->transform().SetPosition({2, 0, 0});
    u->SetActive(true);
    EXPECT_EQ(Physics2D::BodyCount(), bodies);
    rb->AddImpulse({3, 0});
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(Pos(u).x, 2.f + kFixedStep / (1.f + 2 * kFixedStep), 1e-5f);
}

} // namespace

namespace {

// A collider that came first moves onto the body added after it, and back off when it goes.
TEST_F(PhysicsTest, ColliderJoinsABodyAddedAfterIt) {
    GameObject* o = engine.Create("U");
    auto* cap = o->AddComponent<CapsuleCollider2D>();
    Steps(1);
    EXPECT_EQ(Physics2D::BodyCount(), 1u);
    EXPECT_EQ(cap->AttachedRigidbody(), nullptr);
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetVelocity({1, 0});
    Steps(10);
    EXPECT_EQ(Physics2D::BodyCount(), 1u);  // the collider's own body went
    EXPECT_EQ(cap->AttachedRigidbody(), rb);
    EXPECT_NEAR(cap->Bounds().Center().x, 10 * kFixedStep, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapCircleAll({10 * kFixedStep, 0}, 0.05f).size(), 1u);
    rb->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(Physics2D::BodyCount(), 1u);
    EXPECT_EQ(Physics2D::OverlapCircleAll({10 * kFixedStep, 0}, 0.05f).size(), 1u);
}

// The serialized fields content authors write in unit templates.
TEST_F(PhysicsTest, UnitTemplateFieldsReachTheWorld) {
    RegisterPhysicsComponents();
    auto t = Template::Parse(R"({ "name": "C046", "layer": 10, "scale": [-1, 1, 1],
        "components": [
          { "type": "Rigidbody2D", "mass": 5, "linearDamping": 2, "fixedRotation": true },
          { "type": "CapsuleCollider2D", "offset": [0.5, 0], "size": [2, 1], "direction": 1 } ] })",
                             "Units/C046");
    GameObject* o = t->Instantiate();
    auto* rb = o->GetComponent<Rigidbody2D>();
    auto* cap = o->GetComponent<CapsuleCollider2D>();
    ASSERT_TRUE(rb && cap);
    EXPECT_EQ(rb->Mass(), 5.f);
    EXPECT_EQ(rb->LinearDamping(), 2.f);
    EXPECT_EQ(cap->Direction(), CapsuleDirection2D::Horizontal);
    Bounds2D b = cap->Bounds();
    EXPECT_NEAR(b.Center().x, -0.5f, 1e-5f);
    EXPECT_NEAR(b.Size().x, 2.f, 1e-5f);
    EXPECT_NEAR(b.Size().y, 1.f, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-1.3f, 0}, 0.1f, LayerMask::GetMask({"Enemy"})).size(), 1u);
    rb->AddImpulse({10, 0});
    EXPECT_NEAR(rb->Velocity().x, 2.f, 1e-5f);
    GameObject* copy = Instantiate(*o);
    EXPECT_EQ(copy->GetComponent<CapsuleCollider2D>()->Size(), Vec2(2, 1));
    EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->Mass(), 5.f);
}

} // namespace
