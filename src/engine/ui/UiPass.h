#pragma once
// Drawing the canvases: overlay and camera canvases after the world (camera canvases first, then
// overlays by sorting order), world canvases inside the world pass in painter's order. Each canvas
// draws its objects depth first in sibling order, so later siblings are drawn over earlier ones;
// the same order decides which element is on top for the pointer.
//
// On the way down the tree the pass multiplies the alpha of canvas groups into every graphic below
// them and narrows the clip rectangle at every rect mask. Layout groups are applied first.
#include <vector>

#include "engine/render/RenderTypes.h"

namespace eng {

class Canvas;
class Graphic;
class Renderer;

namespace UiPass {

// One graphic of a canvas with what it inherits from the objects above it.
struct Item {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;     // its root canvas
    float alpha = 1;              // product of the canvas group alphas above
    bool blocksRaycasts = true;   // false under a group that lets the pointer through
    bool clipped = false;         // inside a rect mask ...
    Rect clip;                    // ... of this screen rectangle (pixels from the bottom-left)
};

// The graphics of one root canvas in drawing order (enabled graphics on active objects), after
// applying its layouts.
void Collect(Canvas& canvas, std::vector<Item>& out);
// Every root canvas's graphics in the order they reach the screen (world canvases first).
void CollectForPointer(std::vector<Item>& out);
// The graphics of CollectForPointer without the inherited state.
void CollectGraphics(std::vector<Graphic*>& out);

// Draws one root canvas (the world pass calls it for world canvases).
void DrawCanvas(Renderer& r, Canvas& canvas);
// Draws the overlay and camera canvases.
void DrawCanvases(Renderer& r);

} // namespace UiPass

} // namespace eng
