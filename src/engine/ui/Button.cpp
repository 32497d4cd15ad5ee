/*
 * Turns pointer events into a press count, a click sound and onClick calls, and shows the state as
 * a tint. The pointer handlers only change the count; LateUpdate rewrites the tint from it, so a
 * tint set elsewhere on the target is overwritten. Names in calls_ must be loaded before Awake,
 * which binds them once.
 */
#include "engine/ui/Button.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TemplateCalls.h"
#include "engine/audio/Audio.h"

namespace eng {

Graphic* Button::Target() const {
    if (GameObject* g = targetGraphic.Get()) return g->GetComponent<Graphic>();
    return GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) ++pressedBy_;
}

void Button::OnPointerUp(PointerEventData&) {
    // A press made while not interactable was never counted, so its release must not take the
    // count below zero.
    if (pressedBy_ > 0) --pressedBy_;
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    audio::Play("Audio/UI/Click");
    onClick.Invoke();
}

void Button::OnDisable() {
    // Drops held presses, so a release arriving later finds zero and is ignored.
    pressedBy_ = 0;
    if (Graphic* g = Target()) g->tint = Color::White();
}

void Button::LateUpdate() {
    // Disabled wins over pressed, even while a pointer is held.
    if (Graphic* g = Target()) g->tint = !IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor;
}

void Button::Awake() {
    // A call that does not bind is skipped silently.
    for (const std::string& call : calls_)
        if (auto fn = BindTemplateCall(*this, call)) onClick.AddListener([fn] { fn({}); });
}

void Button::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("onClick", calls_);
}

} // namespace eng
