#pragma once
// Tapping a control as a finger does: find it by its path of object names, check that a player
// could see and use it where it stands, then press and release the pointer at the centre of its
// rectangle through the event system, which hit-tests the point and clicks what it finds there.
//
// A path's first name is an active object anywhere in the scene (a screen's root, such as
// "UIDialog"), the rest the path below it ("UIDialog/Window/Ok"). When several active objects
// carry the first name, the last made that holds the rest of the path is taken (a screen opened
// over an older one of the same kind).
#include <string>
#include <string_view>

namespace eng {
class GameObject;
}

namespace wg {

enum class TapOutcome {
    Tapped,
    NotFound,    // no object at the path under an active root
    Hidden,      // not drawn: inactive, no rectangle on a canvas, or faded out
    Disabled,    // no usable button or toggle on it
    OffScreen,   // its centre is outside the screen
    Obstructed,  // something else is on top at its centre
};

const char* TapOutcomeName(TapOutcome outcome);

// The finger autoplay taps with, apart from the mouse and real fingers.
constexpr int kTapPointer = 20;

// The control at `path` under an active root (one that is shown when there are several, else a
// hidden one), or nullptr.
eng::GameObject* FindControl(std::string_view path);
// Whether a tap at the centre of `control` would reach it; Tapped when it would.
TapOutcome CheckTap(const eng::GameObject* control);
// Checks, then presses and releases at the control's centre; nothing happens unless it is Tapped.
TapOutcome TapControl(eng::GameObject* control);
TapOutcome TapControl(std::string_view path);

} // namespace wg
