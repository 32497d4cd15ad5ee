#pragma once
// A screen-overlay canvas: its UI objects are drawn over the world, scaled so the reference
// resolution maps onto the screen. matchWidthOrHeight blends (in log space) between fitting the
// width (0) and the height (1); a landscape game matching height keeps 1080 units of height on
// every phone and gains or loses width.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's own rectangle in its units (from 0,0).
    Rect CanvasRect() const;
    // A canvas under another canvas is drawn as part of it.
    bool IsRoot() const;

    static float ScaleFor(Vec2 screen, Vec2 reference, float match);
    // Enabled root canvases, the one drawn first (lowest sorting order) first.
    static void SortedForDrawing(std::vector<Canvas*>& out);

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    uint64_t sequence_ = 0;
};

} // namespace eng
