/*
 * Scrolls a content rectangle behind a viewport by changing its anchoredPosition. The drag
 * handlers place the content under the pointer; LateUpdate measures the drag's speed while it
 * lasts and afterwards lets that speed run out, springs the content back or clamps it. Bounds and
 * Offset define the allowed range for all of these, and position changes go through
 * SetContentPosition, which also notifies listeners. velocity and prevPosition_ carry the motion
 * from frame to frame, so a programmed jump resets prevPosition_ as well.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Size(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

// How far a drag past the edge moves the content: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // With a view of 100, going 100 past the edge gives (1 - 1 / 1.55) * 100, about 35. The result
    // levels off towards viewSize.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}
} // namespace

RectTransform* ScrollRect::Content() const {
    GameObject* c = content.Get();
    return c ? c->GetComponent<RectTransform>() : nullptr;
}

RectTransform* ScrollRect::View() const {
    GameObject* v = viewport.Get();
    return (v ? v : &gameObject())->GetComponent<RectTransform>();
}

float ScrollRect::PixelsPerUnit() const {
    RectTransform* v = View();
    Canvas* c = v ? v->RootCanvas() : nullptr;
    float k = c ? c->Placement().PixelsPerUnit() : 1.f;
    return k > 0 ? k : 1.f;
}

bool ScrollRect::Bounds(Rect& view, Rect& c) const {
    RectTransform* ct = Content();
    RectTransform* vt = View();
    if (!ct || !vt) return false;
    view = vt->CanvasRect();
    c = ct->CanvasRect();
    // A content smaller than the viewport scrolls as if it filled it, about its pivot.
    if (c.w < view.w) {
        float d = view.w - c.w;
        c.x -= d * ct->pivot.x;
        c.w = view.w;
    }
    if (c.h < view.h) {
        float d = view.h - c.h;
        c.y -= d * ct->pivot.y;
        c.h = view.h;
    }
    return true;
}

Vec2 ScrollRect::Offset(Vec2 delta) const {
    Vec2 off{};
    if (movementType == MovementType::Unrestricted) return off;
    Rect view, c;
    if (!Bounds(view, c)) return off;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float lo = Min(c, axis) + At(delta, axis), hi = lo + Size(c, axis);
        float vlo = Min(view, axis), vhi = vlo + Size(view, axis);
        // With the view at 0..100 and the content at 10..210 the low edge shows a gap of 10, so
        // the offset is -10. Bounds makes the content at least as large as the view, so both edges
        // cannot show a gap at once.
        if (lo > vlo) At(off, axis) = vlo - lo;
        else if (hi < vhi) At(off, axis) = vhi - hi;
    }
    return off;
}

float ScrollRect::NormalizedOn(int axis) const {
    // Items added this frame count already: the content's layout is brought up to date first.
    if (RectTransform* ct = Content()) ApplyLayouts(ct->transform());
    Rect view, c;
    if (!Bounds(view, c)) return 0;
    float hidden = Size(c, axis) - Size(view, axis);
    // With nothing hidden there is no range to divide by, so the answer is only 0 or 1, by the
    // side the content is shifted to.
    if (hidden <= 0) return Min(view, axis) > Min(c, axis) ? 1.f : 0.f;
    // A view at 0..100 over content at -50..250 hides 200 units, 50 of them before the view: 0.25.
    return (Min(view, axis) - Min(c, axis)) / hidden;
}

void ScrollRect::SetNormalizedOn(int axis, float v) {
    Rect view, c;
    RectTransform* ct = Content();
    if (ct) ApplyLayouts(ct->transform());
    if (!ct || !Bounds(view, c)) return;
    float hidden = Size(c, axis) - Size(view, axis);
    float wantMin = Min(view, axis) - v * hidden;
    Vec2 p = ct->anchoredPosition;
    At(p, axis) += wantMin - Min(c, axis);
    SetContentPosition(p);
    prevPosition_ = p;
}

void ScrollRect::ScrollToShow(const Rect& target) {
    RectTransform* ct = Content();
    RectTransform* vt = View();
    if (!ct || !vt) return;
    const Rect view = vt->ScreenRect();
    const float ppu = PixelsPerUnit();
    if (ppu <= 0) return;
    Vec2 shift{};  // screen pixels the content moves
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float lo = Min(target, axis), hi = lo + Size(target, axis);
        const float vlo = Min(view, axis), vhi = vlo + Size(view, axis);
        // A target at least as large as the view cannot fit with room to spare, so its left or
        // bottom edge is lined up. A smaller one moves just far enough to bring its outlying edge
        // in.
        if (hi - lo >= vhi - vlo || lo < vlo) At(shift, axis) = vlo - lo;
        else if (hi > vhi) At(shift, axis) = vhi - hi;
    }
    if (shift.x == 0 && shift.y == 0) return;
    StopMovement();
    Vec2 p = ct->anchoredPosition + Vec2{shift.x / ppu, shift.y / ppu};
    SetContentPosition(p);
    // Held inside the content's range.
    Vec2 back = Offset({});
    if (back.x != 0 || back.y != 0) SetContentPosition(ct->anchoredPosition + back);
    // Takes the position actually reached, so that the jump does not count as drag speed in the
    // next LateUpdate.
    prevPosition_ = ct->anchoredPosition;
}

float ScrollRect::horizontalNormalizedPosition() const { return NormalizedOn(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedOn(1); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedOn(0, v); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedOn(1, v); }

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* ct = Content();
    if (!ct) return;
    if (!horizontal) p.x = ct->anchoredPosition.x;
    if (!vertical) p.y = ct->anchoredPosition.y;
    // Locked axes have their old value back by now, so a move along a locked axis alone ends here
    // without an event.
    if (p.x == ct->anchoredPosition.x && p.y == ct->anchoredPosition.y) return;
    ct->anchoredPosition = p;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* ct = Content();
    // A second pointer cannot take over a drag that is under way.
    if (!ct || dragging_) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    velocity = {};
    // From the press, so the content keeps under the finger across the drag threshold.
    pointerStart_ = e.pressPosition;
    contentStart_ = prevPosition_ = ct->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* ct = Content();
    if (!ct || !dragging_ || e.pointerId != dragPointer_) return;
    float k = PixelsPerUnit();
    // Worked out from the start of the drag, not added up event by event, so the edge's resistance
    // does not build up over repeated events.
    Vec2 pos = contentStart_ + (e.position - pointerStart_) * (1.f / k);
    if (!horizontal) pos.x = ct->anchoredPosition.x;
    if (!vertical) pos.y = ct->anchoredPosition.y;
    Vec2 off = Offset(pos - ct->anchoredPosition);
    pos = pos + off;
    // Here pos lies on the edge wherever off is not 0. Subtracting the rubber part lets it go past
    // again, but by less than the pointer did. A non-zero off also means that Bounds succeeded, so
    // view is filled in before it is used.
    if (movementType == MovementType::Elastic) {
        Rect view, c;
        Bounds(view, c);
        if (off.x != 0) pos.x -= RubberDelta(off.x, view.w);
        if (off.y != 0) pos.y -= RubberDelta(off.y, view.h);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* ct = Content();
    if (!ct) return;
    ApplyLayouts(ct->transform());
    float dt = Time::unscaledDeltaTime();
    // The drag speed below is divided by dt.
    if (dt <= 0) return;
    Vec2 off = Offset({});
    if (!dragging_ && (off.x != 0 || off.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        Vec2 pos = ct->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity, axis);
            if (!std::isfinite(v)) v = 0;  // a bad speed would carry the content off for good
            if (!(axis == 0 ? horizontal : vertical)) {
                v = 0;
                continue;
            }
            float o = At(off, axis);
            if (movementType == MovementType::Elastic && o != 0) {
                float p = At(pos, axis);
                // v refers into velocity, so the spring's speed lasts into the next frame, and
                // content thrown past the edge enters the spring with the speed it had.
                At(pos, axis) = Mathf::SmoothDamp(p, p + o, v, elasticity, dt);
                if (std::fabs(v) < 1) {
                    v = 0;
                    // The spring's last tenth of a unit (about a tenth of a pixel) would take for ever: it
                    // comes to rest at the edge.
                    if (std::fabs(o) < 0.1f) At(pos, axis) = p + o;
                }
            } else if (inertia) {
                // Outside 0..1 the rate would speed the content up or (negative) give no number.
                v *= std::pow(Mathf::Clamp01(decelerationRate), dt);
                // The power of dt makes the loss independent of the frame rate: at 0.135 a speed
                // of 1000 is down to about 367 after half a second, however the frames divide it.
                // Such a decay only creeps towards 0, so below 1 unit per second it is cut off.
                if (std::fabs(v) < 1) v = 0;
                At(pos, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            Vec2 o = Offset(pos - ct->anchoredPosition);
            pos = pos + o;
            if (o.x != 0) velocity.x = 0;
            if (o.y != 0) velocity.y = 0;
        }
        SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
        // The release speed: the drag's recent speed, smoothed over about a tenth of a second.
        Vec2 now = ct->anchoredPosition;
        Vec2 v = (now - prevPosition_) * (1.f / dt);
        // At dt 0.02 the speed goes a fifth of the way to v. From 0.1 on it is replaced outright,
        // as a factor above 1 would overshoot. A pointer held still lets the speed fade before
        // release.
        float t = std::min(1.f, dt * 10);
        velocity = velocity + (v - velocity) * t;
    }
    prevPosition_ = ct->anchoredPosition;
}

void ScrollRect::Fields(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    EnumField(v, "movementType", movementType, {"Unrestricted", "Elastic", "Clamped"});
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
    v.Field("velocity", velocity);
}

} // namespace eng
