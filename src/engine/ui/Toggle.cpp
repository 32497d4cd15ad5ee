/*
 * Keeps a switch's value, its checkmark and the exclusiveness of its group in step. Clicks and
 * SetIsOn go through SetValue, then tell the group, which switches the others off, and raise the
 * toggle's own change last. The group holds plain pointers to its members, so toggles join it
 * while enabled and leave it on disable, on destruction or when moved to another group. The tint
 * is worked out separately, in LateUpdate.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TemplateCalls.h"
#include "engine/audio/Audio.h"

namespace eng {

Graphic* Toggle::Target() const {
    if (GameObject* g = targetGraphic.Get()) return g->GetComponent<Graphic>();
    return GetComponent<Graphic>();
}

ToggleGroup* Toggle::group() const {
    GameObject* g = groupObject_.Get();
    return g ? g->GetComponent<ToggleGroup>() : nullptr;
}

void Toggle::SetGroup(ToggleGroup* g) {
    // The old group is left before groupObject_ is overwritten, because group() reads that field.
    // A toggle that is not active only stores the new group and joins it in OnEnable.
    if (ToggleGroup* old = group()) old->Unregister(this);
    groupObject_ = g ? &g->gameObject() : nullptr;
    if (g && IsActiveAndEnabled()) {
        g->Register(this);
        if (isOn_) g->TurnedOn(this, true);
    }
}

bool Toggle::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Toggle::UpdateVisuals() {
    if (GameObject* g = graphic.Get()) g->SetActive(isOn_);
}

void Toggle::SetValue(bool on) {
    isOn_ = on;
    UpdateVisuals();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    SetValue(on);
    // The group stays exclusive, silently: the others go off without raising their changes.
    if (on)
        if (ToggleGroup* g = group(); g && IsActiveAndEnabled()) g->TurnedOn(this, false);
}

void Toggle::SetIsOn(bool on) {
    // An unchanged value ends here, so switching off a toggle that is already off raises nothing.
    if (on == isOn_) return;
    SetValue(on);
    // Switching the others off runs their listeners, which may destroy this toggle; the Ref shows
    // whether it still exists before its own change is raised.
    Ref<Toggle> self(this);
    if (on)
        if (ToggleGroup* g = group(); g && IsActiveAndEnabled()) g->TurnedOn(this, true);
    // Passes the current value rather than `on`, since a listener of another toggle may have
    // changed it meanwhile.
    if (self) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerDown(PointerEventData&) {
    // Presses are counted, so with two pointers down the pressed look lasts until both are up.
    if (IsInteractable()) ++pressedBy_;
}

void Toggle::OnPointerUp(PointerEventData&) {
    // The release of a press that was ignored, or forgotten by OnDisable, must not take the count
    // below zero.
    if (pressedBy_ > 0) --pressedBy_;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    // In a group that must keep one chosen, the chosen one stays on.
    if (isOn_)
        if (ToggleGroup* g = group(); g && g->IsActiveAndEnabled() && !g->allowSwitchOff) return;
    audio::Play("Audio/UI/Toggle");
    SetIsOn(!isOn_);
}

void Toggle::Awake() {
    for (const std::string& call : calls_)
        if (auto fn = BindTemplateCall(*this, call)) onValueChanged.AddListener([fn](bool on) { fn(on); });
}

void Toggle::OnEnable() {
    UpdateVisuals();
    if (ToggleGroup* g = group()) {
        g->Register(this);
        // When several toggles of a group start out on, the one enabled last stays on and the
        // earlier ones are switched off with their changes raised.
        if (isOn_) g->TurnedOn(this, true);
    }
}

void Toggle::OnDisable() {
    pressedBy_ = 0;
    if (Graphic* g = Target()) g->tint = Color::White();
    if (ToggleGroup* g = group()) g->Unregister(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group()) g->Unregister(this);
}

void Toggle::LateUpdate() {
    // Disabled wins over pressed, and pressed over normal. It is set anew on each call because
    // `interactable` and the canvas groups can change without telling the toggle.
    if (Graphic* g = Target()) g->tint = !IsInteractable() ? disabledColor : pressedBy_ > 0 ? pressedColor : normalColor;
}

void Toggle::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("isOn", isOn_);
    v.Field("targetGraphic", targetGraphic);
    v.Field("graphic", graphic);
    v.Field("group", groupObject_);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    // The field named onValueChanged holds the call texts, which Awake turns into listeners;
    // listeners added from code are not part of it.
    v.Field("onValueChanged", calls_);
}

void ToggleGroup::Register(Toggle* t) {
    // SetGroup and OnEnable can both register the same toggle, so a second entry is refused.
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::TurnedOn(Toggle* on, bool notify) {
    // Copy: a change listener may enable, disable or destroy toggles of the group.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : toggles_)
        if (t != on) others.emplace_back(t);
    for (auto& r : others)
        if (Toggle* t = r.Get()) {
            // SetIsOn(false) does not call back into TurnedOn, so the exchange ends after one
            // round.
            if (notify) t->SetIsOn(false);
            else t->SetValue(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const { return FirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::FirstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    // Works on a copy of Refs for the same reason as TurnedOn: listeners run inside the loop and
    // can change toggles_ or destroy members.
    std::vector<Ref<Toggle>> all(toggles_.begin(), toggles_.end());
    for (auto& r : all)
        if (Toggle* t = r.Get()) t->SetIsOn(false);
}

void ToggleGroup::OnDestroy() { toggles_.clear(); }

void ToggleGroup::Fields(FieldVisitor& v) { v.Field("allowSwitchOff", allowSwitchOff); }

} // namespace eng
