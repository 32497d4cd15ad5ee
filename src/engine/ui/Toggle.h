#pragma once
// An on/off switch: a click while interactable flips isOn and raises onValueChanged with the new
// value. Its checkmark object (graphic) is shown exactly while it is on; the target graphic (the
// box, by default the toggle's own graphic) is tinted for the pressed and disabled looks.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Graphic;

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
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    Graphic* Target() const;
    void UpdateVisuals();
    bool isOn_ = false;
    int pressedBy_ = 0;
};

} // namespace eng
