#pragma once
// A scroll view: dragging inside it moves its content object (a child of the viewport, by default
// the scroll view's own object) along the enabled axes. On release the content keeps its speed
// and slows down (inertia, decelerationRate is the share of speed left after one second); outside
// the content's range it is held at the edge (Clamped), pulled back by a spring over about
// `elasticity` seconds (Elastic), or left free (Unrestricted). It runs on unscaled time, so it
// keeps moving while the game is frozen.
//
// Normalized positions go from 0 (content's left or bottom edge at the viewport's) to 1 (its right
// or top edge at the viewport's). Units are the canvas's.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"

namespace eng {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public IDragHandler {
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Canvas units per second.
    Vec2 velocity{};
    Listeners<Vec2> onValueChanged;

    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void StopMovement() { velocity = {}; }
    // Scrolls (at once, within the content's range) so that a screen rectangle inside the
    // content lies in the view.
    void ScrollToShow(const Rect& screenRect);
    bool IsDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    void LateUpdate() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    RectTransform* Content() const;
    RectTransform* View() const;
    // Content and viewport rectangles in canvas units, the content counted as at least as large as
    // the viewport (placed about its pivot).
    bool Bounds(Rect& view, Rect& contentR) const;
    // How far the content, moved by `delta`, must go to be back inside the range.
    Vec2 Offset(Vec2 delta) const;
    float NormalizedOn(int axis) const;
    void SetNormalizedOn(int axis, float v);
    void SetContentPosition(Vec2 p);
    float PixelsPerUnit() const;

    bool dragging_ = false;
    int dragPointer_ = 0;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 prevPosition_{};
};

} // namespace eng
