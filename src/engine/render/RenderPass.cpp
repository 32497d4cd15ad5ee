/*
 * Draws the world in painter's order and then the immediate-mode labels. Sprites and registered
 * drawables arrive as two separately sorted lists, which DrawWorld merges while drawing.
 * DrawImmediateLabels consumes the queued Gui commands, keeping composed text textures from one
 * call to the next.
 */
#include "engine/render/RenderPass.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/Transform.h"
#include "engine/ui/ImmediateGui.h"

namespace eng::RenderPass {

namespace {
std::vector<WorldDrawable*>& Drawables() {
    static std::vector<WorldDrawable*> list;
    return list;
}

// True when `d` is drawn before the sprite `s` (strictly earlier in painter's order).
bool Before(WorldDrawable* d, SpriteRenderer* s) {
    // Layer decides first, then depth, then order: within one layer, z 5 is drawn before z 2. A
    // full tie returns false, which puts the drawable after the sprite and so on top of it.
    if (d->WorldSortingLayer() != s->sortingLayer()) return d->WorldSortingLayer() < s->sortingLayer();
    float zd = d->WorldDepth(), zs = s->transform().Position().z;
    if (zd != zs) return zd > zs;
    return d->WorldSortingOrder() < s->sortingOrder;
}
} // namespace

void AddWorldDrawable(WorldDrawable* d) {
    // Adding the same drawable twice has no effect, so it is not drawn twice in a pass.
    if (std::find(Drawables().begin(), Drawables().end(), d) == Drawables().end()) Drawables().push_back(d);
}

void RemoveWorldDrawable(WorldDrawable* d) { std::erase(Drawables(), d); }

void SortedWorldDrawables(std::vector<WorldDrawable*>& out) {
    // Sorting a copy leaves the registry in registration order, which the stable sort relies on
    // for ties.
    out.assign(Drawables().begin(), Drawables().end());
    std::stable_sort(out.begin(), out.end(), [](WorldDrawable* a, WorldDrawable* b) {
        if (a->WorldSortingLayer() != b->WorldSortingLayer()) return a->WorldSortingLayer() < b->WorldSortingLayer();
        if (a->WorldDepth() != b->WorldDepth()) return a->WorldDepth() > b->WorldDepth();
        return a->WorldSortingOrder() < b->WorldSortingOrder();
    });
}

void DrawWorld(Renderer& r) {
    Camera* cam = Camera::Main();
    // The screen is cleared even without a camera, to black, so the previous frame does not
    // remain.
    r.Clear(cam ? cam->backgroundColor : Color::Black());
    if (!cam) return;
    static std::vector<SpriteRenderer*> order;
    static std::vector<WorldDrawable*> extra;
    SpriteRenderer::SortedForDrawing(order);
    SortedWorldDrawables(extra);
    // Both lists are sorted; merging them keeps one painter's order.
    size_t j = 0;
    // Before each sprite, the drawables that belong under it are drawn; those left after the last
    // sprite follow the loop.
    for (SpriteRenderer* s : order) {
        while (j < extra.size() && Before(extra[j], s)) extra[j++]->DrawInWorld(r, *cam);
        s->Draw(r, *cam);
    }
    while (j < extra.size()) extra[j++]->DrawInWorld(r, *cam);
}

void DrawImmediateLabels(Renderer& r) {
    // Labels that repeat from one frame to the next reuse their texture.
    static std::unordered_map<std::string, std::shared_ptr<Texture>> last, now;
    static uint32_t generation = 0;
    // Textures kept from an earlier renderer generation are dropped and composed again.
    if (generation != Renderer::Generation()) {
        last.clear();
        generation = Renderer::Generation();
    }
    now.clear();
    for (const Gui::LabelCommand& cmd : Gui::Commands()) {
        if (cmd.text.empty()) continue;
        // The key holds text, size and colour as bytes, with a control character between the
        // parts. Alpha is left out because it is applied when drawing, so a fading label keeps one
        // texture.
        std::string key = cmd.text + '\x1f' + std::to_string(cmd.fontSize) + '\x1f' + std::to_string(ColorByte(cmd.color.r)) +
                          ',' + std::to_string(ColorByte(cmd.color.g)) + ',' + std::to_string(ColorByte(cmd.color.b));
        std::shared_ptr<Texture> tex;
        if (auto it = last.find(key); it != last.end()) tex = it->second;
        if (!tex) {
            FontMetrics m = r.Metrics(cmd.fontSize, false);
            TextPiece piece;
            piece.text = cmd.text;
            piece.pixelSize = cmd.fontSize;
            piece.color = {cmd.color.r, cmd.color.g, cmd.color.b, 1};
            tex = r.ComposeText({piece}, r.TextWidth(cmd.text, cmd.fontSize, false), m.ascent - m.descent);
        }
        if (!tex) continue;
        // Only labels drawn in this call enter the new cache.
        now[key] = tex;
        r.DrawTexture(*tex, {0, 0, float(tex->Width()), float(tex->Height())},
                      {cmd.x, cmd.y, float(tex->Width()), float(tex->Height())}, {1, 1, 1, cmd.color.a}, BlendMode::Alpha);
    }
    // This call's textures become the next call's lookup. The older set is released when now is
    // cleared next time, so a label that skips a call is composed again.
    std::swap(last, now);
    Gui::ClearCommands();
}

} // namespace eng::RenderPass
