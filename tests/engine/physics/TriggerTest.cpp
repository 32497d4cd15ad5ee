// Trigger callbacks: enter once per contact start, stay every step, both objects told, pairs
// ended by separation, deactivation, disabling and simulation off, and callbacks that tear the
// scene apart while they are being sent.
#include "engine/physics/PhysicsFixture.h"

using namespace physicstest;

namespace {

TEST_F(PhysicsTest, EnterOnceThenStayEveryStepOnBothObjects) {
    GameObject* area = Area("Area", {0, 0});
    GameObject* unit = Unit("Hero", {0.2f, 0});
    unit->AddComponent<Probe>();
    Steps(1);
    EXPECT_EQ(ProbeOf(area).enters, 1);
    EXPECT_EQ(ProbeOf(area).stays, 1);  // an area living one step still gets its stay
    Steps(4);
    for (GameObject* o : {area, unit}) {
        EXPECT_EQ(ProbeOf(o).enters, 1) << o->Name();
        EXPECT_EQ(ProbeOf(o).stays, 5) << o->Name();
    }
    EXPECT_EQ(ProbeOf(area).others, std::vector<std::string>{"Hero"});
    EXPECT_EQ(ProbeOf(unit).others, std::vector<std::string>{"Area"});
}

TEST_F(PhysicsTest, CapsulePiecesCountAsOneContact) {
    // A long trigger capsule over a long unit capsule: up to nine touching piece pairs.
    GameObject* area = engine.Create("Slash");
    auto* cap = area->AddComponent<CapsuleCollider2D>();
    cap->SetSize({0.6f, 3.f});
    cap->SetTrigger(true);
    area->AddComponent<Probe>();
    GameObject* unit = Unit("Hero", {0.1f, 0});
    unit->GetComponent<CapsuleCollider2D>()->SetSize({0.5f, 3.f});
    Steps(3);
    EXPECT_EQ(ProbeOf(area).enters, 1);
    EXPECT_EQ(ProbeOf(area).stays, 3);
    EXPECT_EQ(Physics2D::TouchingTriggerPairs(), 1u);
}

TEST_F(PhysicsTest, EnterFiresAgainAfterEachWayOfLeavingAndComingBack) {
    struct Case {
        const char* name;
        std::function<void(GameObject* area, GameObject* unit)> leave, back;
        bool leavesTheWorld = true;  // rather than moving away, which a step must see
    } cases[] = {
        {"moved apart", [](GameObject*, GameObject* u) { u->transform().SetPosition({5, 0, 0}); },
         [](GameObject*, GameObject* u) { u->transform().SetPosition({0, 0, 0}); }, false},
        {"area back from the pool", [](GameObject* a, GameObject*) { a->SetActive(false); },
         [](GameObject* a, GameObject*) { a->SetActive(true); }},
        {"unit re-activated", [](GameObject*, GameObject* u) { u->SetActive(false); },
         [](GameObject*, GameObject* u) { u->SetActive(true); }},
        {"collider disabled", [](GameObject* a, GameObject*) { a->GetComponent<CircleCollider2D>()->SetEnabled(false); },
         [](GameObject* a, GameObject*) { a->GetComponent<CircleCollider2D>()->SetEnabled(true); }},
        {"simulation off", [](GameObject*, GameObject* u) { u->GetComponent<Rigidbody2D>()->SetSimulated(false); },
         [](GameObject*, GameObject* u) { u->GetComponent<Rigidbody2D>()->SetSimulated(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* area = Area("Area", {0, 0});
        GameObject* unit = Unit("Hero", {0, 0});
        Steps(2);
        ASSERT_EQ(ProbeOf(area).enters, 1);
        c.leave(area, unit);
        Steps(2);
        EXPECT_EQ(ProbeOf(area).stays, 2) << "no stays while apart";
        EXPECT_EQ(Physics2D::TouchingTriggerPairs(), 0u);
        c.back(area, unit);
        Steps(1);
        EXPECT_EQ(ProbeOf(area).enters, 2);
        if (c.leavesTheWorld) {
            // Leaving and coming back within one frame (a pooled area taken again at once) also
            // starts a new contact.
            c.leave(area, unit);
            c.back(area, unit);
            Steps(1);
            EXPECT_EQ(ProbeOf(area).enters, 3);
            EXPECT_EQ(ProbeOf(area).stays, 4);
        }
        engine.DestroyImmediate(area);
        engine.DestroyImmediate(unit);
    }
}

// A unit stopped before its first step (a dead or frozen-out unit placed on a pickup) never
// touches anything, trigger or not, until it simulates again.
TEST_F(PhysicsTest, AUnitThatStartsUnsimulatedTouchesNothing) {
    GameObject* area = Area("Pickup", {0, 0});
    GameObject* unit = Unit("Hero", {0, 0});
    auto* probe = unit->AddComponent<Probe>();
    unit->GetComponent<Rigidbody2D>()->SetSimulated(false);
    GameObject* other = Unit("Other", {0.2f, 0});
    other->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    Steps(3);
    EXPECT_EQ(ProbeOf(area).others, std::vector<std::string>{"Other"});
    EXPECT_EQ(probe->enters + probe->stays, 0);
    EXPECT_EQ(Pos(other).x, 0.2f) << "the unit it overlaps is not pushed";
    unit->GetComponent<Rigidbody2D>()->SetSimulated(true);
    Steps(1);
    EXPECT_EQ(ProbeOf(area).others, (std::vector<std::string>{"Other", "Hero"}));
    EXPECT_EQ(probe->enters, 1);
}

TEST_F(PhysicsTest, TurningRoundInsideAnAreaIsNotANewContact) {
    GameObject* area = Area("Aura", {0, 0}, 1.f);
    GameObject* unit = Unit("Hero", {0.3f, 0});
    unit->GetComponent<CapsuleCollider2D>()->SetOffset({0.2f, 0});
    for (int i = 0; i < 6; ++i) {
        Vec3 s = unit->transform().LocalScale();
        unit->transform().SetLocalScale({-s.x, s.y, s.z});
        Steps(1);
    }
    EXPECT_EQ(ProbeOf(area).enters, 1);
    EXPECT_EQ(ProbeOf(area).stays, 6);
}

TEST_F(PhysicsTest, AreaPlacedDuringAFrameStrikesInTheNextStep) {
    struct Placer : Component {
        Ref<GameObject> area;
        int frame = 0;
        void Update() override {
            if (++frame == 2) area->transform().SetPosition({0, 0, 0});
        }
    };
    GameObject* unit = Unit("Hero", {0, 0});
    GameObject* area = Area("Slash", {20, 0});
    unit->AddComponent<Placer>()->area = area;
    Steps(2);  // placed in the second frame's update, after its step
    EXPECT_EQ(ProbeOf(area).enters, 0);
    Steps(1);
    EXPECT_EQ(ProbeOf(area).enters, 1);

    // One created during an update is the same.
    struct Spawner : Component {
        Ref<GameObject> made;
        void Update() override {
            if (made) return;
            GameObject* o = World::Create("Blast");
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetTrigger(true);
            o->AddComponent<Probe>();
            made = o;
        }
    };
    auto* spawner = unit->AddComponent<Spawner>();
    Steps(1);
    ASSERT_TRUE(spawner->made);
    EXPECT_EQ(ProbeOf(spawner->made.Get()).enters, 0);
    Steps(1);
    EXPECT_EQ(ProbeOf(spawner->made.Get()).enters, 1);
}

TEST_F(PhysicsTest, OnlyEnabledComponentsOfActiveObjectsAreTold) {
    GameObject* area = Area("Area", {0, 0});
    auto* off = area->AddComponent<Probe>();
    off->SetEnabled(false);
    Unit("Hero", {0, 0});
    Steps(2);
    EXPECT_EQ(ProbeOf(area).stays, 2);
    EXPECT_EQ(off->enters + off->stays, 0);
}

TEST_F(PhysicsTest, LayerMatrixFiltersTriggers) {
    Physics2D::SetLayerCollision(kArea, kEnemy, false);
    GameObject* area = Area("Area", {0, 0});
    Unit("Foe", {0, 0}, kEnemy);
    Unit("Hero", {0, 0.2f}, kPlayer);
    Steps(1);
    EXPECT_EQ(ProbeOf(area).others, std::vector<std::string>{"Hero"});
    // A layer change is seen at the next step: the foe turning player enters, the hero turning
    // enemy leaves.
    World::Find("Foe")->SetLayer(kPlayer);
    World::Find("Hero")->SetLayer(kEnemy);
    Steps(2);
    EXPECT_EQ(ProbeOf(area).others, (std::vector<std::string>{"Hero", "Foe"}));
    EXPECT_EQ(Physics2D::TouchingTriggerPairs(), 1u);
}

// Whatever a callback does to the pair being reported, nothing more is said to or about an object
// once it has left the world, and the world keeps stepping. Both creation orders are run, so that
// each side is told first once.
TEST_F(PhysicsTest, CallbacksMayDestroyOrRemoveEitherObject) {
    struct Case {
        const char* name;
        // Acts on the first report an area gets; returns the object that left the world, if any.
        std::function<GameObject*(GameObject* self, Collider2D& other)> act;
        int fired;  // area enters expected in the first step
    } cases[] = {
        {"destroy other now", [](GameObject*, Collider2D& o) { World::DestroyImmediate(&o.gameObject()); return nullptr; }, 1},
        {"destroy other later", [](GameObject*, Collider2D& o) { World::Destroy(&o.gameObject()); return nullptr; }, 3},
        {"deactivate other", [](GameObject*, Collider2D& o) { o.gameObject().SetActive(false); return &o.gameObject(); }, 1},
        {"stop other simulating",
         [](GameObject*, Collider2D& o) {
             o.gameObject().GetComponent<Rigidbody2D>()->SetSimulated(false);
             return &o.gameObject();
         }, 1},
        {"destroy self now", [](GameObject* self, Collider2D&) { World::DestroyImmediate(self); return nullptr; }, 3},
        {"deactivate self", [](GameObject* self, Collider2D&) { self->SetActive(false); return self; }, 3},
    };
    for (bool unitFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (unitFirst ? ", unit first" : ", areas first"));
            std::vector<std::string> gone;
            int late = 0, fired = 0;
            auto watch = [&](Probe& p, const std::string& me) {
                auto check = [&, me](Collider2D& other) {
                    for (const std::string& g : gone)
                        if (g == me || g == other.gameObject().Name()) ++late;
                };
                p.onStay = check;
                p.onEnter = check;
            };
            GameObject* unit = unitFirst ? Unit("Hero", {0, 0}) : nullptr;
            std::vector<Ref<GameObject>> areas;
            for (int i = 0; i < 3; ++i) {
                std::string name = "Area" + std::to_string(i);
                GameObject* a = Area(name, {0.1f * i, 0});
                ProbeOf(a).onEnter = [&, a, name](Collider2D& other) {
                    for (const std::string& g : gone)
                        if (g == name || g == other.gameObject().Name()) ++late;
                    ++fired;
                    if (fired > 1 && std::string(c.name).find("self") == std::string::npos) return;
                    if (GameObject* left = c.act(a, other)) gone.push_back(left->Name());
                };
                areas.push_back(a);
            }
            if (!unit) unit = Unit("Hero", {0, 0});
            Ref<GameObject> unitRef(unit);
            watch(*unit->AddComponent<Probe>(), "Hero");
            Steps(1);
            EXPECT_EQ(fired, c.fired);
            Steps(2);
            EXPECT_EQ(late, 0);
            EXPECT_EQ(Physics2D::TouchingTriggerPairs(), 0u);
            for (auto& a : areas)
                if (a) engine.DestroyImmediate(a.Get());
            if (unitRef) engine.DestroyImmediate(unitRef.Get());
            engine.Frame(kFixedStep);
        }
    }
}

} // namespace
