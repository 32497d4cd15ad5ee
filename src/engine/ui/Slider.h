#pragma once
// A horizontal slider between minValue and maxValue. The fill object's anchors follow the value
// (its right anchor at the normalised value), and so does the handle's, when there is one. While
// interactable, pressing or dragging on it moves the value to the pointer.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"

namespace eng {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<GameObject> fillRect;
    Ref<GameObject> handleRect;
    Listeners<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    void OnEnable() override;
    void Fields(FieldVisitor& v) override;

private:
    float Clamped(float v) const;
    void UpdateVisuals();
    void MoveTo(Vec2 screen);
    float value_ = 0;
};

} // namespace eng
