#pragma once
// Drawing the canvases: root canvases by sorting order, each one's objects depth first in sibling
// order, so later siblings are drawn over earlier ones. The same order decides which element is
// on top for the pointer.
#include <vector>

namespace eng {

class Renderer;
class Graphic;

namespace UiPass {
void DrawCanvases(Renderer& r);
// Every enabled graphic on an active object of a root canvas, in drawing order.
void CollectGraphics(std::vector<Graphic*>& out);
} // namespace UiPass

} // namespace eng
