#pragma once
// Inside of the physics layer (not for game code): the Box2D world of the current Engine, the
// registry of active bodies and colliders, the layer matrix and the touching trigger pairs.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

class PhysicsWorld final : public b2ContactListener, public b2ContactFilter {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current Engine's world, or null when it has none yet.
    static PhysicsWorld* Current();
    // The current Engine's world, created (and hooked into its physics phase) when missing.
    static PhysicsWorld& Get();

    b2World& World() { return world_; }

    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void MarkDirty(Collider2D& c);
    // Takes the collider's fixtures out of the world; its pairs end silently.
    void ReleaseFixtures(Collider2D& c);

    // Builds colliders that were enabled or changed since the last sync.
    void BuildPending();
    // Pushes transforms, layers and geometry of everything registered to the world.
    void SyncAll();
    // One fixed step: sync, simulate, write dynamic bodies back, send trigger callbacks.
    void Step();

    void SetLayerCollision(int a, int b, bool collide);
    bool LayerCollision(int a, int b) const;

    size_t BodyCount() const { return static_cast<size_t>(world_.GetBodyCount()); }
    size_t LivePairs() const;

    static Collider2D* ColliderOf(const b2Fixture* f) {
        // (GetUserData has no const overload in this Box2D)
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }

    // b2ContactFilter, b2ContactListener
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    struct Pair {
        Collider2D* a = nullptr;  // lower id
        Collider2D* b = nullptr;
        uint64_t key = 0;
        int count = 0;       // touching fixture pairs
        bool fresh = false;  // began since the last dispatch
        bool dead = false;
    };
    struct Pending {
        uint64_t key;
        Ref<Collider2D> a, b;
        bool enter;
    };

    static uint64_t KeyOf(const Collider2D& a, const Collider2D& b);
    void Build(Collider2D& c);
    void SyncCollider(Collider2D& c);
    void SyncBody(Rigidbody2D& rb, bool applyMoves);
    void KillPair(size_t index);
    void CompactPairs();
    bool PairLive(uint64_t key) const;
    void Dispatch();
    void Send(const Pending& e, GameObject& to, Collider2D& other, bool enter);

    b2World world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Collider2D*> dirty_;
    uint32_t collides_[LayerMask::kLayerCount];
    std::vector<Pair> pairs_;
    std::unordered_map<uint64_t, uint32_t> pairIndex_;
    size_t deadPairs_ = 0;
    std::vector<Pending> pending_;
    bool rebuilding_ = false;  // fixtures are being replaced; their pairs wait for the next step
};

} // namespace eng
