#include "engine/ui/UiPass.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace eng::UiPass {

namespace {
void Visit(Transform& t, std::vector<Graphic*>& out) {
    GameObject& go = t.gameObject();
    if (!go.ActiveInHierarchy()) return;
    for (auto& c : go.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (Transform* child : t.Children()) Visit(*child, out);
}
} // namespace

void CollectGraphics(std::vector<Graphic*>& out) {
    out.clear();
    static std::vector<Canvas*> canvases;
    Canvas::SortedForDrawing(canvases);
    for (Canvas* c : canvases) Visit(c->transform(), out);
}

void DrawCanvases(Renderer& r) {
    static std::vector<Graphic*> graphics;
    CollectGraphics(graphics);
    float screenH = static_cast<float>(r.Height());
    for (Graphic* g : graphics) {
        Rect s = g->ScreenRect();
        if (s.w <= 0 || s.h <= 0) continue;
        Canvas* canvas = nullptr;
        for (Transform* t = &g->transform(); t; t = t->Parent())
            if (auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c;
        float scale = canvas ? canvas->ScaleFactor() : 1.f;
        g->Draw(r, {s.x, screenH - s.yMax(), s.w, s.h}, scale);
    }
}

} // namespace eng::UiPass
