#include "engine/render/RenderPass.h"

#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/ImmediateGui.h"

namespace eng::RenderPass {

void DrawWorld(Renderer& r) {
    Camera* cam = Camera::Main();
    r.Clear(cam ? cam->backgroundColor : Color::Black());
    if (!cam) return;
    static std::vector<SpriteRenderer*> order;
    SpriteRenderer::SortedForDrawing(order);
    for (SpriteRenderer* s : order) s->Draw(r, *cam);
}

void DrawImmediateLabels(Renderer& r) {
    // Labels that repeat from one frame to the next reuse their texture.
    static std::unordered_map<std::string, std::shared_ptr<Texture>> last, now;
    static uint32_t generation = 0;
    if (generation != Renderer::Generation()) {
        last.clear();
        generation = Renderer::Generation();
    }
    now.clear();
    for (const Gui::LabelCommand& cmd : Gui::Commands()) {
        if (cmd.text.empty()) continue;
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
        now[key] = tex;
        r.DrawTexture(*tex, {0, 0, float(tex->Width()), float(tex->Height())},
                      {cmd.x, cmd.y, float(tex->Width()), float(tex->Height())}, {1, 1, 1, cmd.color.a}, BlendMode::Alpha);
    }
    std::swap(last, now);
    Gui::ClearCommands();
}

} // namespace eng::RenderPass
