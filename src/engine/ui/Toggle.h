#pragma once
// An on/off switch: a click while interactable flips isOn and raises onValueChanged with the new
// value. Its checkmark object (graphic) is shown exactly while it is on; the target graphic (the
// box, by default the toggle's own graphic) is tinted for the pressed and disabled looks.
//
// Toggles that name the same ToggleGroup are exclusive: turning one on turns the others off (each
// raising its change, or none of them when it was set without notifying). Unless the group allows switching off, a click on the toggle that is on
// leaves it on, so one stays chosen.
// Templates can name change calls as buttons name click calls (TemplateCalls.h):
// "onValueChanged": ["Window:UIOptions.SignIn"]; a call without its own argument gets the new value.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"

namespace eng {

class Graphic;
class ToggleGroup;

class Toggle : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    Ref<GameObject> targetGraphic;
    Ref<GameObject> graphic;
    Color normalColor = Color::White();
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    Listeners<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes; turning on turns the group's others off.
    void SetIsOn(bool on);
    // Sets the value and the checkmark without raising a change; turning on still turns the
    // group's others off, as silently.
    void SetIsOnWithoutNotify(bool on);
    // interactable, and not under a canvas group that switches its controls off.
    bool IsInteractable() const;

    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* g);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    friend class ToggleGroup;
    Graphic* Target() const;
    std::vector<std::string> calls_;
    // The value and the checkmark, nothing else.
    void SetValue(bool on);
    void UpdateVisuals();
    Ref<GameObject> groupObject_;
    bool isOn_ = false;
    int pressedBy_ = 0;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // The enabled toggles of the group, in the order they joined.
    const std::vector<Toggle*>& Toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    // The first toggle of the group that is on, or nullptr.
    Toggle* FirstActiveToggle() const;
    // Turns every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff();

    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // Turns the others off, raising their changes when `notify`.
    void TurnedOn(Toggle* t, bool notify);
    std::vector<Toggle*> toggles_;
};

} // namespace eng
