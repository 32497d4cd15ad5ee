#pragma once
// The engine's names for keyboard keys, gamepad buttons and mouse buttons, independent of the
// device layer. Control paths and binding tables spell them as short camel-case names
// ("v", "upArrow", "leftShift", "buttonSouth", "dpadUp").
#include <cstddef>
#include <optional>
#include <string_view>

namespace eng {

enum class Key : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Enter, Escape, Tab, Backspace, Delete,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash, Backquote,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// Face buttons are named by their place on the pad, not by the letter printed on them.
enum class GamepadButton : int {
    South, East, West, North,
    Back, Guide, Start,
    LeftStickPress, RightStickPress,
    LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
inline constexpr size_t kGamepadButtonCount = static_cast<size_t>(GamepadButton::Count);

enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr size_t kGamepadAxisCount = static_cast<size_t>(GamepadAxis::Count);

enum class MouseButton : int { Left, Middle, Right, Count };
inline constexpr size_t kMouseButtonCount = static_cast<size_t>(MouseButton::Count);

// Names as control paths write them, and back (case-insensitive). Unknown names give nullopt.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);

} // namespace eng
