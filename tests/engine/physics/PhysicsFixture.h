#pragma once
// A small world for the physics tests: an engine stepped one physics step per frame, capsule
// units with bodies, and trigger areas that record what they are told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace physicstest {

using namespace eng;

inline constexpr int kEnemy = 10;
inline constexpr int kPlayer = 11;
inline constexpr int kArea = 12;

// Counts the trigger callbacks its object receives and can act on them.
struct Probe : Component {
    int enters = 0, stays = 0;
    std::vector<std::string> others;  // names of the other objects, one per enter
    std::function<void(Collider2D&)> onEnter, onStay;
    void OnTriggerEnter2D(Collider2D& other) override {
        ++enters;
        others.push_back(other.gameObject().Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay2D(Collider2D& other) override {
        ++stays;
        if (onStay) onStay(other);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // One frame of exactly one physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFixedStep);
    }
    // A unit: dynamic body and a vertical capsule 0.5 wide, 1 high.
    GameObject* Unit(const std::string& name, Vec2 pos, int layer = kPlayer) {
        GameObject* o = engine.Create(name);
        o->SetLayer(layer);
        o->transform().SetPosition({pos.x, pos.y, 0});
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<CapsuleCollider2D>()->SetSize({0.5f, 1.f});
        return o;
    }
    // A trigger circle moved by its transform, with a probe.
    GameObject* Area(const std::string& name, Vec2 pos, float radius = 0.5f, int layer = kArea) {
        GameObject* o = engine.Create(name);
        o->SetLayer(layer);
        o->transform().SetPosition({pos.x, pos.y, 0});
        auto* c = o->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetTrigger(true);
        o->AddComponent<Probe>();
        return o;
    }
    static Probe& ProbeOf(GameObject* o) { return *o->GetComponent<Probe>(); }
    static Vec2 Pos(GameObject* o) { return o->transform().Position().xy(); }

    Engine engine;
};

} // namespace physicstest
