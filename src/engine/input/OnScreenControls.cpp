#include "engine/input/OnScreenControls.h"

#include <array>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TemplateCalls.h"

namespace eng {

void RegisterInputComponents() {
    ComponentRegistry::Register<OnScreenButton>("OnScreenButton");
    ComponentRegistry::Register<OnScreenStickArea>("OnScreenStickArea");
    ComponentRegistry::Register<TouchGesture>("TouchGesture");
}

// ---- OnScreenButton --------------------------------------------------------------------------

namespace {
// Several buttons may hold one key (two attack buttons on one screen): the key is let go when
// the last of them is.
std::array<int, kKeyCount>& KeyHolders() {
    static std::array<int, kKeyCount> holders{};
    return holders;
}
} // namespace

Key OnScreenButton::TargetKey() const {
    if (!command.empty()) {
        const InputCommand* c = Input::Bindings().Find(command);
        return c ? c->key : Key::None;
    }
    return KeyFromName(key).value_or(Key::None);
}

void OnScreenButton::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    if (pointers_++ > 0) return;
    held_ = TargetKey();
    if (held_ == Key::None) {
        Console::Warn("OnScreenButton " + gameObject().Name() + ": no key for command \"" + command + "\" / key \"" +
                      key + "\"");
        return;
    }
    if (KeyHolders()[static_cast<size_t>(held_)]++ == 0) Input::SetVirtualKey(held_, true);
    if (Graphic* g = GetComponent<Graphic>()) g->tint = pressedColor;
}

void OnScreenButton::OnPointerUp(PointerEventData&) {
    if (pointers_ == 0) return;
    if (--pointers_ == 0) Release();
}

void OnScreenButton::OnDisable() {
    // A button hidden while pressed lets go, or the hero would attack on forever.
    pointers_ = 0;
    Release();
}

void OnScreenButton::Release() {
    if (held_ != Key::None) {
        int& n = KeyHolders()[static_cast<size_t>(held_)];
        if (n > 0 && --n == 0) Input::SetVirtualKey(held_, false);
        if (Graphic* g = GetComponent<Graphic>()) g->tint = Color::White();
    }
    held_ = Key::None;
}

void OnScreenButton::Fields(FieldVisitor& v) {
    v.Field("command", command);
    v.Field("key", key);
    v.Field("interactable", interactable);
    v.Field("pressedColor", pressedColor);
}

// ---- OnScreenStickArea -----------------------------------------------------------------------

Rect OnScreenStickArea::Area() const {
    if (auto* rt = GetComponent<RectTransform>()) return rt->ScreenRect();
    return {};
}

void OnScreenStickArea::Configure() {
    stick_.movementRange = movementRange;
    stick_.deadRadius = deadRadius;
    stick_.knobFadeTime = knobFadeTime;
    stick_.controlPath = controlPath;
    Rect a = Area();
    stick_.areaSize = {a.w, a.h};
}

namespace {
// Moves a UI object so that its rectangle's centre lands on a screen point.
void CentreOn(GameObject* obj, Vec2 screen) {
    auto* rt = obj ? obj->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    Canvas* canvas = rt->RootCanvas();
    float k = canvas ? canvas->ScaleFactor() : 1.f;
    if (k <= 0) return;
    rt->anchoredPosition += (screen - rt->ScreenRect().Center()) / k;
}
} // namespace

void OnScreenStickArea::Place() {
    Rect a = Area();
    Vec2 origin{a.x, a.y};
    CentreOn(knobArea.Get(), origin + stick_.anchor());
    CentreOn(knob.Get(), origin + stick_.knob());
}

void OnScreenStickArea::SetAlpha(float alpha, bool white) {
    for (GameObject* obj : {knobArea.Get(), knob.Get()}) {
        Graphic* g = obj ? obj->GetComponent<Graphic>() : nullptr;
        if (!g) continue;
        if (white) g->color = Color::White();
        g->color.a = alpha;
    }
}

void OnScreenStickArea::OnPointerDown(PointerEventData& e) {
    if (held_) return;  // a second finger on the area does not take the stick over
    held_ = true;
    pointer_ = e.pointerId;
    Configure();
    Rect a = Area();
    stick_.PointerDown(e.position - Vec2{a.x, a.y});
    last_ = e.position;
    Place();
    SetAlpha(1, true);
}

void OnScreenStickArea::OnDrag(PointerEventData& e) {
    if (held_ && e.pointerId == pointer_) Drag(e.position);
}

void OnScreenStickArea::Drag(Vec2 screen) {
    last_ = screen;
    Configure();
    Rect a = Area();
    stick_.PointerDrag(screen - Vec2{a.x, a.y});
    Place();
}

std::optional<Vec2> OnScreenStickArea::PointerPosition() const {
    if (pointer_ == EventSystem::kMousePointer) return Input::MousePosition();
    // The app host gives pointers the finger id's low 31 bits.
    for (const Touch& t : Input::ActiveTouches())
        if (t.IsActive() && static_cast<int>(t.id & 0x7fffffff) == pointer_) return t.screenPosition;
    return std::nullopt;
}

void OnScreenStickArea::OnPointerUp(PointerEventData& e) {
    if (!held_ || e.pointerId != pointer_) return;
    held_ = false;
    stick_.PointerUp();
    SetAlpha(stick_.alpha(), false);
}

void OnScreenStickArea::Update() {
    if (held_) {
        // Drags reach the area only past the event system's drag threshold; the pointer itself
        // is followed from the first pixel.
        if (auto p = PointerPosition(); p && *p != last_) Drag(*p);
        return;
    }
    float before = stick_.alpha();
    stick_.Update(Time::deltaTime());
    if (stick_.alpha() != before) SetAlpha(stick_.alpha(), false);
}

void OnScreenStickArea::OnDisable() {
    // Hidden while steering: the hero stops.
    if (held_) {
        held_ = false;
        stick_.PointerUp();
    }
}

void OnScreenStickArea::Fields(FieldVisitor& v) {
    v.Field("knobArea", knobArea);
    v.Field("knob", knob);
    v.Field("knobFadeTime", knobFadeTime);
    v.Field("deadRadius", deadRadius);
    v.Field("movementRange", movementRange);
    v.Field("controlPath", controlPath);
}

// ---- TouchGesture ----------------------------------------------------------------------------

namespace {
void BindCalls(Component& owner, const std::vector<std::string>& calls, Listeners<>& into) {
    for (const std::string& call : calls)
        if (auto fn = BindTemplateCall(owner, call)) into.AddListener([fn] { fn({}); });
}
} // namespace

void TouchGesture::Awake() {
    // Touches are always tracked with their start positions, so nothing needs switching on.
    BindCalls(*this, leftCalls_, onSwipeLeft);
    BindCalls(*this, rightCalls_, onSwipeRight);
}

void TouchGesture::OnPointerUp(PointerEventData& e) {
    Swipe s = Swipe::None;
    if (e.pointerId == EventSystem::kMousePointer) s = SwipeFromVector(e.position - e.pressPosition);
    else {
        // Touches that ended in an earlier frame are still listed until the next frame starts;
        // only the released finger and those still down count. (The app host gives pointers the
        // finger id's low 31 bits.)
        std::vector<Touch> current;
        for (const Touch& t : Input::ActiveTouches())
            if (t.IsActive() || static_cast<int>(t.id & 0x7fffffff) == e.pointerId) current.push_back(t);
        s = RecognizeSwipe(current);
    }
    if (s == Swipe::Left) onSwipeLeft.Invoke();
    else if (s == Swipe::Right) onSwipeRight.Invoke();
}

void TouchGesture::Fields(FieldVisitor& v) {
    v.Field("onSwipeLeft", leftCalls_);
    v.Field("onSwipeRight", rightCalls_);
}

} // namespace eng
