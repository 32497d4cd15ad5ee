#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}
uint64_t g_sequence = 0;
} // namespace

float Canvas::ScaleFor(Vec2 screen, Vec2 ref, float match) {
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
    float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    return std::exp2(lw + (lh - lw) * Mathf::Clamp01(match));
}

float Canvas::ScaleFactor() const {
    return ScaleFor({float(Screen::Width()), float(Screen::Height())}, referenceResolution, matchWidthOrHeight);
}

Rect Canvas::CanvasRect() const {
    float k = ScaleFactor();
    return {0, 0, Screen::Width() / k, Screen::Height() / k};
}

bool Canvas::IsRoot() const {
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::SortedForDrawing(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Enabled())
        if (c->IsRoot()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sequence_ < b->sequence_;
    });
}

void Canvas::OnEnable() {
    sequence_ = ++g_sequence;
    Enabled().push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::Fields(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortingOrder", sortingOrder);
}

} // namespace eng
