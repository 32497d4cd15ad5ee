// Layers and the collision matrix, shape queries (casts that see what overlaps at the origin,
// nearest-first cast-all, overlaps, rays), mirrored collider offsets, and a determinism hash.
#include <algorithm>
#include <cstring>

#include "engine/physics/PhysicsFixture.h"

using namespace physicstest;

namespace {

constexpr auto kHorizontal = CapsuleDirection2D::Horizontal;

TEST(LayerMaskTest, NamesAndMasks) {
    struct Case {
        const char* name;
        int layer;
    } cases[] = {{"Enemy", 10}, {"Player", 11}, {"Default", 0}, {"Nope", -1}, {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerMask::GetMask({"Enemy", "Player"}).value, (1u << 10) | (1u << 11));
    EXPECT_EQ(LayerMask::GetMask({"Player", "Nope"}).value, 1u << 11);
    EXPECT_EQ(LayerMask::GetMask({}).value, 0u);
    EXPECT_EQ(LayerMask::LayerToName(11), "Player");
    EXPECT_TRUE(LayerMask::Layer(31).Contains(31));
    EXPECT_FALSE(LayerMask::Layer(32).Contains(32));
}

// Two units walking into each other either push apart or pass through, by the matrix.
TEST_F(PhysicsTest, LayerMatrixDecidesWhoPushes) {
    struct Case {
        int a, b;
        bool collide;
    } cases[] = {{kEnemy, kPlayer, true}, {kEnemy, kPlayer, false}, {kPlayer, kPlayer, true},
                 {kPlayer, kPlayer, false}, {kEnemy, kEnemy, false}, {20, 31, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "-" << c.b << (c.collide ? " on" : " off"));
        Physics2D::SetLayerCollision(c.a, c.b, c.collide);
        EXPECT_EQ(Physics2D::GetLayerCollision(c.b, c.a), c.collide);
        GameObject* left = Unit("L", {-1, 0}, c.a);
        GameObject* right = Unit("R", {1, 0}, c.b);
        left->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
        right->GetComponent<Rigidbody2D>()->SetVelocity({-2, 0});
        Steps(50);  // a second: unhindered they would end 2 units past each other
        if (c.collide) EXPECT_LT(Pos(left).x, Pos(right).x - 0.4f);
        else EXPECT_NEAR(Pos(left).x - Pos(right).x, 2.f, 1e-3f);
        engine.DestroyImmediate(left);
        engine.DestroyImmediate(right);
        Physics2D::SetLayerCollision(c.a, c.b, true);
    }
}

// The melee case: the caster's own point is inside the target, and the cast still reports it.
TEST_F(PhysicsTest, CapsuleCastReportsAColliderOverlappingAtTheOrigin) {
    GameObject* foe = Unit("Foe", {0, 0}, kEnemy);
    auto hit = Physics2D::CapsuleCast({0.1f, 0.2f}, {1, 1}, kHorizontal, 0, {1, 0}, 3, LayerMask::Layer(kEnemy));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), foe);
    EXPECT_EQ(hit->fraction, 0.f);
    EXPECT_EQ(hit->distance, 0.f);
    EXPECT_NEAR(hit->point.x, 0.1f, 1e-5f);  // the origin lies in the capsule
    EXPECT_NEAR(hit->point.y, 0.2f, 1e-5f);
    // Touching without containing the origin: the point is the collider's point nearest to it.
    auto touch = Physics2D::CircleCast({0.6f, 0}, 0.4f, {1, 0}, 3, LayerMask::Layer(kEnemy));
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->fraction, 0.f);
    EXPECT_NEAR(touch->point.x, 0.25f, 1e-4f);
    EXPECT_NEAR(touch->normal.x, 1.f, 1e-4f);
}

// A skill that reaches both sides is cast from inside its own caster, which stands inside its
// target: both are reported at the start of the sweep, before what lies further on.
TEST_F(PhysicsTest, CastFromInsideOverlappingCollidersReportsEachAtTheStart) {
    GameObject* caster = Unit("Caster", {0, 0}, kPlayer);
    GameObject* target = Unit("Target", {0.3f, 0}, kEnemy);
    GameObject* far = Unit("Far", {3, 0}, kEnemy);
    const LayerMask both = LayerMask::GetMask({"Enemy", "Player"});
    auto hits = Physics2D::CapsuleCastAll({0, 0}, {0.4f, 0.4f}, kHorizontal, 0, {1, 0}, 4, both);
    ASSERT_EQ(hits.size(), 3u);
    std::vector<GameObject*> atStart{&hits[0].collider->gameObject(), &hits[1].collider->gameObject()};
    std::sort(atStart.begin(), atStart.end());
    std::vector<GameObject*> expected{caster, target};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(atStart, expected);
    EXPECT_EQ(hits[0].fraction, 0.f);
    EXPECT_EQ(hits[1].fraction, 0.f);
    EXPECT_EQ(&hits[2].collider->gameObject(), far);
    EXPECT_GT(hits[2].fraction, 0.f);
    // The foes-only mask leaves the caster out; the nearest is still the one it stands in.
    auto first = Physics2D::CapsuleCast({0, 0}, {0.4f, 0.4f}, kHorizontal, 0, {1, 0}, 4, LayerMask::Layer(kEnemy));
    ASSERT_TRUE(first);
    EXPECT_EQ(&first->collider->gameObject(), target);
    EXPECT_EQ(first->fraction, 0.f);
    // Steps that push the two apart do not change that while they still overlap the shape.
    Steps(1);
    auto overlap = Physics2D::OverlapCapsuleAll({0, 0}, {1, 1}, kHorizontal, 0, both);
    EXPECT_EQ(overlap.size(), 2u);
}

TEST_F(PhysicsTest, CastAllIsNearestFirstWithOneHitPerCollider) {
    // Made out of order; the one at the origin overlaps the cast at its start.
    for (float x : {4.f, 2.f, 6.f, 0.f, 9.f}) Unit("U" + std::to_string(int(x)), {x, 0}, kEnemy);
    auto hits = Physics2D::CapsuleCastAll({0, 0}, {1, 1}, kHorizontal, 0, {1, 0}, 7, LayerMask::Layer(kEnemy));
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"U0", "U2", "U4", "U6"}));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].fraction, 0.f);
    // A circle of radius 0.5 meets a capsule 0.5 wide at x - 0.75.
    for (size_t i = 1; i < hits.size(); ++i) {
        float x = 2.f * static_cast<float>(i);
        EXPECT_NEAR(hits[i].distance, x - 0.75f, 0.02f);
        EXPECT_NEAR(hits[i].fraction, hits[i].distance / 7.f, 1e-5f);
        EXPECT_NEAR(hits[i].point.x, x - 0.25f, 0.02f);
        EXPECT_NEAR(hits[i].normal.x, -1.f, 1e-3f);
    }
    auto first = Physics2D::CapsuleCast({-3, 0}, {1, 1}, kHorizontal, 0, {1, 0}, 10, LayerMask::Layer(kEnemy));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->collider->gameObject().Name(), "U0");
}

TEST_F(PhysicsTest, QueriesSeeOnlyMaskedLayersIncludingTriggers) {
    Unit("Foe", {0, 0}, kEnemy);
    Unit("Hero", {0.5f, 0}, kPlayer);
    GameObject* pickup = Area("Coin", {-0.5f, 0}, 0.3f, kPlayer);
    auto names = [](const std::vector<Collider2D*>& cs) {
        std::vector<std::string> n;
        for (Collider2D* c : cs) n.push_back(c->gameObject().Name());
        std::sort(n.begin(), n.end());
        return n;
    };
    struct Case {
        LayerMask mask;
        std::vector<std::string> expect;
    } cases[] = {
        {LayerMask::GetMask({"Enemy", "Player"}), {"Coin", "Foe", "Hero"}},
        {LayerMask::GetMask({"Player"}), {"Coin", "Hero"}},
        {LayerMask::GetMask({"Enemy"}), {"Foe"}},
        {LayerMask(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.value);
        EXPECT_EQ(names(Physics2D::OverlapCircleAll({0, 0}, 2, c.mask)), c.expect);
        EXPECT_EQ(names(Physics2D::OverlapCapsuleAll({0, 0}, {4, 4}, kHorizontal, 0, c.mask)), c.expect);
        std::vector<Collider2D*> cast;
        for (auto& h : Physics2D::CapsuleCastAll({-3, 0}, {1, 1}, kHorizontal, 0, {1, 0}, 6, c.mask))
            cast.push_back(h.collider);
        EXPECT_EQ(names(cast), c.expect);
    }
    (void)pickup;
}

TEST_F(PhysicsTest, ElongatedCapsuleQueriesReachAlongTheirLongAxis) {
    Unit("Far", {2.5f, 0}, kEnemy);
    Unit("Above", {0, 2.5f}, kEnemy);
    auto names = [](const std::vector<Collider2D*>& cs) {
        std::vector<std::string> n;
        for (Collider2D* c : cs) n.push_back(c->gameObject().Name());
        return n;
    };
    EXPECT_EQ(names(Physics2D::OverlapCapsuleAll({0, 0}, {5, 1}, kHorizontal, 0)), std::vector<std::string>{"Far"});
    EXPECT_EQ(names(Physics2D::OverlapCapsuleAll({0, 0}, {5, 1}, kHorizontal, 90)), std::vector<std::string>{"Above"});
    EXPECT_EQ(names(Physics2D::OverlapCapsuleAll({0, 0}, {1, 5}, CapsuleDirection2D::Vertical, 0)),
              std::vector<std::string>{"Above"});
    EXPECT_TRUE(names(Physics2D::OverlapCircleAll({0, 0}, 0.5f)).empty());
}

// A dead or stopped unit is gone for casts, overlaps and rays, and back when simulated again.
TEST_F(PhysicsTest, UnsimulatedOrInactiveUnitsAreInvisibleToQueries) {
    GameObject* foe = Unit("Foe", {1, 0}, kEnemy);
    auto count = [] {
        return std::vector<size_t>{Physics2D::OverlapCircleAll({1, 0}, 1).size(),
                                   Physics2D::CapsuleCastAll({-2, 0}, {1, 1}, kHorizontal, 0, {1, 0}, 5).size(),
                                   Physics2D::Raycast({-2, 0}, {1, 0}, 5) ? 1u : 0u};
    };
    const std::vector<size_t> seen{1, 1, 1}, unseen{0, 0, 0};
    EXPECT_EQ(count(), seen);
    foe->GetComponent<Rigidbody2D>()->SetSimulated(false);
    EXPECT_EQ(count(), unseen);
    EXPECT_FALSE(foe->GetComponent<CapsuleCollider2D>()->InWorld());
    foe->GetComponent<Rigidbody2D>()->SetSimulated(true);
    EXPECT_EQ(count(), seen);
    foe->SetActive(false);
    EXPECT_EQ(count(), unseen);
    foe->SetActive(true);
    EXPECT_EQ(count(), seen);
    foe->GetComponent<CapsuleCollider2D>()->SetEnabled(false);
    EXPECT_EQ(count(), unseen);
}

TEST_F(PhysicsTest, RaycastHitsTheNearestSurfaceOrTheColliderHoldingTheOrigin) {
    GameObject* wall = engine.Create("Wall");
    wall->transform().SetPosition({3, 0, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 4});
    Area("Near", {6, 0});
    auto hit = Physics2D::Raycast({0, 1}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().Name(), "Wall");
    EXPECT_NEAR(hit->point.x, 2.5f, 0.01f);
    EXPECT_NEAR(hit->normal.x, -1.f, 1e-3f);
    EXPECT_NEAR(hit->distance, 2.5f, 0.01f);
    auto inside = Physics2D::Raycast({3, 0}, {1, 0}, 10);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->collider->gameObject().Name(), "Wall");
    EXPECT_EQ(inside->fraction, 0.f);
    EXPECT_FALSE(Physics2D::Raycast({0, 3}, {1, 0}, 10));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2));
}

// Units face left by a negative x scale: the offset mirrors in every view of the collider.
TEST_F(PhysicsTest, NegativeScaleMirrorsTheColliderOffset) {
    GameObject* u = Unit("U", {0, 0}, kEnemy);
    auto* cap = u->GetComponent<CapsuleCollider2D>();
    cap->SetOffset({1, 0.5f});
    u->transform().SetLocalScale({-2, 1, 1});
    Steps(1);
    Bounds2D b = cap->Bounds();
    EXPECT_NEAR(b.Center().x, -2.f, 1e-5f);
    EXPECT_NEAR(b.Center().y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.Size().x, 1.f, 1e-5f);  // width 0.5 × |−2|
    EXPECT_NEAR(b.Size().y, 1.f, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-2, 0.5f}, 0.1f).size(), 1u);
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0.5f}, 0.1f).size(), 0u);
    EXPECT_NEAR(cap->ClosestPoint({-4, 0.5f}).x, -2.5f, 1e-5f);
    EXPECT_TRUE(cap->OverlapPoint({-2, 0.5f}));
    // Turning back right rebuilds the shapes at the next step.
    u->transform().SetLocalScale({2, 1, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-2, 0.5f}, 0.1f).size(), 0u);
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0.5f}, 0.1f).size(), 1u);
    EXPECT_EQ(cap->AttachedRigidbody(), u->GetComponent<Rigidbody2D>());
}

TEST_F(PhysicsTest, TransformMovedCollidersFollowAtTheStepOrOnSync) {
    GameObject* area = Area("Area", {0, 0});
    Steps(1);
    area->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Physics2D::OverlapCircleAll({5, 0}, 0.1f).size(), 0u);  // where the last step left it
    Physics2D::SyncTransforms();
    EXPECT_EQ(Physics2D::OverlapCircleAll({5, 0}, 0.1f).size(), 1u);
    area->transform().SetPosition({-5, 0, 0});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-5, 0}, 0.1f).size(), 1u);
    // Geometry set through a setter is seen at once.
    area->GetComponent<CircleCollider2D>()->SetRadius(3);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-2.5f, 0}, 0.1f).size(), 1u);
}

// ---- determinism ------------------------------------------------------------------------------

uint64_t RunScene(int steps) {
    struct Seeker : Component {
        Vec2 goal;
        void FixedUpdate() override {
            Vec2 d = goal - transform().Position().xy();
            GetComponent<Rigidbody2D>()->SetVelocity(d.Normalized() * 2.f);
        }
    };
    Engine engine;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.f;
    };
    std::vector<GameObject*> units;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = engine.Create("U");
        o->SetLayer(i % 2 ? kPlayer : kEnemy);
        o->transform().SetPosition({next() * 10 - 5, next() * 4 - 2, 0});
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetMass(1 + next() * 3);
        rb->SetLinearDamping(next());
        o->AddComponent<CapsuleCollider2D>()->SetSize({0.5f, 1});
        o->AddComponent<Seeker>()->goal = {next() * 2 - 1, next() - 0.5f};
        o->AddComponent<Probe>();
        units.push_back(o);
    }
    for (int i = 0; i < 5; ++i) {
        GameObject* a = engine.Create("Area");
        a->transform().SetPosition({i * 2.f - 4, 0, 0});
        auto* c = a->AddComponent<CircleCollider2D>();
        c->SetTrigger(true);
        a->AddComponent<Probe>()->onEnter = [](Collider2D& other) {
            other.gameObject().GetComponent<Rigidbody2D>()->AddImpulse({0, 3});
        };
    }
    for (int i = 0; i < steps; ++i) engine.Frame(kFixedStep);
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    for (GameObject* u : units) {
        mix(u->transform().Position().x);
        mix(u->transform().Position().y);
        mix(static_cast<float>(u->GetComponent<Probe>()->enters));
    }
    return h;
}

TEST(PhysicsDeterminismTest, SameSceneGivesTheSameWorldHash) {
    uint64_t a = RunScene(300);
    uint64_t b = RunScene(300);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, RunScene(299)) << "the hash follows the simulation";
}

} // namespace
