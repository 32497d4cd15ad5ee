/*
 * Turns a textual control path into a small value that input code can read and compare. The text
 * is cut into a lower-case device name and control parts, and the device decides how many parts
 * are allowed and which lookup they go through. Text that does not fit gives an empty result,
 * which callers use as their validity test.
 */
#include "engine/input/ControlPath.h"

#include <cctype>
#include <vector>

namespace eng {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes outside ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> SplitLower(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes the end of the text, so empty parts are kept: "a/" gives "a" and "", and
    // an empty text gives one empty part. The caller relies on this to refuse stray slashes.
    while (start <= s.size()) {
        size_t slash = s.find('/', start);
        if (slash == std::string_view::npos) slash = s.size();
        parts.push_back(Lower(s.substr(start, slash - start)));
        start = slash + 1;
    }
    return parts;
}

std::optional<Control::Part> PartFromName(const std::string& n) {
    if (n == "up") return Control::Part::Up;
    if (n == "down") return Control::Part::Down;
    if (n == "left") return Control::Part::Left;
    if (n == "right") return Control::Part::Right;
    if (n == "x") return Control::Part::X;
    if (n == "y") return Control::Part::Y;
    return std::nullopt;
}

// The list still begins with the device name, so two parts mean a plain control and three a d-pad
// or stick direction.
std::optional<Control> ParseGamepad(const std::vector<std::string>& p) {
    Control c;
    if (p.size() == 2) {
        if (p[1] == "lefttrigger" || p[1] == "righttrigger") {
            c.kind = Control::Kind::Trigger;
            c.index = p[1] == "lefttrigger" ? 0 : 1;
            return c;
        }
        if (p[1] == "leftstick" || p[1] == "rightstick") {
            c.kind = Control::Kind::Stick;
            c.index = p[1] == "leftstick" ? 0 : 1;
            return c;
        }
        if (auto b = GamepadButtonFromName(p[1])) {
            c.kind = Control::Kind::Button;
            c.button = *b;
            return c;
        }
        return std::nullopt;
    }
    if (p.size() == 3) {
        if (p[1] == "dpad") {
            // Joins the two parts into one button name, "dpad" and "up" into "dpadup", so the name
            // lookup has to accept lower case.
            if (auto b = GamepadButtonFromName("dpad" + p[2])) {
                c.kind = Control::Kind::Button;
                c.button = *b;
                return c;
            }
            return std::nullopt;
        }
        if (p[1] == "leftstick" || p[1] == "rightstick") {
            auto part = PartFromName(p[2]);
            if (!part) return std::nullopt;
            c.kind = Control::Kind::StickPart;
            c.index = p[1] == "leftstick" ? 0 : 1;
            c.part = *part;
            return c;
        }
    }
    return std::nullopt;
}

} // namespace

// "<Gamepad>/leftStick/up" becomes "gamepad", "leftstick", "up", and then stick part Up with index
// 0.
std::optional<Control> ParseControlPath(std::string_view path) {
    if (path.empty() || path.front() != '<') return std::nullopt;
    size_t close = path.find('>');
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') return std::nullopt;
    std::string device = Lower(path.substr(1, close - 1));
    std::vector<std::string> p = SplitLower(path.substr(close + 2));
    p.insert(p.begin(), device);
    // Refuses "<>/v", "<Keyboard>/" and "<Gamepad>//up", which get past the bracket checks.
    for (const auto& s : p)
        if (s.empty()) return std::nullopt;

    // Fields that do not apply to the kind keep their defaults, so two spellings of one control
    // compare equal member by member.
    Control c;
    if (device == "keyboard") {
        if (p.size() != 2) return std::nullopt;
        auto key = KeyFromName(p[1]);
        if (!key) return std::nullopt;
        c.kind = Control::Kind::Key;
        c.key = *key;
        return c;
    }
    if (device == "gamepad") return ParseGamepad(p);
    if (device == "mouse") {
        if (p.size() != 2) return std::nullopt;
        if (p[1] == "position") {
            c.kind = Control::Kind::MousePosition;
            return c;
        }
        c.kind = Control::Kind::MouseButton;
        if (p[1] == "leftbutton") c.mouseButton = MouseButton::Left;
        else if (p[1] == "middlebutton") c.mouseButton = MouseButton::Middle;
        else if (p[1] == "rightbutton") c.mouseButton = MouseButton::Right;
        else return std::nullopt;
        return c;
    }
    if (device == "touchscreen") {
        if (p.size() != 2) return std::nullopt;
        if (p[1] == "press") c.kind = Control::Kind::TouchPress;
        else if (p[1] == "position") c.kind = Control::Kind::TouchPosition;
        else return std::nullopt;
        return c;
    }
    return std::nullopt;
}

} // namespace eng
