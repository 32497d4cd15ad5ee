#pragma once
// Clips everything drawn below this object to its rectangle (a scroll view's viewport): graphics
// outside it are not drawn and do not catch the pointer there. Nested masks clip to the overlap.
// The mask's own graphic, if any, is clipped too.
#include "engine/core/Component.h"

namespace eng {

class RectMask2D : public Component {
public:
    // Grows (positive) or shrinks (negative) the clipping rectangle on every side, canvas units.
    float padding = 0;

    void Fields(FieldVisitor& v) override;
};

} // namespace eng
