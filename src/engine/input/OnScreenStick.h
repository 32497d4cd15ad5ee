#pragma once
// The floating on-screen stick's behaviour, apart from its drawing and pointer routing: a UI
// component forwards its pointer press, drag and release here, shows the base at anchor() and the
// knob at knob() with alpha(), and calls Update every frame. The stick writes its value to the
// control named by controlPath; "<Gamepad>/leftStick" (the default) is the virtual left stick
// that the Movement action reads.
//
// Positions are in the stick area's own units, origin at its bottom-left corner; the area is
// areaSize wide and high.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Keys.h"

namespace eng {

class OnScreenStick {
public:
    float movementRange = 50;  // how far the knob leads the base before the base follows
    float deadRadius = 0;      // fraction of the range that reads as no deflection
    float knobFadeTime = 0.5f; // seconds the stick takes to fade out after release
    Vec2 areaSize{400, 400};
    std::string controlPath = "<Gamepad>/leftStick";

    // A press at the exact zero position keeps the previous anchor.
    void PointerDown(Vec2 position);
    void PointerDrag(Vec2 position);
    void PointerUp();
    void Update(float deltaTime);

    Vec2 anchor() const { return anchor_; }
    Vec2 knob() const { return knob_; }
    float alpha() const { return alpha_; }
    Vec2 value() const { return value_; }  // what was last sent

private:
    void Send(Vec2 v);

    Vec2 anchor_, knob_, value_;
    float alpha_ = 0;
    float fadeLeft_ = 0;
};

// Swipe recognition over the touch list, run when a pointer is released: only with exactly one
// touch listed and that touch ended. Longer than 15 screen units, at an angle from straight up
// strictly between 60 and 120 degrees to the right, or to the left.
enum class Swipe { None, Left, Right };
struct Touch;
Swipe RecognizeSwipe(const std::vector<Touch>& touches);
// The angle rule alone, for a swipe vector s.
Swipe SwipeFromVector(Vec2 s);

} // namespace eng
