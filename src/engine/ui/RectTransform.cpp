#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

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
        r.w *= std::fabs(s.x);
        r.h *= std::fabs(s.y);
        r.x = px - pivot.x * r.w;
        r.y = py - pivot.y * r.h;
    }
    return r;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (Transform* t = &transform(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    Canvas* c = RootCanvas();
    float k = c ? c->ScaleFactor() : 1.f;
    return {r.x * k, r.y * k, r.w * k, r.h * k};
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}

} // namespace eng
