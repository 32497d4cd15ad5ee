#include "engine/ui/Toggle.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace eng {

Graphic* Toggle::Target() const {
    if (GameObject* g = targetGraphic.Get()) return g->GetComponent<Graphic>();
    return GetComponent<Graphic>();
}

void Toggle::UpdateVisuals() {
    if (GameObject* g = graphic.Get()) g->SetActive(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    UpdateVisuals();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerDown(PointerEventData&) {
    if (interactable) ++pressedBy_;
}

void Toggle::OnPointerUp(PointerEventData&) {
    if (pressedBy_ > 0) --pressedBy_;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (interactable) SetIsOn(!isOn_);
}

void Toggle::OnEnable() { UpdateVisuals(); }

void Toggle::OnDisable() {
    pressedBy_ = 0;
    if (Graphic* g = Target()) g->tint = Color::White();
}

void Toggle::LateUpdate() {
    if (Graphic* g = Target()) g->tint = !interactable ? disabledColor : pressedBy_ > 0 ? pressedColor : normalColor;
}

void Toggle::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("isOn", isOn_);
    v.Field("targetGraphic", targetGraphic);
    v.Field("graphic", graphic);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
}

} // namespace eng
