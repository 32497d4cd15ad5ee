#pragma once
// The world's part of drawing a frame: clear to the main camera's background and draw every
// enabled sprite renderer in painter's order. Immediate-mode labels are drawn last, on top of
// everything, and their queue cleared.
namespace eng {

class Renderer;

namespace RenderPass {
void DrawWorld(Renderer& r);
void DrawImmediateLabels(Renderer& r);
} // namespace RenderPass

} // namespace eng
