#pragma once
// Moving through the screens without a pointer: one control has the focus, a ring is drawn around
// it, and keys or a gamepad move it, press it and go back.
//
// - Controls are the buttons, toggles and sliders of the topmost screen: the root canvas drawn
//   last that holds a usable control. A control is usable when its object is active, the control
//   enabled and interactable, its canvas navigable, and the pointer would reach it (nothing drawn
//   over its centre catches the pointer first). A control of a scroll list that is scrolled out of
//   view counts while the list itself is reachable; focusing it scrolls the list to show it.
// - Arrows (and what the move commands bind: WASD, the d-pad) and the left stick move the focus to
//   the nearest control in that direction by screen position, preferring controls in line with
//   the focused one. Left and right change a focused slider's value instead. A direction held
//   down repeats after 0.4 s, ten times a second.
// - Enter or the gamepad's south button presses the focused control through the event system, as
//   a tap on its centre would. The east button goes back (onBack, else Back()).
// - When a new screen comes on top, or the focused control goes away, its first control (in the
//   screen's order, close and cancel buttons last) takes the focus. A screen that comes back on
//   top (a dialog over it closed) gets back the focus it had.
// - The ring shows from the first key or pad use and hides when the pointer is used; the first
//   direction pressed while it is hidden only shows it.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Canvas;
class Engine;
class GameObject;
class Renderer;

namespace Navigation {

enum class Direction { Up, Down, Left, Right };

// A control as navigation sees it: its object and its screen rectangle.
struct Place {
    GameObject* object = nullptr;
    Rect rect;
};

// The index of the control in `places` that a move from `from` in `dir` lands on, or -1.
int Nearest(const std::vector<Place>& places, int from, Direction dir);

// Adds the per-frame step as an Input-phase hook (after Input::Attach); it runs once a frame.
void Attach(Engine& engine);
// The per-frame step: reads the keys and the pad, moves, presses, goes back.
void Frame();

// The usable controls of the topmost screen, in the screen's order.
std::vector<Place> Controls();
GameObject* Focused();
// Focuses a control (scrolling its list to show it) and shows the ring.
void Focus(GameObject* control);
bool RingVisible();
void SetRingVisible(bool visible);
// Moves the focus as a key would; false when nothing lies that way.
bool Move(Direction dir);
// Presses the focused control as a tap would; false when nothing is focused.
bool Submit();
// Presses the topmost screen's close, back or cancel button (by that name); false when it has none.
bool Back();
// What the east button does; the game routes it through its own back key. Unset: Back().
inline std::function<void()> onBack;

// While captured (a controls screen waiting for the new key), navigation reads no keys. Captured()
// stays true for the rest of the frame the capture ends in, so the key that ended it does nothing
// else.
void SetCaptured(bool captured);
bool Captured();

// Draws the ring around the focused control, over every canvas.
void DrawRing(Renderer& r);
// Forgets the focus (tests, scene changes).
void Reset();

} // namespace Navigation
} // namespace eng
