#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace eng {

namespace {

PhysicsWorld* g_world = nullptr;

// Box2D rejects degenerate shapes; a collider authored with a zero size keeps a sliver.
constexpr float kMinExtent = 0.001f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

int ClampLayer(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount ? layer : 0; }

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }

} // namespace

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0.f, 0.f)) {
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    std::fill(std::begin(collides_), std::end(collides_), 0xFFFFFFFFu);
    g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
    // The engine tears its objects down before its hooks, so nothing should be registered here;
    // whatever is left must not keep pointers into the world that is going away.
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->worldIndex_ = UINT32_MAX;
    }
    for (Collider2D* c : colliders_) {
        c->body_ = nullptr;
        c->fixtureCount_ = 0;
        c->worldIndex_ = UINT32_MAX;
    }
    world_.SetContactListener(nullptr);
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

PhysicsWorld& PhysicsWorld::Get() {
    if (g_world) return *g_world;
    assert(Engine::Exists() && "the physics world needs an Engine");
    // The hook owns the world, so it goes away with the Engine that steps it.
    auto world = std::make_shared<PhysicsWorld>();
    Engine::Get().AddPhaseHook(Phase::Physics, [world] { world->Step(); });
    return *world;
}

// ---- registry ---------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb.worldIndex_ != UINT32_MAX) return;
    Transform& t = rb.transform();
    Vec3 p = t.Position();
    float rot = t.Rotation();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x, p.y);
    def.angle = rot * Mathf::Deg2Rad;
    def.linearVelocity = ToB2(rb.velocity_);
    def.linearDamping = rb.linearDamping_;
    def.fixedRotation = rb.fixedRotation_;
    def.allowSleep = false;
    def.enabled = rb.simulated_;
    rb.body_ = world_.CreateBody(&def);
    rb.syncedPos_ = p.xy();
    rb.syncedRot_ = rot;
    rb.ApplyMass();
    rb.worldIndex_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&rb);
    // Colliders already on the object move from their own bodies onto this one.
    std::vector<Collider2D*> cols;
    rb.gameObject().GetComponents(cols);
    for (Collider2D* c : cols)
        if (c->worldIndex_ != UINT32_MAX) MarkDirty(*c);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (rb.worldIndex_ == UINT32_MAX) return;
    if (rb.body_) {
        rb.velocity_ = {rb.body_->GetLinearVelocity().x, rb.body_->GetLinearVelocity().y};
        std::vector<Collider2D*> cols;
        rb.gameObject().GetComponents(cols);
        for (Collider2D* c : cols) {
            if (c->body_ != rb.body_) continue;
            ReleaseFixtures(*c);
            if (c->worldIndex_ != UINT32_MAX) MarkDirty(*c);  // still enabled: it gets a body of its own
        }
        world_.DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
    uint32_t i = rb.worldIndex_;
    bodies_[i] = bodies_.back();
    bodies_[i]->worldIndex_ = i;
    bodies_.pop_back();
    rb.worldIndex_ = UINT32_MAX;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.worldIndex_ != UINT32_MAX) return;
    c.worldIndex_ = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    MarkDirty(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    if (c.worldIndex_ == UINT32_MAX) return;
    ReleaseFixtures(c);
    if (c.dirty_) {
        dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &c), dirty_.end());
        c.dirty_ = false;
    }
    uint32_t i = c.worldIndex_;
    colliders_[i] = colliders_.back();
    colliders_[i]->worldIndex_ = i;
    colliders_.pop_back();
    c.worldIndex_ = UINT32_MAX;
}

void PhysicsWorld::MarkDirty(Collider2D& c) {
    if (c.dirty_ || c.worldIndex_ == UINT32_MAX) return;
    c.dirty_ = true;
    dirty_.push_back(&c);
}

void PhysicsWorld::ReleaseFixtures(Collider2D& c) {
    // Its pairs end now, so that coming back (a pooled object re-activated) starts them afresh.
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (!pairs_[i].dead && (pairs_[i].a == &c || pairs_[i].b == &c)) KillPair(i);
    if (!c.body_) return;
    if (c.ownBody_) {
        world_.DestroyBody(c.body_);
    } else {
        for (int i = 0; i < c.fixtureCount_; ++i) c.body_->DestroyFixture(c.fixtures_[i]);
        if (Rigidbody2D* rb = c.gameObject().GetComponent<Rigidbody2D>(); rb && rb->body_ == c.body_) rb->ApplyMass();
    }
    c.body_ = nullptr;
    c.ownBody_ = false;
    c.fixtureCount_ = 0;
    c.builtCount_ = 0;
}

// ---- building and syncing ---------------------------------------------------------------------

void PhysicsWorld::Build(Collider2D& c) {
    c.dirty_ = false;
    Rigidbody2D* rb = c.gameObject().GetComponent<Rigidbody2D>();
    if (rb && !rb->body_) rb = nullptr;
    b2Body* target = rb ? rb->body_ : nullptr;

    // Old fixtures go, but their trigger pairs wait for the next step: a unit turning round (a
    // scale flip) must not enter the areas it stands in a second time.
    rebuilding_ = true;
    if (c.body_ && c.ownBody_ && target) {
        world_.DestroyBody(c.body_);
        c.body_ = nullptr;
    } else if (c.body_) {
        for (int i = 0; i < c.fixtureCount_; ++i) c.body_->DestroyFixture(c.fixtures_[i]);
    }
    rebuilding_ = false;
    c.fixtureCount_ = 0;

    Transform& t = c.transform();
    Vec3 pos = t.Position();
    float rot = t.Rotation();
    if (target) {
        c.body_ = target;
        c.ownBody_ = false;
    } else if (!c.body_ || !c.ownBody_) {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(pos.x, pos.y);
        def.angle = rot * Mathf::Deg2Rad;
        def.allowSleep = false;
        c.body_ = world_.CreateBody(&def);
        c.ownBody_ = true;
    }
    if (c.ownBody_) {
        c.syncedPos_ = pos.xy();
        c.syncedRot_ = rot;
    }

    c.layer_ = ClampLayer(c.gameObject().Layer());
    c.builtTrigger_ = c.isTrigger_;
    c.builtCount_ = c.Parts(t.LossyScale(), c.built_);
    for (int i = 0; i < c.builtCount_; ++i) {
        const ColliderPart& part = c.built_[i];
        b2CircleShape circle;
        b2PolygonShape box;
        b2FixtureDef fd;
        if (part.kind == ColliderPart::Circle) {
            circle.m_p = ToB2(part.center);
            circle.m_radius = std::max(part.half.x, kMinExtent);
            fd.shape = &circle;
        } else {
            box.SetAsBox(std::max(part.half.x, kMinExtent), std::max(part.half.y, kMinExtent), ToB2(part.center), 0.f);
            fd.shape = &box;
        }
        fd.density = target ? 1.f : 0.f;
        fd.friction = 0.f;
        fd.isSensor = c.isTrigger_;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_[c.fixtureCount_++] = c.body_->CreateFixture(&fd);
    }
    if (rb) rb->ApplyMass();
}

void PhysicsWorld::BuildPending() {
    // Building never marks anything dirty, so the list only shrinks here.
    for (size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i]->dirty_) Build(*dirty_[i]);
    dirty_.clear();
}

void PhysicsWorld::SyncBody(Rigidbody2D& rb, bool applyMoves) {
    if (!rb.body_) return;
    Transform& t = rb.transform();
    Vec3 p = t.Position();
    float rot = t.Rotation();
    if (applyMoves && rb.hasMove_) {
        rb.hasMove_ = false;
        rb.body_->SetTransform(ToB2(rb.moveTarget_), rot * Mathf::Deg2Rad);
        rb.syncedRot_ = rot;
    } else if (p.x != rb.syncedPos_.x || p.y != rb.syncedPos_.y || rot != rb.syncedRot_) {
        // Moved by code since the last step: the body jumps there and keeps its velocity.
        rb.body_->SetTransform({p.x, p.y}, rot * Mathf::Deg2Rad);
        rb.syncedPos_ = p.xy();
        rb.syncedRot_ = rot;
    }
}

void PhysicsWorld::SyncCollider(Collider2D& c) {
    if (c.dirty_) {
        Build(c);
    } else {
        ColliderPart parts[Collider2D::kMaxParts];
        int n = c.Parts(c.transform().LossyScale(), parts);
        bool same = n == c.builtCount_ && c.isTrigger_ == c.builtTrigger_;
        for (int i = 0; same && i < n; ++i) same = parts[i] == c.built_[i];
        if (!same) Build(c);
    }
    int layer = ClampLayer(c.gameObject().Layer());
    if (layer != c.layer_) {
        c.layer_ = layer;
        for (int i = 0; i < c.fixtureCount_; ++i) c.fixtures_[i]->Refilter();
    }
    if (c.ownBody_ && c.body_) {
        Transform& t = c.transform();
        Vec3 p = t.Position();
        float rot = t.Rotation();
        if (p.x != c.syncedPos_.x || p.y != c.syncedPos_.y || rot != c.syncedRot_) {
            c.body_->SetTransform({p.x, p.y}, rot * Mathf::Deg2Rad);
            c.syncedPos_ = p.xy();
            c.syncedRot_ = rot;
        }
    }
}

void PhysicsWorld::SyncAll() {
    for (Rigidbody2D* rb : bodies_) SyncBody(*rb, false);
    for (Collider2D* c : colliders_) SyncCollider(*c);
    dirty_.clear();
}

// ---- the step ---------------------------------------------------------------------------------

void PhysicsWorld::Step() {
    for (Rigidbody2D* rb : bodies_) SyncBody(*rb, true);
    for (Collider2D* c : colliders_) SyncCollider(*c);
    dirty_.clear();

    world_.Step(kFixedStep, kVelocityIterations, kPositionIterations);

    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_ || !rb->body_->IsEnabled()) continue;
        Transform& t = rb->transform();
        const b2Vec2& bp = rb->body_->GetPosition();
        float z = t.Position().z;
        t.SetPosition({bp.x, bp.y, z});
        if (!rb->fixedRotation_) t.SetRotation(rb->body_->GetAngle() * Mathf::Rad2Deg);
        // Remember what the transform reads back, so only moves by code count as moves.
        rb->syncedPos_ = t.Position().xy();
        rb->syncedRot_ = t.Rotation();
    }

    for (size_t i = 0; i < pairs_.size(); ++i)
        if (!pairs_[i].dead && pairs_[i].count == 0) KillPair(i);
    Dispatch();
}

// ---- layers -----------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) return;
    if (collide) {
        collides_[a] |= 1u << b;
        collides_[b] |= 1u << a;
    } else {
        collides_[a] &= ~(1u << b);
        collides_[b] &= ~(1u << a);
    }
    for (Collider2D* c : colliders_)
        if (c->layer_ == a || c->layer_ == b)
            for (int i = 0; i < c->fixtureCount_; ++i) c->fixtures_[i]->Refilter();
}

bool PhysicsWorld::LayerCollision(int a, int b) const {
    if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) return false;
    return (collides_[a] >> b) & 1u;
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    return (collides_[a->layer_] >> b->layer_) & 1u;
}

// ---- trigger pairs ----------------------------------------------------------------------------

uint64_t PhysicsWorld::KeyOf(const Collider2D& a, const Collider2D& b) {
    uint64_t lo = std::min(a.id_, b.id_), hi = std::max(a.id_, b.id_);
    return lo << 32 | hi;
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    uint64_t key = KeyOf(*a, *b);
    auto it = pairIndex_.find(key);
    if (it != pairIndex_.end()) {
        ++pairs_[it->second].count;  // another piece of the same colliders, or a rebuilt one
        return;
    }
    if (a->id_ > b->id_) std::swap(a, b);
    pairIndex_.emplace(key, static_cast<uint32_t>(pairs_.size()));
    pairs_.push_back({a, b, key, 1, true, false});
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    auto it = pairIndex_.find(KeyOf(*a, *b));
    if (it == pairIndex_.end()) return;
    Pair& p = pairs_[it->second];
    if (--p.count > 0) return;
    // Inside the step the pair is settled after it (another piece may begin in the same step);
    // during a rebuild it waits for the next step. Otherwise (simulation off, a fixture
    // destroyed) it ends now.
    if (world_.IsLocked() || rebuilding_) return;
    KillPair(it->second);
}

void PhysicsWorld::KillPair(size_t index) {
    Pair& p = pairs_[index];
    if (p.dead) return;
    p.dead = true;
    pairIndex_.erase(p.key);
    ++deadPairs_;
}

void PhysicsWorld::CompactPairs() {
    if (deadPairs_ == 0) return;
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.dead; }), pairs_.end());
    pairIndex_.clear();
    for (size_t i = 0; i < pairs_.size(); ++i) pairIndex_.emplace(pairs_[i].key, static_cast<uint32_t>(i));
    deadPairs_ = 0;
}

bool PhysicsWorld::PairLive(uint64_t key) const {
    auto it = pairIndex_.find(key);
    return it != pairIndex_.end() && pairs_[it->second].count > 0;
}

size_t PhysicsWorld::LivePairs() const {
    size_t n = 0;
    for (const Pair& p : pairs_)
        if (!p.dead && p.count > 0) ++n;
    return n;
}

// Callbacks run after the step, when the world can be changed: they may move, disable,
// deactivate or destroy anything, including the two objects of the pair being reported. Each
// call checks that both are still there and still touching. A pair that began in this step gets
// its enter and then its first stay, so an area that lives for one step still strikes units that
// only react to stays.
void PhysicsWorld::Dispatch() {
    CompactPairs();
    pending_.clear();
    for (Pair& p : pairs_) {
        pending_.push_back({p.key, Ref<Collider2D>(p.a), Ref<Collider2D>(p.b), p.fresh});
        p.fresh = false;
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending e = pending_[i];
        for (int pass = e.enter ? 0 : 1; pass < 2; ++pass) {
            Collider2D* a = e.a.Get();
            Collider2D* b = e.b.Get();
            if (!a || !b) break;
            Send(e, a->gameObject(), *b, pass == 0);
            a = e.a.Get();
            b = e.b.Get();
            if (!a || !b) break;
            Send(e, b->gameObject(), *a, pass == 0);
        }
    }
    pending_.clear();
    CompactPairs();
}

void PhysicsWorld::Send(const Pending& e, GameObject& to, Collider2D& other, bool enter) {
    Ref<GameObject> obj(&to);
    Ref<Collider2D> otherRef(&other);
    for (size_t i = 0;; ++i) {
        GameObject* g = obj.Get();
        Collider2D* o = otherRef.Get();
        if (!g || !o || !g->ActiveInHierarchy() || !PairLive(e.key)) return;
        const auto& comps = g->Components();
        if (i >= comps.size()) return;
        Component* c = comps[i].get();
        if (!c->enabled()) continue;
        if (enter) c->OnTriggerEnter2D(*o);
        else c->OnTriggerStay2D(*o);
    }
}

} // namespace eng
