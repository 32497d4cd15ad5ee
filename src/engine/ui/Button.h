#pragma once
// A clickable button: raises onClick when a pointer presses and releases on it while it is
// interactable, and tints its target graphic for the normal, pressed and disabled looks.
// Templates can name click calls: "onClick": ["Path/To/Object:Type.Method", "Other:Type.Method(3)"]
// (an empty path is the button's own object); they join onClick when the button wakes, and
// RemoveAllListeners drops them too.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"

namespace eng {

class Graphic;

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    Ref<GameObject> targetGraphic;  // defaults to the button's own graphic
    Color normalColor = Color::White();
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    Listeners<> onClick;

    bool IsPressed() const { return pressedBy_ != 0; }
    // interactable, and not under a canvas group that switches its controls off.
    bool IsInteractable() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    Graphic* Target() const;
    int pressedBy_ = 0;
    std::vector<std::string> calls_;
};

} // namespace eng
