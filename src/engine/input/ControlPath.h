#pragma once
// A control path names one input control of a device class:
//
//   <Keyboard>/v  <Keyboard>/upArrow                  a key
//   <Gamepad>/buttonSouth  <Gamepad>/dpad/up          a gamepad button (of any connected pad)
//   <Gamepad>/leftTrigger  <Gamepad>/rightTrigger     a trigger, 0..1
//   <Gamepad>/leftStick  <Gamepad>/rightStick         a stick as a 2D value
//   <Gamepad>/leftStick/up  .../down .../left .../right   one direction of a stick, 0..1
//   <Gamepad>/leftStick/x  .../y                      one axis of a stick, -1..1
//   <Mouse>/leftButton .../rightButton .../middleButton, <Mouse>/position
//   <Touchscreen>/press  <Touchscreen>/position       the first active touch
//
// Device names and control names are matched without regard to case.
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/Keys.h"

namespace eng {

struct Control {
    enum class Kind {
        Key,            // key
        Button,         // button
        Trigger,        // left (index 0) or right (index 1)
        Stick,          // whole stick: index 0 left, 1 right
        StickPart,      // stick index, part
        MouseButton,    // mouseButton
        MousePosition,
        TouchPress,
        TouchPosition,
    };
    enum class Part { Up, Down, Left, Right, X, Y };

    Kind kind = Kind::Key;
    Key key = Key::None;
    GamepadButton button = GamepadButton::South;
    MouseButton mouseButton = MouseButton::Left;
    int index = 0;
    Part part = Part::Up;

    // True when the control yields a 2D value (sticks and positions); the others yield one number.
    bool IsVector() const {
        return kind == Kind::Stick || kind == Kind::MousePosition || kind == Kind::TouchPosition;
    }
    bool operator==(const Control&) const = default;
};

std::optional<Control> ParseControlPath(std::string_view path);

} // namespace eng
