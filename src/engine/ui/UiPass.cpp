/*
 * Flattens the object tree of each canvas into a list of graphics with their inherited alpha,
 * raycast and clip state, then draws that list or hands it to pointer code. Drawing and pointer
 * handling share Collect, so both see the same order and rectangles. The lists are function
 * statics reused between calls, so these functions must not be run from several threads or
 * re-entered.
 */
#include "engine/ui/UiPass.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace eng::UiPass {

namespace {
struct State {
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Rectangles that do not meet give size zero rather than a negative one: spans 0 to 10 and 20 to
// 25 give x0 = 20, x1 = 10 and width max(0, -10) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The state is passed by value, so what a group or mask changes reaches its own object and those
// below it, but not its siblings. An inactive object ends the walk for its whole subtree.
void Visit(Transform& t, Canvas& canvas, float pixelsPerUnit, State s, std::vector<Item>& out) {
    GameObject& go = t.gameObject();
    if (!go.ActiveInHierarchy()) return;
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled()) {
        // With a parent alpha of 0.5 and an own alpha of 0.5 the result is 0.25, or 0.5 when
        // parent groups are ignored.
        s.alpha = g->ignoreParentGroups ? g->alpha : s.alpha * g->alpha;
        s.blocks = g->ignoreParentGroups ? g->blocksRaycasts : s.blocks && g->blocksRaycasts;
    }
    if (auto* m = go.GetComponent<RectMask2D>(); m && m->enabled()) {
        if (auto* rt = go.GetComponent<RectTransform>()) {
            Rect r = rt->ScreenRect();
            float pad = m->padding * pixelsPerUnit;
            // Positive padding widens the mask on each side: x 100, width 50, padding 2 and 3
            // pixels per unit give pad 6, x 94 and width 62. Negative padding narrows it, down to
            // zero.
            r = {r.x - pad, r.y - pad, std::max(0.f, r.w + 2 * pad), std::max(0.f, r.h + 2 * pad)};
            s.clip = s.clipped ? Intersect(s.clip, r) : r;
            s.clipped = true;
        }
    }
    for (auto& c : go.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
            out.push_back({g, &canvas, s.alpha, s.blocks, s.clipped, s.clip});
    for (Transform* child : t.Children()) Visit(*child, canvas, pixelsPerUnit, s, out);
}
} // namespace

void Collect(Canvas& canvas, std::vector<Item>& out) {
    out.clear();
    // Layouts must run before the walk, which reads screen rectangles for the masks.
    ApplyLayouts(canvas.transform());
    Visit(canvas.transform(), canvas, canvas.Placement().PixelsPerUnit(), State{}, out);
}

void CollectForPointer(std::vector<Item>& out) {
    out.clear();
    static std::vector<Canvas*> canvases;
    static std::vector<Item> one;
    Canvas::SortedForPointer(canvases);
    for (Canvas* c : canvases) {
        // Collect empties its output first, so each canvas is gathered in `one` and then appended.
        Collect(*c, one);
        out.insert(out.end(), one.begin(), one.end());
    }
}

void CollectGraphics(std::vector<Graphic*>& out) {
    static std::vector<Item> items;
    CollectForPointer(items);
    out.clear();
    for (const Item& i : items) out.push_back(i.graphic);
}

void DrawCanvas(Renderer& r, Canvas& canvas) {
    static std::vector<Item> items;
    Collect(canvas, items);
    CanvasPlacement place = canvas.Placement();
    float scale = place.PixelsPerUnit();
    float screenH = static_cast<float>(r.Height());
    bool clipping = false;
    for (const Item& it : items) {
        Graphic* g = it.graphic;
        // Invisible graphics are skipped only here; they stay in the lists given to pointer code.
        if (it.alpha <= 0) continue;
        Rect s = g->ScreenRect();
        if (s.w <= 0 || s.h <= 0) continue;
        if (it.clipped) {
            Rect inside = Intersect(s, it.clip);
            if (inside.w <= 0 || inside.h <= 0) continue;
            // Screen rectangles count y from the bottom and the renderer from the top: with height
            // 600, a clip at y 100 and height 50 has yMax 150 and lands at 450.
            Rect clip{it.clip.x, screenH - it.clip.yMax(), it.clip.w, it.clip.h};
            r.SetClipRect(&clip);
            clipping = true;
        } else if (clipping) {
            r.SetClipRect(nullptr);
            clipping = false;
        }
        g->SetInheritedDraw(it.alpha, place.Mirrored());
        g->Draw(r, {s.x, screenH - s.yMax(), s.w, s.h}, scale);
    }
    // The clip rectangle stays set in the renderer, so it is cleared before anything else is
    // drawn.
    if (clipping) r.SetClipRect(nullptr);
}

void DrawCanvases(Renderer& r) {
    static std::vector<Canvas*> canvases;
    Canvas::SortedForDrawing(canvases);
    for (Canvas* c : canvases) DrawCanvas(r, *c);
    Navigation::DrawRing(r);
}

} // namespace eng::UiPass
