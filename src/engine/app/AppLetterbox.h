#pragma once
// Fitting the logical screen into a window of another shape: the largest centred rectangle of the
// logical aspect ratio, with bars on the other sides, and pointer positions mapped back into
// logical screen pixels.
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace eng {

struct Letterbox {
    Rect viewport;  // in window pixels from the top-left
    int logicalWidth = 1920, logicalHeight = 1080;

    static Letterbox Fit(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight);
    // A window point (top-left origin) as a screen point (bottom-left origin, logical pixels);
    // points over the bars are clamped to the nearest edge.
    Vec2 WindowToScreen(Vec2 window) const;
    bool InsideViewport(Vec2 window) const { return viewport.Contains(window); }
};

} // namespace eng
