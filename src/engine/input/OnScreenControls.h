#pragma once
// On-screen controls as UI components for templates and scenes. They feed the same states the
// keyboard and the gamepad do, so the game cannot tell them apart:
//
// OnScreenButton     holds a command's key (attack V, skill 1 C, skill 2 X, ultimate Z) while
//                    any pointer presses it. Needs a Graphic that catches the pointer.
// OnScreenStickArea  the floating stick (OnScreenStick) over the area's rectangle: the base
//                    (knobArea) and the knob follow the finger, the value goes to the gamepad
//                    left stick, release sends zero and fades both out.
// TouchGesture       raises onSwipeLeft / onSwipeRight when a pointer is released on it after a
//                    swipe (RecognizeSwipe over the touches; the mouse counts as one finger).
//
// Template calls ("onSwipeLeft": ["Path/To/Object:Type.Method", "Other:Type.Method(3)"]) join the
// listeners when the component wakes, as a Button's onClick calls do.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Keys.h"
#include "engine/input/OnScreenStick.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Listeners.h"

namespace eng {

class GameObject;

// Registers OnScreenButton, OnScreenStickArea and TouchGesture.
void RegisterInputComponents();

class OnScreenButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    std::string command;     // a command of the binding table ("attack", "skill1", ...), or
    std::string key;         // a key by name ("v") when no command is given
    bool interactable = true;
    Color pressedColor = Color::FromBytes(200, 200, 200);

    // The key this button holds (None when neither names one).
    Key TargetKey() const;
    bool IsPressed() const { return pointers_ > 0; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    void Release();
    int pointers_ = 0;
    Key held_ = Key::None;
};

class OnScreenStickArea : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    Ref<GameObject> knobArea;  // the base, an image centred on the anchor
    Ref<GameObject> knob;      // the knob, an image under the finger
    float knobFadeTime = 0.5f;
    float deadRadius = 0.1f;
    float movementRange = 50;
    std::string controlPath = "<Gamepad>/leftStick";

    const OnScreenStick& stick() const { return stick_; }
    // The pointer steering the stick (only one at a time), or none.
    bool IsHeld() const { return held_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    // The area's rectangle in screen pixels; positions given to the stick are relative to its
    // bottom-left corner.
    Rect Area() const;
    void Configure();
    void Place();
    void SetAlpha(float alpha, bool white);
    void Drag(Vec2 screen);
    // Where the steering pointer is now (nothing once its touch is gone).
    std::optional<Vec2> PointerPosition() const;

    OnScreenStick stick_;
    bool held_ = false;
    int pointer_ = 0;
    Vec2 last_;
};

class TouchGesture : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Listeners<> onSwipeLeft, onSwipeRight;

    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void Fields(FieldVisitor& v) override;

private:
    std::vector<std::string> leftCalls_, rightCalls_;
};

} // namespace eng
