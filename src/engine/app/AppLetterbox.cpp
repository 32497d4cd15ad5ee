/*
 * Scales the logical screen by one factor to fit the window, then undoes offset and scale for
 * pointers and flips y.
 */
#include "engine/app/AppLetterbox.h"

#include <algorithm>
#include <cmath>

namespace eng {

Letterbox Letterbox::Fit(int ww, int wh, int lw, int lh) {
    Letterbox b;
    b.logicalWidth = std::max(1, lw);
    b.logicalHeight = std::max(1, lh);
    // An empty window gets a logical-size viewport, so WindowToScreen never divides by zero.
    if (ww <= 0 || wh <= 0) {
        b.viewport = {0, 0, float(b.logicalWidth), float(b.logicalHeight)};
        return b;
    }
    // For 1920x1080 in 1280x1024, min(0.667, 0.948) gives 1280x720 at (0, 152); window point (320,
    // 152) then maps to (480, 1080).
    float s = std::min(float(ww) / b.logicalWidth, float(wh) / b.logicalHeight);
    float w = std::round(b.logicalWidth * s), h = std::round(b.logicalHeight * s);
    b.viewport = {std::floor((ww - w) * 0.5f), std::floor((wh - h) * 0.5f), w, h};
    return b;
}

Vec2 Letterbox::WindowToScreen(Vec2 p) const {
    float x = (p.x - viewport.x) / viewport.w * logicalWidth;
    float y = (p.y - viewport.y) / viewport.h * logicalHeight;
    x = Mathf::Clamp(x, 0.f, float(logicalWidth));
    y = Mathf::Clamp(y, 0.f, float(logicalHeight));
    return {x, logicalHeight - y};
}

} // namespace eng
