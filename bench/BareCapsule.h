// A unit body built straight on Box2D the way the physics layer builds a capsule collider (a box
// with a circle at each end), for the bare-physics side of the benchmarks.
#pragma once

#include <box2d/box2d.h>

namespace wgbench {

inline b2Body* MakeBareCapsule(b2World& world, float x, float y, bool enemy, float mass) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.fixedRotation = true;
    def.linearDamping = 1;
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    b2CircleShape top, bottom;
    top.m_radius = bottom.m_radius = 0.25f;
    top.m_p.Set(0, 0.25f);
    bottom.m_p.Set(0, -0.25f);
    for (b2Shape* shape : {static_cast<b2Shape*>(&box), static_cast<b2Shape*>(&top), static_cast<b2Shape*>(&bottom)}) {
        b2FixtureDef fd;
        fd.shape = shape;
        fd.density = 1;
        fd.friction = 0;
        fd.filter.categoryBits = enemy ? 1 : 2;
        b->CreateFixture(&fd);
    }
    b2MassData md{mass, {0, 0}, 0};
    b->SetMassData(&md);
    return b;
}

} // namespace wgbench
