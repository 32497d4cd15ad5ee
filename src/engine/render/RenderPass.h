#pragma once
// The world's part of drawing a frame: clear to the main camera's background and draw every
// enabled sprite renderer in painter's order. Immediate-mode labels are drawn last, on top of
// everything, and their queue cleared.
#include <cstdint>
#include <vector>

namespace eng {

class Camera;
class Renderer;

// Something other than a sprite that is drawn in the world's painter's order (world-space
// canvases): sorted with the sprites by sorting layer, then depth (larger z first), then order in
// layer; on a tie it goes over the sprites.
class WorldDrawable {
public:
    virtual ~WorldDrawable() = default;
    virtual int WorldSortingLayer() const = 0;
    virtual float WorldDepth() const = 0;
    virtual int WorldSortingOrder() const = 0;
    virtual void DrawInWorld(Renderer& r, const Camera& cam) = 0;
};

namespace RenderPass {
// Registered drawables are drawn by every world pass until removed.
void AddWorldDrawable(WorldDrawable* d);
void RemoveWorldDrawable(WorldDrawable* d);
// Registered drawables in painter's order (first drawn first), ties kept in registration order.
void SortedWorldDrawables(std::vector<WorldDrawable*>& out);

void DrawWorld(Renderer& r);
void DrawImmediateLabels(Renderer& r);
} // namespace RenderPass

} // namespace eng
