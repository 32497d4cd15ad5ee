#include "engine/ui/Navigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiPass.h"

namespace eng::Navigation {

namespace {
// The pointer id of presses made by the navigation keys.
constexpr int kNavigationPointer = -2;
// The ring: the tooltip gold, a few pixels outside the control.
const Color kRingColor = Color::FromBytes(251, 207, 24);
constexpr float kRingGap = 6, kRingWidth = 4;
// The stick counts as a direction past this deflection and lets go below the lower one.
constexpr float kStickOn = 0.6f, kStickOff = 0.35f;
// A direction held down repeats after this long, this often (seconds of real time).
constexpr float kRepeatDelay = 0.4f, kRepeatEvery = 0.1f;

// Where the focus was on a screen that another one covered, to return there when it is on top
// again (the same canvas, not taken anew from a pool).
struct Remembered {
    Ref<Canvas> canvas;
    uint64_t opened = 0;
    Ref<GameObject> focus;
};
constexpr size_t kRemembered = 8;

struct State {
    std::vector<Remembered> remembered;
    Ref<GameObject> focus;
    Ref<Canvas> screen;  // the canvas the focus was chosen on
    uint64_t screenOpened = 0;
    bool visible = false;
    bool captured = false;
    uint64_t releasedFrame = UINT64_MAX;
    int stickDir = -1;
    int heldDir = -1;
    float nextRepeat = 0;
    bool arrowWasDown[4] = {};
    Vec2 mouse{};
    bool mouseKnown = false;
};
State& S() {
    static State s;
    return s;
}

bool Usable(const GameObject& go) {
    if (!go.ActiveInHierarchy()) return false;
    if (auto* b = go.GetComponent<Button>(); b && b->enabled()) return b->IsInteractable();
    if (auto* t = go.GetComponent<Toggle>(); t && t->enabled()) return t->IsInteractable();
    if (auto* s = go.GetComponent<Slider>(); s && s->enabled())
        return s->interactable && CanvasGroup::AllowsInteraction(go);
    return false;
}

bool IsControl(const GameObject& go) {
    return go.GetComponent<Button>() || go.GetComponent<Toggle>() || go.GetComponent<Slider>();
}

bool IsUnder(const GameObject* go, const GameObject* root) {
    for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent())
        if (&t->gameObject() == root) return true;
    return false;
}

// The scroll list a control sits in (its nearest ancestor with a ScrollRect), or nullptr.
ScrollRect* ListOf(const GameObject& go) {
    for (const Transform* t = go.transform().Parent(); t; t = t->Parent())
        if (auto* s = t->gameObject().GetComponent<ScrollRect>(); s && s->IsActiveAndEnabled()) return s;
    return nullptr;
}

// The object whose graphic would take a press at `p`, given every canvas's items in drawing order.
GameObject* HitAt(const std::vector<UiPass::Item>& items, Vec2 p) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !it->blocksRaycasts || !g->IsActiveAndEnabled()) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        if (g->ScreenRect().Contains(p)) return &g->gameObject();
    }
    return nullptr;
}

Vec2 Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

bool IsBackName(const std::string& n) { return n == "Close" || n == "Back" || n == "Cancel"; }

struct Scan {
    std::vector<Place> places;
    Canvas* canvas = nullptr;
};

Scan ScanControls() {
    static std::vector<UiPass::Item> items;
    UiPass::CollectForPointer(items);
    Scan out;
    // Usable controls by the drawing order of their graphics; the last canvas holding one is on top.
    std::vector<std::pair<Place, Canvas*>> found;
    for (const UiPass::Item& it : items) {
        GameObject& go = it.graphic->gameObject();
        if (!IsControl(go) || !Usable(go) || !it.canvas || !it.canvas->navigable) continue;
        bool seen = false;
        for (auto& f : found) seen = seen || f.first.object == &go;
        if (seen) continue;
        RectTransform* rt = go.GetComponent<RectTransform>();
        if (!rt) continue;
        Rect r = rt->ScreenRect();
        if (r.w <= 0 || r.h <= 0) continue;
        Vec2 probe = Centre(r);
        GameObject* reach = &go;
        if (it.clipped && !it.clip.Contains(probe)) {
            // Scrolled out of its list's view: it counts when the list itself can be reached.
            ScrollRect* list = ListOf(go);
            if (!list || it.clip.w <= 0 || it.clip.h <= 0) continue;
            probe = Centre(it.clip);
            reach = &list->gameObject();
        }
        if (!IsUnder(HitAt(items, probe), reach)) continue;
        found.push_back({{&go, r}, it.canvas});
    }
    if (found.empty()) return out;
    out.canvas = found.back().second;
    for (auto& f : found)
        if (f.second == out.canvas) out.places.push_back(f.first);
    return out;
}

int IndexOf(const std::vector<Place>& places, const GameObject* go) {
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].object == go) return static_cast<int>(i);
    return -1;
}

int FirstOf(const std::vector<Place>& places) {
    for (size_t i = 0; i < places.size(); ++i)
        if (!IsBackName(places[i].object->Name())) return static_cast<int>(i);
    return places.empty() ? -1 : 0;
}

void ShowInList(GameObject& go) {
    ScrollRect* list = ListOf(go);
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (list && rt) list->ScrollToShow(rt->ScreenRect());
}

// Brings the focus up to date with the screen on top: a new screen or a lost control gives the
// focus to the screen's first control.
Scan Validate() {
    State& s = S();
    Scan scan = ScanControls();
    const bool newScreen = scan.canvas != s.screen.Get() || (scan.canvas && scan.canvas->EnableSequence() != s.screenOpened);
    Canvas* old = s.screen.Get();
    const uint64_t oldOpened = s.screenOpened;
    s.screen = scan.canvas ? Ref<Canvas>(scan.canvas) : Ref<Canvas>();
    s.screenOpened = scan.canvas ? scan.canvas->EnableSequence() : 0;
    if (newScreen && s.focus.Get() && old) {
        std::erase_if(s.remembered, [&](const Remembered& r) { return !r.canvas.Get() || r.canvas.Get() == old; });
        if (s.remembered.size() >= kRemembered) s.remembered.erase(s.remembered.begin());
        s.remembered.push_back({Ref<Canvas>(old), oldOpened, s.focus});
    }
    if (newScreen) {
        // A screen back on top gets its focus back; a new one starts on its first control.
        Ref<GameObject> back;
        for (const Remembered& r : s.remembered)
            if (scan.canvas && r.canvas.Get() == scan.canvas && r.opened == s.screenOpened) back = r.focus;
        s.focus = back;
    }
    if (IndexOf(scan.places, s.focus.Get()) < 0) {
        int first = FirstOf(scan.places);
        s.focus = first >= 0 ? Ref<GameObject>(scan.places[size_t(first)].object) : Ref<GameObject>();
    }
    if (newScreen)
        if (GameObject* f = s.focus.Get()) ShowInList(*f);
    return scan;
}

Vec2 DirVec(Direction d) {
    switch (d) {
    case Direction::Up: return {0, 1};
    case Direction::Down: return {0, -1};
    case Direction::Left: return {-1, 0};
    case Direction::Right: return {1, 0};
    }
    return {};
}

int StickDirection(Vec2 v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y);
    if (std::max(ax, ay) < kStickOn) return -1;
    if (ay >= ax) return v.y > 0 ? int(Direction::Up) : int(Direction::Down);
    return v.x > 0 ? int(Direction::Right) : int(Direction::Left);
}

bool Pressed(Key key, GamepadButton pad) { return Input::GetKeyDown(key) || Input::GetGamepadButtonDown(pad); }

bool StepSlider(Slider& sl, int sign) {
    float range = sl.maxValue - sl.minValue;
    float step = range / 10;
    if (sl.wholeNumbers) step = std::max(1.f, std::round(step));
    float before = sl.value();
    sl.SetValue(before + sign * step);
    return sl.value() != before;
}
} // namespace

int Nearest(const std::vector<Place>& places, int from, Direction dir) {
    if (from < 0 || from >= int(places.size())) return -1;
    const Rect& a = places[size_t(from)].rect;
    const Vec2 c0 = Centre(a), d = DirVec(dir);
    const bool horizontal = dir == Direction::Left || dir == Direction::Right;
    // In line: the two overlap across the direction of travel, or nearly (by less than a quarter of the
    // focused control's own size): the same row, or column. A control in line always wins over
    // one off to the side, and one within a cone over one outside it.
    const float near = (horizontal ? a.h : a.w) / 4;
    int best = -1, bestRank = -1;
    float bestScore = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (int(i) == from) continue;
        const Rect& b = places[i].rect;
        const Vec2 off = Centre(b) - c0;
        const float along = off.x * d.x + off.y * d.y;
        if (along <= 0.5f) continue;
        const float gap = horizontal ? std::max({0.f, b.y - a.yMax(), a.y - b.yMax()})
                                     : std::max({0.f, b.x - a.xMax(), a.x - b.xMax()});
        const bool inLine = gap < near;
        const bool inCone = gap <= along;
        // Up and down reach anything above or below, in a cone or not (a header button far to
        // the side); left and right stay in the cone.
        if (!inLine && !inCone && horizontal) continue;
        const int rank = inLine ? 2 : inCone ? 1 : 0;
        const float centres = std::fabs(horizontal ? off.y : off.x);
        const float score = along + 2 * gap + 0.1f * centres;
        if (best < 0 || rank > bestRank || (rank == bestRank && score < bestScore)) {
            best = int(i);
            bestRank = rank;
            bestScore = score;
        }
    }
    return best;
}

std::vector<Place> Controls() { return ScanControls().places; }

GameObject* Focused() { return S().focus.Get(); }

void Focus(GameObject* control) {
    State& s = S();
    s.focus = control ? Ref<GameObject>(control) : Ref<GameObject>();
    s.visible = true;
    Scan scan = ScanControls();
    s.screen = scan.canvas ? Ref<Canvas>(scan.canvas) : Ref<Canvas>();
    s.screenOpened = scan.canvas ? scan.canvas->EnableSequence() : 0;
    if (control) ShowInList(*control);
}

bool RingVisible() { return S().visible; }
void SetRingVisible(bool visible) { S().visible = visible; }

bool Move(Direction dir) {
    Scan scan = Validate();
    State& s = S();
    int at = IndexOf(scan.places, s.focus.Get());
    if (at < 0) return false;
    if (dir == Direction::Left || dir == Direction::Right)
        if (auto* sl = s.focus->GetComponent<Slider>(); sl && sl->enabled())
            return StepSlider(*sl, dir == Direction::Right ? 1 : -1);
    int next = Nearest(scan.places, at, dir);
    if (next < 0) return false;
    s.focus = Ref<GameObject>(scan.places[size_t(next)].object);
    ShowInList(*s.focus.Get());
    return true;
}

namespace {
// A press and release at the centre of the control, as a tap would make it.
bool Tap(GameObject& go) {
    ShowInList(go);
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) return false;
    Vec2 c = Centre(rt->ScreenRect());
    EventSystem::PointerDown(kNavigationPointer, c);
    EventSystem::PointerUp(kNavigationPointer, c);
    return true;
}
} // namespace

bool Submit() {
    Validate();
    GameObject* go = S().focus.Get();
    if (!go) return false;
    // A slider has nothing to press: a tap would move it to its middle.
    if (go->GetComponent<Slider>() && !go->GetComponent<Button>() && !go->GetComponent<Toggle>()) return false;
    return Tap(*go);
}

bool Back() {
    Scan scan = ScanControls();
    for (const char* name : {"Close", "Back", "Cancel"})
        for (const Place& p : scan.places)
            if (p.object->Name() == name && p.object->GetComponent<Button>()) return Tap(*p.object);
    return false;
}

void SetCaptured(bool captured) {
    State& s = S();
    if (s.captured && !captured) s.releasedFrame = Time::frameCount();
    s.captured = captured;
}

bool Captured() { return S().captured || S().releasedFrame == Time::frameCount(); }

void Frame() {
    State& s = S();
    // The pointer in use hides the ring.
    const Vec2 mouse = Input::MousePosition();
    if (s.mouseKnown && (mouse - s.mouse).Magnitude() > 2) s.visible = false;
    s.mouse = mouse;
    s.mouseKnown = true;
    if (Input::GetMouseButtonDown(MouseButton::Left) || Input::GetMouseButtonDown(MouseButton::Right)) s.visible = false;
    for (const Touch& t : Input::ActiveTouches())
        if (t.phase == TouchPhase::Began) s.visible = false;

    // The arrow keys' states as the game reads them follow the move commands' bindings; the
    // physical arrows move the focus too, however the moves are bound.
    static constexpr Key kArrows[] = {Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow};
    static constexpr GamepadButton kDpad[] = {GamepadButton::DpadUp, GamepadButton::DpadDown, GamepadButton::DpadLeft,
                                              GamepadButton::DpadRight};
    int dir = -1;
    for (int d = 0; d < 4; ++d) {
        const bool physical = Input::GetPhysicalKey(kArrows[d]);
        const bool arrowDown = physical && !s.arrowWasDown[d];
        s.arrowWasDown[d] = physical;
        if (dir < 0 && (arrowDown || Pressed(kArrows[d], kDpad[d]))) dir = d;
    }
    const int stick = StickDirection(Input::GetPhysicalLeftStick());
    if (stick >= 0 && s.stickDir < 0 && dir < 0) dir = stick;
    if (stick >= 0) s.stickDir = stick;
    else if (Input::GetPhysicalLeftStick().Magnitude() < kStickOff) s.stickDir = -1;
    // Holding a direction repeats it, as a list is walked through.
    const float now = Time::unscaledTime();
    const auto held = [&](int d) {
        return Input::GetKey(kArrows[d]) || Input::GetPhysicalKey(kArrows[d]) || Input::GetGamepadButton(kDpad[d]) ||
               s.stickDir == d;
    };
    if (dir >= 0) {
        s.heldDir = dir;
        s.nextRepeat = now + kRepeatDelay;
    } else if (s.heldDir >= 0 && held(s.heldDir)) {
        if (now >= s.nextRepeat) {
            dir = s.heldDir;
            s.nextRepeat = now + kRepeatEvery;
        }
    } else {
        s.heldDir = -1;
    }
    const bool submit = Input::GetKeyDown(Key::Enter) || Input::GetGamepadButtonDown(GamepadButton::South);
    const bool back = Input::GetGamepadButtonDown(GamepadButton::East);

    if (Captured()) return;
    if (dir < 0 && !submit && !back && !s.visible) return;  // nothing to follow while unseen
    Scan scan = Validate();
    if (dir < 0 && !submit && !back) return;
    if (scan.places.empty()) return;
    const bool wasVisible = s.visible;
    s.visible = true;
    if (dir >= 0 && wasVisible) Move(static_cast<Direction>(dir));
    if (submit) Submit();
    if (back) {
        if (onBack) onBack();
        else Back();
    }
}

void Attach(Engine& engine) {
    engine.AddPhaseHook(Phase::Input, [] {
        // Once per frame, however often it was attached.
        static uint64_t last = UINT64_MAX;
        if (Time::frameCount() == last) return;
        last = Time::frameCount();
        Frame();
    });
}

void DrawRing(Renderer& r) {
    State& s = S();
    if (!s.visible) return;
    GameObject* go = s.focus.Get();
    if (!go || !go->ActiveInHierarchy()) return;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) return;
    Rect sr = rt->ScreenRect();
    // Scaled with the screen: a 1080-line screen draws it at its nominal size.
    const float k = std::max(0.5f, r.Height() / 1080.f);
    const float gap = kRingGap * k, w = kRingWidth * k;
    const float H = static_cast<float>(r.Height());
    Rect o{sr.x - gap - w, H - (sr.yMax() + gap + w), sr.w + 2 * (gap + w), sr.h + 2 * (gap + w)};
    r.FillRect({o.x, o.y, o.w, w}, kRingColor);
    r.FillRect({o.x, o.yMax() - w, o.w, w}, kRingColor);
    r.FillRect({o.x, o.y + w, w, o.h - 2 * w}, kRingColor);
    r.FillRect({o.xMax() - w, o.y + w, w, o.h - 2 * w}, kRingColor);
}

void Reset() { S() = State{}; }

} // namespace eng::Navigation
