/*
 * Turns anchors, pivot, position and size into rectangles by walking up the parent chain.
 * CanvasRect resolves the parent's rectangle first, applies Compute to it and then the object's
 * own scale. The screen and world queries start from that result and convert it through the
 * placement of the outermost canvas. Nothing is cached here, so each query walks the chain again
 * and sees the current values.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace eng {

// Along x, with a parent 200 wide at 0, both anchors and the pivot at 0.5, pos 10 and delta 100:
// the anchors meet at 100, the width is 0 + 100, the pivot lands at 110 and the left edge at 60.
Rect RectTransform::Compute(const Rect& p, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 delta) {
    float minX = p.x + aMin.x * p.w, maxX = p.x + aMax.x * p.w;
    float minY = p.y + aMin.y * p.h, maxY = p.y + aMax.y * p.h;
    float w = maxX - minX + delta.x, h = maxY - minY + delta.y;
    float px = minX + (maxX - minX) * pivot.x + pos.x;
    float py = minY + (maxY - minY) * pivot.y + pos.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect RectTransform::rect() const {
    Rect r = CanvasRect();
    return {-pivot.x * r.w, -pivot.y * r.h, r.w, r.h};
}

Rect RectTransform::CanvasRect() const {
    Transform* parent = transform().Parent();
    Rect parentRect;
    Canvas* own = GetComponent<Canvas>();
    // A root canvas ends the recursion: its rectangle comes from the canvas, not from anchors.
    if (own && own->IsRoot()) return own->CanvasRect();
    if (!parent) {
        parentRect = {0, 0, 1920, 1080};
    } else if (auto* prt = parent->gameObject().GetComponent<RectTransform>()) {
        parentRect = prt->CanvasRect();
    } else if (auto* c = parent->gameObject().GetComponent<Canvas>()) {
        parentRect = c->CanvasRect();
    } else {
        parentRect = {};
    }
    Rect r = Compute(parentRect, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
    // The object's scale grows or shrinks it about its pivot.
    Vec3 s = transform().LocalScale();
    if (s.x != 1 || s.y != 1) {
        float px = r.x + pivot.x * r.w, py = r.y + pivot.y * r.h;
        // The absolute value keeps the size positive when a negative scale mirrors the object.
        r.w *= std::fabs(s.x);
        r.h *= std::fabs(s.y);
        r.x = px - pivot.x * r.w;
        r.y = py - pivot.y * r.h;
    }
    return r;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // The walk goes on to the top, so the outermost canvas wins over nested ones.
    for (Transform* t = &transform(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    Canvas* c = RootCanvas();
    return c ? c->Placement().ToScreen(r) : r;
}

Vec2 RectTransform::ScreenPivot() const {
    Rect r = CanvasRect();
    Vec2 p{r.x + pivot.x * r.w, r.y + pivot.y * r.h};
    Canvas* c = RootCanvas();
    return c ? c->Placement().ToScreen(p) : p;
}

Vec3 RectTransform::WorldPivot() const {
    Vec2 s = ScreenPivot();
    Canvas* c = RootCanvas();
    Camera* cam = c ? c->EventCamera() : nullptr;
    if (!cam) return {s.x, s.y, 0};
    Vec3 w = cam->ScreenToWorldPoint({s.x, s.y, 0});
    if (c->renderMode == RenderMode::World) w.z = c->transform().Position().z;
    return w;
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}

} // namespace eng
