/*
 * Maps canvas units to screen pixels and puts the enabled canvases in drawing and pointer order.
 * OnEnable enters a canvas in two lists, the static one here and the world pass's, and OnDisable
 * takes it out of both. SortedForDrawing picks overlay and camera canvases from the first list,
 * while world canvases are drawn when the world pass calls DrawInWorld. Placement serves both
 * kinds: a plain scale factor, or three points projected through a camera.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPass.h"

namespace eng {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}
uint64_t g_sequence = 0;
float g_interfaceScale = 1;
} // namespace

// Two opposite corners are enough, since the mapping has no rotation. With origin.x 100 and sx -2,
// x from 0 to 10 lands on 100 and 80, which gives x 80 and width 20.
Rect CanvasPlacement::ToScreen(const Rect& r) const {
    Vec2 a = ToScreen(Vec2{r.x, r.y}), b = ToScreen(Vec2{r.xMax(), r.yMax()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

float Canvas::ScaleFor(Vec2 screen, Vec2 ref, float match) {
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
    float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    // Blending logarithms makes the halfway point a geometric mean. A 2400x1080 screen against
    // 1920x1080 has ratios 1.25 and 1: match 0.5 gives about 1.118, match 1 gives 1.
    return std::exp2(lw + (lh - lw) * Mathf::Clamp01(match));
}

float Canvas::ScaleFactor() const {
    return ScaleFor({float(Screen::Width()), float(Screen::Height())}, referenceResolution, matchWidthOrHeight) *
           g_interfaceScale;
}

// The lower limit keeps zero and negative scales out of the division in CanvasRect.
void Canvas::SetInterfaceScale(float scale) { g_interfaceScale = std::clamp(scale, 0.5f, 2.f); }
float Canvas::InterfaceScale() { return g_interfaceScale; }

Rect Canvas::CanvasRect() const {
    if (renderMode == RenderMode::World) {
        const RectTransform* rt = GetComponent<RectTransform>();
        return rt ? Rect{0, 0, rt->sizeDelta.x, rt->sizeDelta.y} : Rect{0, 0, 100, 100};
    }
    float k = ScaleFactor();
    // A larger factor leaves fewer units to lay out in: 2400 by 1080 pixels at k = 2 is 1200 by
    // 540 units.
    return {0, 0, Screen::Width() / k, Screen::Height() / k};
}

bool Canvas::IsRoot() const {
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Camera* Canvas::EventCamera() const {
    if (renderMode == RenderMode::Overlay) return nullptr;
    // A camera that is set but disabled counts as absent: a world canvas then falls back to the
    // main camera, a camera canvas gets nullptr.
    if (Camera* c = worldCamera.Get(); c && c->IsActiveAndEnabled()) return c;
    return renderMode == RenderMode::World ? Camera::Main() : nullptr;
}

CanvasPlacement Canvas::Placement() const {
    CanvasPlacement p;
    Camera* cam = EventCamera();
    if (renderMode != RenderMode::World || !cam) {
        p.sx = p.sy = ScaleFactor();
        return p;
    }
    // Three points of the canvas through its transform and the camera; rotation is not followed.
    Rect r = CanvasRect();
    const RectTransform* rt = GetComponent<RectTransform>();
    Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    auto screenOf = [&](float ux, float uy) {
        // The transform's local origin lies at the pivot, while canvas units count from the
        // corner. For a 100 by 100 canvas with a centred pivot, unit (0, 0) is local (-50, -50).
        Vec3 w = transform().TransformPoint({ux - pivot.x * r.w, uy - pivot.y * r.h, 0});
        Vec3 s = cam->WorldToScreenPoint(w);
        return Vec2{s.x, s.y};
    };
    Vec2 o = screenOf(0, 0), ex = screenOf(1, 0), ey = screenOf(0, 1);
    p.origin = o;
    // The points lie one unit apart, so the difference is pixels per unit, sign included: 300 for
    // the origin and 298 for the next point give sx = -2, a mirrored canvas.
    p.sx = ex.x - o.x;
    p.sy = ey.y - o.y;
    return p;
}

void Canvas::SetSortingLayer(std::string name) { sortingLayer_ = std::move(name); }

int Canvas::WorldSortingLayer() const { return SortingLayers::IndexOf(sortingLayer_); }

float Canvas::WorldDepth() const { return transform().Position().z; }

void Canvas::DrawInWorld(Renderer& r, const Camera&) {
    if (renderMode == RenderMode::World && IsRoot()) UiPass::DrawCanvas(r, *this);
}

void Canvas::SortedForDrawing(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Enabled())
        if (c->renderMode != RenderMode::World && c->IsRoot()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        bool ca = a->renderMode == RenderMode::Camera, cb = b->renderMode == RenderMode::Camera;
        if (ca != cb) return ca;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Each enabling takes a new number, so equal sorting orders still get a fixed order
        // although std::sort is not stable.
        return a->sequence_ < b->sequence_;
    });
}

void Canvas::SortedForPointer(std::vector<Canvas*>& out) {
    static std::vector<WorldDrawable*> world;
    RenderPass::SortedWorldDrawables(world);
    out.clear();
    // A world canvas without a camera is not drawn, so it must not catch the pointer either (it
    // would sit, unseen, at the screen's corner).
    for (WorldDrawable* d : world)
        if (auto* c = dynamic_cast<Canvas*>(d); c && c->renderMode == RenderMode::World && c->IsRoot() && c->EventCamera())
            out.push_back(c);
    static std::vector<Canvas*> screen;
    SortedForDrawing(screen);
    out.insert(out.end(), screen.begin(), screen.end());
}

void Canvas::OnEnable() {
    // Incremented before use, so the first canvas gets 1 and 0 means never enabled.
    sequence_ = ++g_sequence;
    Enabled().push_back(this);
    // Every enabled canvas stands in the world pass's list; only world canvases draw there, so a
    // canvas may change its mode at any time.
    RenderPass::AddWorldDrawable(this);
}

void Canvas::OnDisable() {
    std::erase(Enabled(), this);
    RenderPass::RemoveWorldDrawable(this);
}

void Canvas::OnDestroy() { RenderPass::RemoveWorldDrawable(this); }

void Canvas::Fields(FieldVisitor& v) {
    EnumField(v, "renderMode", renderMode, {"Overlay", "Camera", "World"});
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortingOrder", sortingOrder);
    std::string layer = sortingLayer_;
    v.Field("sortingLayer", layer);
    if (layer != sortingLayer_) SetSortingLayer(layer);
    v.Field("worldCamera", worldCamera);
    v.Field("navigable", navigable);
}

} // namespace eng
