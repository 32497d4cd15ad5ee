/*
 * Turns pointer presses and drags into a stick deflection and tells sideways swipes from other
 * touches. PointerDown places base and knob without sending anything, PointerDrag sends a
 * deflection through Send, and PointerUp sends zero and starts the fade that Update runs down. The
 * swipe functions share no state with the stick.
 */
#include "engine/input/OnScreenStick.h"

#include <cmath>

#include "engine/core/Console.h"
#include "engine/input/ControlPath.h"
#include "engine/input/Input.h"

namespace eng {

void OnScreenStick::Send(Vec2 v) {
    value_ = v;
    auto c = ParseControlPath(controlPath);
    if (c && c->kind == Control::Kind::Stick && c->index == 0) {
        Input::SetVirtualLeftStick(v);
        return;
    }
    // Shared by every stick, so an unwritable path is reported once per run, not on each drag.
    static bool warned = false;
    if (!warned) {
        warned = true;
        Console::Warn("on-screen stick: control \"" + controlPath + "\" cannot be written; only <Gamepad>/leftStick can");
    }
}

void OnScreenStick::PointerDown(Vec2 position) {
    if (position != Vec2{}) anchor_ = position;
    knob_ = anchor_;
    fadeLeft_ = 0;
    alpha_ = 1;
}

void OnScreenStick::PointerDrag(Vec2 position) {
    const float r = movementRange;
    knob_ = {Mathf::Clamp(position.x, 0.f, areaSize.x + std::max(r, 0.f)), position.y};
    Vec2 e = anchor_ - knob_;
    float d = e.Magnitude();
    // With range 50, anchor (100,100) and knob (180,100), e is (-80,0) and d is 80, so the base
    // moves 30 to x = 130. e points from knob to base, hence the negated Send of (1,0).
    if (d > r && d > 0) {
        // The base follows the finger so that it stays within reach.
        anchor_ -= e * ((d - std::max(r, 0.f)) / d);
        anchor_.x = Mathf::Clamp(anchor_.x, r, std::max(r, areaSize.x));
        anchor_.y = Mathf::Clamp(anchor_.y, r, std::max(r, areaSize.y - r));
    }
    Vec2 out;
    if (r > 0) {
        if (d > r) e = e * (r / d);
        out = e / r;
    } else {
        out = e.Normalized();  // no range: any drag is a full deflection
    }
    if (out.Magnitude() <= deadRadius) out = {};
    Send(-out);
}

void OnScreenStick::PointerUp() {
    Send({});
    fadeLeft_ = knobFadeTime;
    if (knobFadeTime <= 0) alpha_ = 0;
}

void OnScreenStick::Update(float deltaTime) {
    if (fadeLeft_ <= 0) return;
    fadeLeft_ -= deltaTime;
    alpha_ = knobFadeTime > 0 ? Mathf::Clamp01(fadeLeft_ / knobFadeTime) : 0.f;
}

Swipe SwipeFromVector(Vec2 s) {
    float len = s.Magnitude();
    // Also keeps zero length out of the division below.
    if (!(len > 15.f)) return Swipe::None;
    float cosine = Mathf::Clamp(s.y / len, -1.f, 1.f);
    float angle = std::acos(cosine) * Mathf::Rad2Deg;
    if (s.x < 0) angle = -angle;
    if (angle > 60.f && angle < 120.f) return Swipe::Right;
    if (angle > -120.f && angle < -60.f) return Swipe::Left;
    return Swipe::None;
}

Swipe RecognizeSwipe(const std::vector<Touch>& touches) {
    if (touches.size() != 1 || touches[0].phase != TouchPhase::Ended) return Swipe::None;
    return SwipeFromVector(touches[0].screenPosition - touches[0].startScreenPosition);
}

} // namespace eng
