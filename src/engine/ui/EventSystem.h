#pragma once
// Pointer routing for the UI. Each pointer (the mouse is pointer -1, touches use their finger
// ids) is tracked on its own, so several can press at once. A press goes to the topmost enabled
// raycast target under the pointer (the last drawn), then up its parents to the first object with
// an enabled component that handles the event; every enabled handler of that object hears it, in
// component order. Positions are screen pixels from the bottom-left.
//
// Order for one pointer: down; once it has moved kDragThreshold pixels from the press, begin drag
// and then drag on every move; on release up, then end drag after a drag, or else a click when the
// pointer is still over the object that may be clicked. When a drag begins on another object than
// the one pressed (a list dragged by one of its items), the pressed one gets its up at once and
// no click. Reset tells every pressed handler its pointer went up (and ends drags), clicking nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Graphic;

struct PointerEventData {
    int pointerId = -1;
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
};

namespace EventSystem {
constexpr int kMousePointer = -1;
// Movement beyond this many pixels after a press starts a drag.
constexpr float kDragThreshold = 10;

void PointerDown(int pointerId, Vec2 screen);
void PointerMove(int pointerId, Vec2 screen);
void PointerUp(int pointerId, Vec2 screen);
// Lets go of every pressed pointer (focus loss, shutting down): up and end drag, no click.
void Reset();

// The object of the topmost enabled raycast target at a screen point, or nullptr.
GameObject* Raycast(Vec2 screen);
bool IsPointerOverUI(Vec2 screen);
// How many pointers are pressed now.
int PressedCount();
} // namespace EventSystem

} // namespace eng
