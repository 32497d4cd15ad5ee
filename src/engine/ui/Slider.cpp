/*
 * Keeps a number inside its limits and mirrors it in the anchors of the fill and handle objects.
 * Pointer events go through MoveTo and SetNormalizedValue to SetValue, which clamps, moves the
 * anchors and then notifies if the value changed; SetValueWithoutNotify leaves out that last step.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

float Slider::Clamped(float v) const {
    // Sorted, so a slider may run from 10 down to 0; normalizedValue is then 0 at 10 and 1 at 0.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping, so pushing past a limit already reached sends no event.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    if (GameObject* f = fillRect.Get())
        if (auto* rt = f->GetComponent<RectTransform>()) {
            rt->anchorMin.x = 0;
            rt->anchorMax.x = n;
        }
    if (GameObject* h = handleRect.Get())
        if (auto* rt = h->GetComponent<RectTransform>()) rt->anchorMin.x = rt->anchorMax.x = n;
}

void Slider::MoveTo(Vec2 screen) {
    if (!interactable || !CanvasGroup::AllowsInteraction(gameObject())) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    if (r.w <= 0) return;
    // With the rectangle at x 100 and 200 wide, a pointer at 150 gives 0.25.
    SetNormalizedValue(Mathf::Clamp01((screen.x - r.x) / r.w));
}

void Slider::OnPointerDown(PointerEventData& e) { MoveTo(e.position); }
void Slider::OnDrag(PointerEventData& e) { MoveTo(e.position); }

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::Fields(FieldVisitor& v) {
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("interactable", interactable);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    float val = value_;
    v.Field("value", val);
    // The value is visited last because this clamp needs the limits and wholeNumbers visited
    // above.
    value_ = Clamped(val);
}

} // namespace eng
