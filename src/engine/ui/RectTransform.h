#pragma once
// Layout of a UI object inside its parent's rectangle: anchors (0..1 of the parent) pick a
// reference box, the pivot (0..1 of the object) is placed at anchoredPosition from the matching
// point of that box, and sizeDelta adds to the size the anchors give. Units are the canvas's;
// y grows upwards.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // The rectangle relative to the pivot (x, y are the offsets of its bottom-left corner).
    Rect rect() const;
    // In the root canvas's units, from its bottom-left corner.
    Rect CanvasRect() const;
    // In screen pixels, from the bottom-left corner of the screen (through the root canvas's mode).
    Rect ScreenRect() const;
    // The pivot point in screen pixels from the bottom-left.
    Vec2 ScreenPivot() const;
    // The pivot point as a world point: screen pixels (z 0) on an overlay canvas, the camera's world
    // point on a camera canvas, the point in the world on a world canvas.
    Vec3 WorldPivot() const;
    // The root canvas this object is drawn on (nullptr when there is none above it).
    Canvas* RootCanvas() const;

    // Stretches over the whole parent.
    void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {}; anchoredPosition = {}; }

    // The layout rule on its own: a child's rectangle in its parent's rectangle.
    static Rect Compute(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                        Vec2 sizeDelta);

    void Fields(FieldVisitor& v) override;
};

} // namespace eng
