/*
 * Keeps the table of layer names and answers shape queries against the physics world. A cast or
 * overlap first becomes a QueryShape, whose bounding box and layer mask pick candidate fixtures;
 * b2Distance and b2ShapeCast then make the exact decision. Casts pass their per-fixture hits
 * through Collapse, which reduces them to one per collider and settles ties, while overlaps are
 * deduplicated directly. Queries enter through QueryWorld, so pending collider rebuilds are done
 * before fixtures are read. The working vectors are thread_local and cleared before each use,
 * which keeps their storage between calls. The remaining Physics2D functions forward to
 * PhysicsWorld.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

// ---- layer names ------------------------------------------------------------------------------

namespace {

// Built on the first call and shared by all the LayerMask name functions, so a rename through
// SetLayerName shows up in later lookups.
std::array<std::string, LayerMask::kLayerCount>& LayerNames() {
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[0] = "Default";
        n[10] = "Enemy";
        n[11] = "Player";
        return n;
    }();
    return names;
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Layers without a name hold empty strings, so an empty query would otherwise match the first
    // unnamed layer.
    if (name.empty()) return -1;
    auto& names = LayerNames();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? LayerNames()[layer] : none;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    // Each known name sets the bit of its layer: "Enemy" and "Player" on layers 10 and 11 give
    // 0x400 | 0x800 = 0xC00.
    for (std::string_view n : names)
        if (int l = NameToLayer(n); l >= 0) bits |= 1u << l;
    return LayerMask(bits);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    // Out-of-range layers are ignored. Names are not checked for duplicates; NameToLayer returns
    // the lowest layer that matches.
    if (layer >= 0 && layer < kLayerCount) LayerNames()[layer] = std::move(name);
}

// ---- queries ----------------------------------------------------------------------------------

namespace {

// A query capsule: one point (a circle) or a segment, with a radius, placed by a transform.
struct QueryShape {
    b2Vec2 verts[2];
    int count = 1;
    float radius = 0;
    b2Transform xf;

    // World-space bounds of the shape, moved by shift after the transform, so shift is a world
    // offset. The box starts inverted, which lets the first vertex set both corners.
    b2AABB Box(b2Vec2 shift = {0, 0}) const {
        b2AABB box;
        box.lowerBound.Set(INFINITY, INFINITY);
        box.upperBound.Set(-INFINITY, -INFINITY);
        for (int i = 0; i < count; ++i) {
            b2Vec2 p = b2Mul(xf, verts[i]) + shift;
            box.lowerBound = b2Min(box.lowerBound, p - b2Vec2(radius, radius));
            box.upperBound = b2Max(box.upperBound, p + b2Vec2(radius, radius));
        }
        return box;
    }
};

// Splits the size into a core segment and a radius. A vertical size of (1, 3) gives radius 0.5 and
// half = (3 - 1) / 2 = 1, so the vertices are (0, 1) and (0, -1) and the full height is 1 + 2 *
// 0.5 + 1 = 3. Negative sizes count by magnitude.
QueryShape Capsule(Vec2 origin, Vec2 size, CapsuleDirection2D kind, float angleDeg) {
    QueryShape q;
    float w = std::fabs(size.x), h = std::fabs(size.y);
    bool vertical = kind == CapsuleDirection2D::Vertical;
    float along = vertical ? h : w, cross = vertical ? w : h;
    q.radius = cross * 0.5f;
    // With no length left over, the capsule becomes a circle as wide as its cross axis: a vertical
    // size of (2, 1) gives radius 1, taller than the size asked for.
    if (along <= cross) {
        q.count = 1;
        q.verts[0].SetZero();
    } else {
        float half = (along - cross) * 0.5f;
        q.count = 2;
        q.verts[0] = vertical ? b2Vec2(0, half) : b2Vec2(half, 0);
        q.verts[1] = -q.verts[0];
    }
    q.xf.Set({origin.x, origin.y}, angleDeg * Mathf::Deg2Rad);
    return q;
}

QueryShape Circle(Vec2 origin, float radius) {
    QueryShape q;
    q.radius = std::fabs(radius);
    q.verts[0].SetZero();
    q.xf.Set({origin.x, origin.y}, 0.f);
    return q;
}

// Polygons are measured without Box2D's skin, so queries see the authored box.
void SetFixtureProxy(b2DistanceProxy& proxy, const b2Fixture* f) {
    // Child index 0 is enough for the circles and polygons that PhysicsWorld builds, since those
    // shapes have a single child.
    proxy.Set(f->GetShape(), 0);
    if (f->GetShape()->GetType() == b2Shape::e_polygon) proxy.m_radius = 0.f;
}

class Gather final : public b2QueryCallback {
public:
    std::vector<b2Fixture*>& out;
    explicit Gather(std::vector<b2Fixture*>& o) : out(o) {}
    bool ReportFixture(b2Fixture* f) override {
        out.push_back(f);
        // Returning true keeps the query going; false would stop it at this fixture.
        return true;
    }
};

struct Candidate {
    b2Fixture* fixture;
    Collider2D* collider;
};

// Fixtures whose boxes touch `box`, on the mask, each with its collider.
void Candidates(PhysicsWorld& w, const b2AABB& box, LayerMask mask, std::vector<Candidate>& out) {
    static thread_local std::vector<b2Fixture*> fixtures;
    fixtures.clear();
    Gather g(fixtures);
    // The broad phase compares enlarged boxes, so this can report fixtures that do not touch the
    // shape, and a collider made of several fixtures can come back several times. Callers do the
    // exact test and remove the duplicates.
    w.World().QueryAABB(&g, box);
    for (b2Fixture* f : fixtures) {
        Collider2D* c = PhysicsWorld::ColliderOf(f);
        // The layer is read from the game object here, not from the collider's cached layer_, so a
        // layer change affects queries before the next sync.
        if (c && mask.Contains(c->gameObject().Layer())) out.push_back({f, c});
    }
}

float Distance(const QueryShape& q, const b2Fixture* f) {
    b2DistanceInput in;
    in.proxyA.Set(q.verts, q.count, q.radius);
    SetFixtureProxy(in.proxyB, f);
    in.transformA = q.xf;
    in.transformB = f->GetBody()->GetTransform();
    // Takes both radii off the distance, so shapes that overlap give 0 and not a negative depth.
    in.useRadii = true;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess; a zero count makes it start afresh.
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out.distance;
}

// Gaps smaller than this count as touching, which absorbs rounding in the distance result.
constexpr float kTouch = 10.f * b2_epsilon;

struct Hit {
    RaycastHit2D hit;
    uint32_t order;  // collider creation order, to break ties the same way every run
};

// One hit per fixture the sweep touches (overlaps at the origin at fraction 0).
void Sweep(PhysicsWorld& w, const QueryShape& q, Vec2 dir, float distance, LayerMask mask, std::vector<Hit>& hits) {
    Vec2 d = dir.Normalized();
    // A negative distance becomes 0, leaving just the overlap test. An infinite or NaN distance
    // becomes 1e6 to keep the travel finite, and fractions are then relative to that length.
    distance = std::isfinite(distance) ? std::max(distance, 0.f) : 1e6f;
    // Since d has unit length, distance is in world units whatever the length of dir: direction
    // (3, 4) over 10 travels (6, 8).
    b2Vec2 travel{d.x * distance, d.y * distance};
    b2AABB box = q.Box();
    // The shape does not rotate on its way, so the union of its start and end boxes covers the
    // whole sweep.
    box.Combine(q.Box(travel));
    static thread_local std::vector<Candidate> cands;
    cands.clear();
    Candidates(w, box, mask, cands);
    for (const Candidate& c : cands) {
        RaycastHit2D h;
        h.collider = c.collider;
        // Overlaps are settled before the shape cast, and h keeps its default distance and
        // fraction of 0.
        if (Distance(q, c.fixture) < kTouch) {
            // Overlapping at the origin; the point is settled per collider in Collapse.
            h.point = {q.xf.p.x, q.xf.p.y};
        } else {
            if (distance <= 0.f) continue;
            b2ShapeCastInput in;
            // The collider is shape A and stands still; the query is shape B and moves by travel.
            // Lambda is therefore the fraction of the travel made before contact. Swapping the two
            // would also change which surface the point and normal belong to.
            SetFixtureProxy(in.proxyA, c.fixture);
            in.proxyB.Set(q.verts, q.count, q.radius);
            in.transformA = c.fixture->GetBody()->GetTransform();
            in.transformB = q.xf;
            in.translationB = travel;
            b2ShapeCastOutput out;
            if (!b2ShapeCast(&out, &in) || out.lambda > 1.f) continue;
            h.fraction = out.lambda;
            h.distance = out.lambda * distance;
            h.point = {out.point.x, out.point.y};
            h.normal = {out.normal.x, out.normal.y};
            // Face the normal towards the moving shape.
            if (Vec2::Dot(h.normal, d) > 0) h.normal = -h.normal;
        }
        // The order of 0 is a placeholder until Collapse fills it in.
        hits.push_back({h, 0});
    }
}

uint32_t OrderOf(const Collider2D* c) { return c->Id(); }

// Keeps the nearest hit of every collider, nearest collider first. A collider overlapping the
// shape at the origin reports its point nearest to the origin, the normal pointing from there to
// the origin (against the sweep when the origin is inside).
void Collapse(std::vector<Hit>& hits, Vec2 origin, Vec2 dir) {
    for (Hit& h : hits) h.order = OrderOf(h.hit.collider);
    // Sorting by collider and then fraction puts each collider's nearest hit first in its run,
    // which is the one unique keeps. Hits A 0.5, B 0.2, A 0.3 become A 0.3, A 0.5, B 0.2, then A
    // 0.3, B 0.2, and after the second sort B 0.2, A 0.3.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.order != b.order ? a.order < b.order : a.hit.fraction < b.hit.fraction;
    });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.order == b.order; }),
               hits.end());
    // Must be stable: colliders at equal fractions stay in the id order left by the first sort.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.hit.fraction < b.hit.fraction; });
    for (Hit& h : hits) {
        // The list is sorted by fraction, so the first positive one ends the hits at the origin.
        if (h.hit.fraction > 0.f) break;
        h.hit.point = h.hit.collider->ClosestPoint(origin);
        Vec2 away = origin - h.hit.point;
        // The limit is on the squared length, about 1e-5 units; a shorter vector has no dependable
        // direction, so the reversed sweep direction stands in.
        h.hit.normal = away.SqrMagnitude() > 1e-10f ? away.Normalized() : -dir.Normalized();
    }
}

// Creates the world if needed and builds colliders marked dirty, which may have no fixtures or
// outdated ones. It does not pick up moves made through transforms.
PhysicsWorld& QueryWorld() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.BuildPending();
    return w;
}

std::vector<RaycastHit2D> CastAll(const QueryShape& q, Vec2 dir, float distance, LayerMask mask) {
    static thread_local std::vector<Hit> hits;
    hits.clear();
    Sweep(QueryWorld(), q, dir, distance, mask, hits);
    Collapse(hits, {q.xf.p.x, q.xf.p.y}, dir);
    std::vector<RaycastHit2D> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.hit);
    return out;
}

std::optional<RaycastHit2D> CastFirst(const QueryShape& q, Vec2 dir, float distance, LayerMask mask) {
    static thread_local std::vector<Hit> hits;
    hits.clear();
    Sweep(QueryWorld(), q, dir, distance, mask, hits);
    if (hits.empty()) return std::nullopt;
    // Runs the full collapse although one hit is returned, so the tie-break and the contact point
    // match the first entry of CastAll.
    Collapse(hits, {q.xf.p.x, q.xf.p.y}, dir);
    return hits.front().hit;
}

std::vector<Collider2D*> Overlap(const QueryShape& q, LayerMask mask) {
    PhysicsWorld& w = QueryWorld();
    static thread_local std::vector<Candidate> cands;
    cands.clear();
    Candidates(w, q.Box(), mask, cands);
    std::vector<Collider2D*> out;
    for (const Candidate& c : cands)
        if (Distance(q, c.fixture) < kTouch) out.push_back(c.collider);
    // Sorting by id brings the entries of a multi-fixture collider together for unique, and leaves
    // the result in a repeatable order.
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return OrderOf(a) < OrderOf(b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

void Physics2D::Init() { PhysicsWorld::Get(); }

bool Physics2D::Exists() { return PhysicsWorld::Current() != nullptr; }

void Physics2D::SetLayerCollision(int a, int b, bool collide) { PhysicsWorld::Get().SetLayerCollision(a, b, collide); }

// Unlike Exists, this creates the world when there is none. Layers outside the valid range give
// false.
bool Physics2D::GetLayerCollision(int a, int b) { return PhysicsWorld::Get().LayerCollision(a, b); }

std::optional<RaycastHit2D> Physics2D::CapsuleCast(Vec2 origin, Vec2 size, CapsuleDirection2D kind, float angle,
                                                   Vec2 direction, float distance, LayerMask mask) {
    return CastFirst(Capsule(origin, size, kind, angle), direction, distance, mask);
}

std::vector<RaycastHit2D> Physics2D::CapsuleCastAll(Vec2 origin, Vec2 size, CapsuleDirection2D kind, float angle,
                                                    Vec2 direction, float distance, LayerMask mask) {
    return CastAll(Capsule(origin, size, kind, angle), direction, distance, mask);
}

std::optional<RaycastHit2D> Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                                  LayerMask mask) {
    return CastFirst(Circle(origin, radius), direction, distance, mask);
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   LayerMask mask) {
    return CastAll(Circle(origin, radius), direction, distance, mask);
}

std::vector<Collider2D*> Physics2D::OverlapCapsuleAll(Vec2 point, Vec2 size, CapsuleDirection2D kind, float angle,
                                                      LayerMask mask) {
    return Overlap(Capsule(point, size, kind, angle), mask);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask mask) {
    return Overlap(Circle(point, radius), mask);
}

std::optional<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    // A ray is a sweep of a point: colliders holding the origin count at fraction 0, as for casts.
    return CastFirst(Circle(origin, 0.f), direction, distance, mask);
}

// A move still waiting in a body's moveTarget_ is not applied here; it stays queued for the next
// step.
void Physics2D::SyncTransforms() { PhysicsWorld::Get().SyncAll(); }

// Reads through Current, so counting does not create a world.
size_t Physics2D::BodyCount() { return PhysicsWorld::Current() ? PhysicsWorld::Current()->BodyCount() : 0; }

// Counts pairs of colliders, not fixtures: two colliders touching through several pieces count
// once.
size_t Physics2D::TouchingTriggerPairs() {
    return PhysicsWorld::Current() ? PhysicsWorld::Current()->LivePairs() : 0;
}

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
    ComponentRegistry::Register<CapsuleCollider2D>("CapsuleCollider2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
}

} // namespace eng
