/*
 * Records where an object has been and turns those points into a ribbon of triangles that narrows
 * and changes colour with age. LateUpdate expires old points and adds new ones at the back, so
 * points_ stays ordered by birth time; both DropExpired and BuildStrip rely on that order.
 * Enabling registers the trail with the world pass, which draws it through DrawInWorld, and
 * disabling withdraws it and empties the points.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace {
Color Mix(Color a, Color b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
} // namespace

float TrailRenderer::WidthAt(float f) const {
    f = std::clamp(f, 0.f, 1.f);
    // With widths 0.1 to 0 and a multiplier of 2, the ribbon is 0.2 wide at f = 0 and 0.1 at f =
    // 0.5.
    return (startWidth + (endWidth - startWidth) * f) * widthMultiplier;
}

void TrailRenderer::DropExpired(float now) {
    // Points are kept oldest first; a lifetime of 0 or less keeps none.
    auto alive = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return time > 0 && now - p.born < time; });
    points_.erase(points_.begin(), alive);
}

void TrailRenderer::LateUpdate() {
    const float now = Time::time();
    // Expiry comes before the emitting test so that a trail switched off still fades away.
    DropExpired(now);
    if (!emitting || time <= 0) return;
    const Vec3 at = transform().Position();
    if (!points_.empty()) {
        const Vec3 d = at - points_.back().position;
        // Distance is measured from the last stored point, so small steps add up: at a minimum of
        // 0.05, moves of 0.03 store a point every second frame. Depth is ignored, and squared
        // lengths avoid a root.
        if (d.x * d.x + d.y * d.y < minVertexDistance * minVertexDistance) return;
    }
    points_.push_back({at, now});
}

void TrailRenderer::BuildStrip(const Camera& cam, float screenHeight, std::vector<Vertex>& vertices,
                               std::vector<int>& indices) const {
    vertices.clear();
    indices.clear();
    const float now = Time::time();
    // Newest first: the object itself while it emits, then the points from the latest back.
    struct Node {
        Vec2 screen;
        float age;
    };
    std::vector<Node> nodes;
    nodes.reserve(points_.size() + 1);
    auto toScreen = [&](Vec3 p) {
        const Vec3 s = cam.WorldToScreenPoint(p);
        // World-to-screen points have y upwards, while the vertices need it downwards.
        return Vec2{s.x, screenHeight - s.y};
    };
    // The live position closes the gap between the object and its last stored point, which may be
    // up to minVertexDistance behind.
    if (emitting) nodes.push_back({toScreen(transform().Position()), 0});
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        const float age = time > 0 ? (now - it->born) / time : 1.f;
        // Points further back are older still, so the loop can stop here. A lifetime of 0 or less
        // gives age 1 and stops at once.
        if (age >= 1) break;
        nodes.push_back({toScreen(it->position), std::max(age, 0.f)});
    }
    // One node has no direction to widen across; the outputs stay empty, which DrawInWorld takes
    // as nothing to draw.
    if (nodes.size() < 2) return;
    const float k = cam.PixelsPerUnit();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The ribbon's side at a node: across the line through its neighbours.
        const Vec2 a = nodes[i == 0 ? 0 : i - 1].screen, b = nodes[i + 1 < nodes.size() ? i + 1 : i].screen;
        Vec2 along = b - a;
        const float len = along.Magnitude();
        // Neighbours that fall on the same screen spot give no direction, so a horizontal one
        // stands in and avoids dividing by zero.
        along = len > 1e-6f ? Vec2{along.x / len, along.y / len} : Vec2{1, 0};
        const Vec2 side{-along.y, along.x};
        // World width becomes pixels to each side: 0.1 units at 100 pixels per unit puts the edges
        // 5 pixels from the centre line.
        const float half = 0.5f * WidthAt(nodes[i].age) * k;
        const Color c = Mix(startColor, endColor, std::clamp(nodes[i].age, 0.f, 1.f));
        vertices.push_back({{nodes[i].screen.x + side.x * half, nodes[i].screen.y + side.y * half}, c, {0, 0}});
        vertices.push_back({{nodes[i].screen.x - side.x * half, nodes[i].screen.y - side.y * half}, c, {0, 1}});
        if (i > 0) {
            const int v = static_cast<int>(2 * i);
            // Two triangles join this node's pair of vertices to the previous pair; for i = 1 they
            // are 0, 1, 2 and 1, 3, 2.
            indices.insert(indices.end(), {v - 2, v - 1, v, v - 1, v + 1, v});
        }
    }
}

void TrailRenderer::DrawInWorld(Renderer& r, const Camera& cam) {
    // The buffers are shared by all trails to reuse their memory, so trails must be drawn one at a
    // time.
    static std::vector<Vertex> vertices;
    static std::vector<int> indices;
    BuildStrip(cam, static_cast<float>(r.Height()), vertices, indices);
    if (indices.empty()) return;
    r.DrawGeometry(nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                   static_cast<int>(indices.size()), BlendMode::Alpha);
}

float TrailRenderer::WorldDepth() const { return transform().Position().z; }

void TrailRenderer::OnEnable() {
    // A pooled object shown again starts a new streak where it now stands.
    Clear();
    layerIndex_ = SortingLayers::IndexOf(sortingLayer_);
    RenderPass::AddWorldDrawable(this);
}

void TrailRenderer::OnDisable() {
    Clear();
    RenderPass::RemoveWorldDrawable(this);
}

void TrailRenderer::OnDestroy() { RenderPass::RemoveWorldDrawable(this); }

void TrailRenderer::Fields(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("widthMultiplier", widthMultiplier);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("minVertexDistance", minVertexDistance);
    v.Field("emitting", emitting);
    v.Field("sortingLayer", sortingLayer_);
    v.Field("sortingOrder", sortingOrder);
    // The visitor writes straight into sortingLayer_, so the cached index is looked up again after
    // every visit.
    layerIndex_ = SortingLayers::IndexOf(sortingLayer_);
}

void RegisterTrailRenderer() { ComponentRegistry::Register<TrailRenderer>("TrailRenderer"); }

} // namespace eng
