/*
 * Translates keys and gamepad buttons to their control-path names and back through two tables
 * indexed by enum value, so both directions share one spelling.
 */
#include "engine/input/Keys.h"

#include <array>
#include <cctype>

namespace eng {

namespace {

// Must follow the order of Key: "a" sits at index 1 because Key::A is 1. The compiler rejects
// surplus names, but not swapped or missing ones.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "digit0", "digit1", "digit2", "digit3", "digit4", "digit5", "digit6", "digit7", "digit8", "digit9",
    "upArrow", "downArrow", "leftArrow", "rightArrow",
    "space", "enter", "escape", "tab", "backspace", "delete",
    "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
    "minus", "equals", "comma", "period", "slash", "backquote",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};

// Follows GamepadButton's order, not its spelling: index 4 is Back, written "select".
constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames = {
    "buttonSouth", "buttonEast", "buttonWest", "buttonNorth",
    "select", "guide", "start",
    "leftStickPress", "rightStickPress",
    "leftShoulder", "rightShoulder",
    "dpadUp", "dpadDown", "dpadLeft", "dpadRight",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter where char is signed: tolower is undefined for negative values other than
    // EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view KeyName(Key key) {
    auto i = static_cast<size_t>(key);
    // A negative key wraps to a huge size_t, so this one test rejects it along with Key::Count.
    return i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

std::optional<Key> KeyFromName(std::string_view name) {
    // Starts at 1, so "none" gives nullopt, not Key::None.
    for (size_t i = 1; i < kKeyCount; ++i)
        if (SameIgnoringCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view GamepadButtonName(GamepadButton button) {
    auto i = static_cast<size_t>(button);
    return i < kGamepadButtonCount ? kButtonNames[i] : std::string_view{};
}

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    // Starts at 0, since South is a real button.
    for (size_t i = 0; i < kGamepadButtonCount; ++i)
        if (SameIgnoringCase(kButtonNames[i], name)) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

} // namespace eng
