/*
 * Collects device events as they arrive and turns them once per frame into steady held, pressed
 * and released states. Feed functions write latches, axes and touch records; BeginFrame samples
 * the latches, works out each game key from the command table or the keyboard, and ages the
 * touches. Most queries then read these samples, while stick, trigger and pointer reads use the
 * newest values. All of it lives in one shared state object, which has no locking, so feeding,
 * sampling and reading must not overlap across threads.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/InputActions.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// A device input as events leave it, plus "pressed since the last frame", so that a press and
// release arriving between two frames still reads as held for one frame.
struct Latch {
    bool raw = false;
    bool tap = false;
    void Set(bool down) {
        // Only a change from up to down arms the tap, so key-repeat events do not. Down and up
        // between two frames leave raw false and tap true: held for one frame, released in the
        // next.
        if (down && !raw) tap = true;
        raw = down;
    }
    bool Sampled() const { return raw || tap; }
    void EndFrame() { tap = false; }
};

// A frame-sampled state and the previous frame's, for the edges.
struct Edge {
    bool held = false, prev = false;
    // Must run once per frame: a second call would copy held into prev and wipe out the edge.
    void Update(bool now) {
        prev = held;
        held = now;
    }
    bool Down() const { return held && !prev; }
    bool Up() const { return !held && prev; }
};

struct Pad {
    int32_t id = 0;
    std::array<Latch, kGamepadButtonCount> buttons{};
    std::array<float, kGamepadAxisCount> axes{};
};

// Bookkeeping for the touch at the same index in the touch list; the two lists must grow and
// shrink together.
struct TouchExtra {
    bool dirty = false;     // an event arrived since the last frame
    Vec2 framePosition;     // screen position at the last frame
};

// Bound with no controls differs from unbound: the former ignores the keyboard, the latter reads
// it directly.
struct KeyTarget {
    bool bound = false;
    std::vector<Control> controls;
};

struct State {
    std::array<Latch, kKeyCount> keys{};      // the keyboard
    std::array<Latch, kKeyCount> virt{};      // on-screen buttons
    std::array<bool, kKeyCount> keySampled{}; // the keyboard as sampled this frame
    std::array<bool, kKeyCount> keyPrev{};    // ... and the frame before
    // Two successive samples of each trigger, kept so that a crossing of the press point can be
    // recognised.
    float triggerNow[2] = {0, 0}, triggerPrev[2] = {0, 0};
    std::array<Edge, kKeyCount> game{};       // what the game reads
    bool keyboardEnabled = true;
    bool virtualUsed = false;

    std::vector<Pad> pads;
    // One state per button, merged over the connected pads: two pads holding the same button count
    // as one press.
    std::array<Edge, kGamepadButtonCount> padButtons{};
    Vec2 virtualStick;
    float deadInner = 0.125f, deadOuter = 0.925f;

    std::array<Latch, kMouseButtonCount> mouse{};
    std::array<Edge, kMouseButtonCount> mouseEdges{};
    // Kept in window coordinates and converted on reading, so a later change of window size or
    // mapping applies to it at once.
    Vec2 mouseWindow;

    std::vector<Touch> touches;
    std::vector<TouchExtra> touchExtra;
    Vec2 lastTouchPosition;  // where the latest touch news happened

    BindingTable table = BindingTable::Defaults();
    // The table revision from which targets was built; a difference triggers a rebuild at the next
    // frame.
    uint64_t tableRevision = 0;
    bool targetsValid = false;
    std::array<KeyTarget, kKeyCount> targets{};

    Vec2 windowSize;  // zero: the logical screen's size
    std::function<Vec2(Vec2)> windowToScreen;

    bool frameValid = false;
    uint64_t lastFrame = 0;
};

// Created on first use, so a call during static initialization does not meet an unconstructed
// object.
State& S() {
    static State s;
    return s;
}

size_t Idx(Key k) { return static_cast<size_t>(k); }
bool ValidKey(Key k) { return k > Key::None && k < Key::Count; }
bool ValidButton(GamepadButton b) { return static_cast<size_t>(b) < kGamepadButtonCount; }

// Adds an unknown id on the spot, so a button or axis event may come before the pad's added event.
// The reference lasts only until the pad list changes.
Pad& PadFor(int32_t id) {
    auto& pads = S().pads;
    for (auto& p : pads)
        if (p.id == id) return p;
    pads.push_back(Pad{});
    pads.back().id = id;
    return pads.back();
}

// Applies the dead zone to the length, not to each axis, so the direction is kept. With limits
// 0.125 and 0.925 a length of 0.525 becomes 0.4 / 0.8 = 0.5; up to 0.125 gives zero, and from
// 0.925 up gives 1.
Vec2 ApplyDeadZone(Vec2 v) {
    const State& s = S();
    float m = v.Magnitude();
    if (m <= s.deadInner || m < 1e-6f) return {};
    float span = std::max(s.deadOuter - s.deadInner, 1e-4f);
    float scaled = std::min((m - s.deadInner) / span, 1.f);
    return v * (scaled / m);
}

Vec2 PhysicalStick(int index) {
    const State& s = S();
    auto ax = index == 0 ? GamepadAxis::LeftX : GamepadAxis::RightX;
    auto ay = index == 0 ? GamepadAxis::LeftY : GamepadAxis::RightY;
    Vec2 best;
    // The pad pushed furthest wins outright; sticks are not added together, so an idle pad cannot
    // disturb the one in use.
    for (const auto& p : s.pads) {
        Vec2 v = ApplyDeadZone({p.axes[static_cast<size_t>(ax)], p.axes[static_cast<size_t>(ay)]});
        if (v.SqrMagnitude() > best.SqrMagnitude()) best = v;
    }
    return best;
}

float StickPart(Vec2 v, Control::Part part) {
    switch (part) {
        // Directions give only their own half of the axis: y of -0.6 reads as 0 for Up and 0.6 for
        // Down.
        case Control::Part::Up: return std::max(v.y, 0.f);
        case Control::Part::Down: return std::max(-v.y, 0.f);
        case Control::Part::Left: return std::max(-v.x, 0.f);
        case Control::Part::Right: return std::max(v.x, 0.f);
        case Control::Part::X: return v.x;
        case Control::Part::Y: return v.y;
    }
    return 0;
}

// Parses the paths once here so that the per-frame loop works on ready controls. Commands with the
// same key add their controls to one target, and any of them holds it.
void RebuildTargets() {
    State& s = S();
    for (auto& t : s.targets) t = KeyTarget{};
    for (const auto& cmd : s.table.Commands()) {
        if (!ValidKey(cmd.key)) continue;
        KeyTarget& t = s.targets[Idx(cmd.key)];
        // Set before the paths are looked at, so a command whose inputs were all removed still
        // keeps the plain key from acting.
        t.bound = true;
        for (const auto& path : cmd.inputs)
            if (auto c = ParseControlPath(path); c && !c->IsVector()) t.controls.push_back(*c);
    }
    s.tableRevision = s.table.Revision();
    s.targetsValid = true;
}

// Triggers and stick directions count as pressed from half travel; keys and buttons read as 0 or 1
// and pass or fail clearly.
constexpr float kPressPoint = 0.5f;

} // namespace

// ---- the frame ------------------------------------------------------------------------------------

void Input::Attach(Engine& engine) {
    engine.AddPhaseHook(Phase::Input, [] { BeginFrame(); });
}

// Samples in a fixed order: pad buttons and keyboard come before the game keys, because bound
// controls read those samples, and input actions come last.
void Input::BeginFrame() {
    State& s = S();
    if (Engine::Exists()) {
        uint64_t frame = Time::frameCount();
        // A second call in the same frame would turn fresh presses into old ones. Without an
        // engine there is no frame number to compare, so each call counts as a new frame.
        if (s.frameValid && frame == s.lastFrame) return;
        s.frameValid = true;
        s.lastFrame = frame;
    }

    for (size_t b = 0; b < kGamepadButtonCount; ++b) {
        bool held = false;
        for (const auto& p : s.pads) held = held || p.buttons[b].Sampled();
        s.padButtons[b].Update(held);
    }
    // Taps are cleared only after the merge above has read them; clearing earlier would lose a
    // press shorter than a frame.
    for (auto& p : s.pads)
        for (auto& l : p.buttons) l.EndFrame();

    s.keyPrev = s.keySampled;
    for (size_t k = 0; k < kKeyCount; ++k) s.keySampled[k] = s.keys[k].Sampled();
    for (int i = 0; i < 2; ++i) {
        s.triggerPrev[i] = s.triggerNow[i];
        s.triggerNow[i] = GetTrigger(i == 1);
    }
    if (!s.targetsValid || s.tableRevision != s.table.Revision()) RebuildTargets();
    for (size_t k = 1; k < kKeyCount; ++k) {
        const KeyTarget& t = s.targets[k];
        bool held = false;
        if (t.bound) {
            // Asks for the physical state. Reading the game state here would make a key that lists
            // itself, such as attack on V, depend on its own earlier result.
            for (const auto& c : t.controls)
                if (ReadControl(c, true) >= kPressPoint) held = true;
        } else {
            held = s.keySampled[k];
        }
        // On-screen buttons hold a key whether or not a command targets it, and without being
        // listed in the table.
        held = held || s.virt[k].Sampled();
        s.game[k].Update(held);
    }
    for (auto& l : s.keys) l.EndFrame();
    for (auto& l : s.virt) l.EndFrame();

    for (size_t b = 0; b < kMouseButtonCount; ++b) {
        s.mouseEdges[b].Update(s.mouse[b].Sampled());
        s.mouse[b].EndFrame();
    }

    // Touches: drop those whose end was already reported for a frame; the rest with no news
    // since the last frame are stationary.
    for (size_t i = 0; i < s.touches.size();) {
        Touch& t = s.touches[i];
        TouchExtra& x = s.touchExtra[i];
        // An ended touch arrives here marked dirty, is kept for one frame so that its end can be
        // seen, and is dropped at the next call.
        if (!t.IsActive() && !x.dirty) {
            s.touches.erase(s.touches.begin() + static_cast<std::ptrdiff_t>(i));
            s.touchExtra.erase(s.touchExtra.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A touch with news keeps the phase and delta its events set. Without news the old delta
        // has to be cleared, or a resting finger would go on reporting movement.
        if (!x.dirty && t.IsActive()) {
            t.phase = TouchPhase::Stationary;
            t.delta = {};
        }
        x.dirty = false;
        // Becomes the base from which the coming frame's delta is measured.
        x.framePosition = t.screenPosition;
        ++i;
    }

    UpdateEnabledInputActions();
}

void Input::Reset() {
    State& s = S();
    // The table and the window's mapping are settings, not device state: they stay.
    BindingTable table = std::move(s.table);
    Vec2 windowSize = s.windowSize;
    std::function<Vec2(Vec2)> windowToScreen = std::move(s.windowToScreen);
    // Also brings back the default dead zone, enables the keyboard and forgets the last frame
    // number, so the next BeginFrame runs even within the same frame.
    s = State{};
    s.table = std::move(table);
    s.windowSize = windowSize;
    s.windowToScreen = std::move(windowToScreen);
    s.targetsValid = false;
}

// ---- keys -------------------------------------------------------------------------------------------

bool Input::GetKey(Key key) { return ValidKey(key) && S().game[Idx(key)].held; }
bool Input::GetKeyDown(Key key) { return ValidKey(key) && S().game[Idx(key)].Down(); }
bool Input::GetKeyUp(Key key) { return ValidKey(key) && S().game[Idx(key)].Up(); }
// Reads the latch itself, so the answer can change between frames and misses a tap already
// released.
bool Input::GetPhysicalKey(Key key) { return ValidKey(key) && S().keys[Idx(key)].raw; }

// A connected pad or an on-screen button used once also counts, since either can drive game keys.
// The on-screen mark stays until Reset.
bool Input::HasKeyboard() {
    const State& s = S();
    return s.keyboardEnabled || s.virtualUsed || !s.pads.empty();
}

void Input::SetKeyboardEnabled(bool enabled) {
    State& s = S();
    s.keyboardEnabled = enabled;
    if (!enabled)
        for (auto& l : s.keys) l = Latch{};
}

bool Input::KeyboardEnabled() { return S().keyboardEnabled; }

// Works even while the keyboard is disabled, because on-screen buttons have latches of their own.
void Input::SetVirtualKey(Key key, bool down) {
    if (!ValidKey(key)) return;
    State& s = S();
    s.virtualUsed = true;
    s.virt[Idx(key)].Set(down);
}

void Input::FeedKey(Key key, bool down) {
    State& s = S();
    // While the keyboard is disabled its events are dropped, not queued; a key held down when it
    // is enabled again needs a new down event to register.
    if (!ValidKey(key) || !s.keyboardEnabled) return;
    s.keys[Idx(key)].Set(down);
}

// ---- the command table ------------------------------------------------------------------------------

const BindingTable& Input::Bindings() { return S().table; }

void Input::SetBindings(BindingTable table) {
    State& s = S();
    s.table = std::move(table);
    // Comparing revisions is not enough here: a newly parsed table starts at 0 and may carry the
    // same number as the one it replaces.
    s.targetsValid = false;
}

// Answers through the command's key, so on-screen buttons count, as do the inputs of any other
// command with that key.
bool Input::GetCommand(std::string_view command) {
    const InputCommand* c = S().table.Find(command);
    return c && GetKey(c->key);
}

bool Input::RebindCommand(std::string_view command, size_t slot, std::string input) {
    State& s = S();
    if (!s.table.Assign(command, slot, std::move(input))) return false;
    // The return value tells whether the table changed; the outcome of the save is not part of it.
    s.table.SaveForGame();
    return true;
}

bool Input::SetCommandInputs(std::string_view command, std::vector<std::string> inputs) {
    State& s = S();
    if (!s.table.SetInputs(command, std::move(inputs))) return false;
    s.table.SaveForGame();
    return true;
}

void Input::ResetBindings() {
    SetBindings(BindingTable::Shipped());
    // The table now equals the shipped one, so the save finds no differences and deletes the
    // stored overrides.
    S().table.SaveForGame();
}

// Looks for a fresh press in the order keyboard, pad buttons, triggers, and returns the first. It
// uses device samples instead of game keys, so current bindings and on-screen buttons do not
// affect the answer. Sticks, mouse and touches are not reported.
std::optional<std::string> Input::PressedControlPath() {
    const State& s = S();
    for (size_t k = 1; k < kKeyCount; ++k)
        if (s.keySampled[k] && !s.keyPrev[k]) return "<Keyboard>/" + std::string(KeyName(static_cast<Key>(k)));
    for (size_t b = 0; b < kGamepadButtonCount; ++b) {
        if (!s.padButtons[b].Down()) continue;
        std::string name(GamepadButtonName(static_cast<GamepadButton>(b)));
        if (name.starts_with("dpad")) {  // "dpadUp" is written "dpad/up", as the table does
            std::string dir = name.substr(4);
            dir[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(dir[0])));
            return "<Gamepad>/dpad/" + dir;
        }
        return "<Gamepad>/" + name;
    }
    // Only the crossing counts: a move from 0.3 to 0.6 is reported, one from 0.6 to 0.8 is not.
    for (int i = 0; i < 2; ++i)
        if (s.triggerNow[i] >= kPressPoint && s.triggerPrev[i] < kPressPoint)
            return std::string(i == 0 ? "<Gamepad>/leftTrigger" : "<Gamepad>/rightTrigger");
    return std::nullopt;
}

// ---- gamepads -------------------------------------------------------------------------------------

int Input::GamepadCount() { return static_cast<int>(S().pads.size()); }

bool Input::GetGamepadButton(GamepadButton b) { return ValidButton(b) && S().padButtons[static_cast<size_t>(b)].held; }
bool Input::GetGamepadButtonDown(GamepadButton b) {
    return ValidButton(b) && S().padButtons[static_cast<size_t>(b)].Down();
}
bool Input::GetGamepadButtonUp(GamepadButton b) { return ValidButton(b) && S().padButtons[static_cast<size_t>(b)].Up(); }

// The longer of the two vectors wins and a tie goes to the pad. The on-screen stick does not pass
// through the dead zone.
Vec2 Input::GetLeftStick() {
    Vec2 physical = PhysicalStick(0);
    Vec2 virt = S().virtualStick;
    return virt.SqrMagnitude() > physical.SqrMagnitude() ? virt : physical;
}

Vec2 Input::GetPhysicalLeftStick() { return PhysicalStick(0); }
Vec2 Input::GetRightStick() { return PhysicalStick(1); }

// Takes the strongest pull over the connected pads, without a dead zone; with no pad the result is
// 0.
float Input::GetTrigger(bool right) {
    auto axis = static_cast<size_t>(right ? GamepadAxis::RightTrigger : GamepadAxis::LeftTrigger);
    float best = 0;
    for (const auto& p : S().pads) best = std::max(best, p.axes[axis]);
    return best;
}

void Input::SetVirtualLeftStick(Vec2 value) {
    float m = value.Magnitude();
    // An infinite or NaN length resets the stick to centre. Longer vectors are cut to length 1
    // with the direction kept: (3, 4) becomes (0.6, 0.8).
    if (!std::isfinite(m)) value = {};
    else if (m > 1.f) value = value / m;
    S().virtualStick = value;
}

Vec2 Input::VirtualLeftStick() { return S().virtualStick; }

void Input::SetStickDeadZone(float inner, float outer) {
    State& s = S();
    s.deadInner = Mathf::Clamp(inner, 0.f, 0.99f);
    // Keeps the outer limit at least 0.01 above the inner one, so the dead-zone division has a
    // positive span: inner 0.5 with outer 0.2 is stored as 0.5 and 0.51.
    s.deadOuter = Mathf::Clamp(outer, s.deadInner + 0.01f, 1.f);
}

void Input::FeedGamepadAdded(int32_t pad) { PadFor(pad); }

void Input::FeedGamepadRemoved(int32_t pad) {
    auto& pads = S().pads;
    // The pad's held buttons go with it, so a button no other pad holds reads as released at the
    // next frame.
    std::erase_if(pads, [pad](const Pad& p) { return p.id == pad; });
}

void Input::FeedGamepadButton(int32_t pad, GamepadButton b, bool down) {
    if (!ValidButton(b)) return;
    PadFor(pad).buttons[static_cast<size_t>(b)].Set(down);
}

void Input::FeedGamepadAxis(int32_t pad, GamepadAxis axis, float value) {
    auto i = static_cast<size_t>(axis);
    // Non-finite values are dropped before they are stored, as one would stay in the axis until
    // the next event.
    if (i >= kGamepadAxisCount || !std::isfinite(value)) return;
    bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
    // Triggers run from 0 to 1 and sticks from -1 to 1, so a slightly negative trigger reading
    // becomes 0.
    PadFor(pad).axes[i] = Mathf::Clamp(value, trigger ? 0.f : -1.f, 1.f);
}

// ---- mouse --------------------------------------------------------------------------------------

bool Input::GetMouseButton(MouseButton b) {
    auto i = static_cast<size_t>(b);
    return i < kMouseButtonCount && S().mouseEdges[i].held;
}
bool Input::GetMouseButtonDown(MouseButton b) {
    auto i = static_cast<size_t>(b);
    return i < kMouseButtonCount && S().mouseEdges[i].Down();
}
bool Input::GetMouseButtonUp(MouseButton b) {
    auto i = static_cast<size_t>(b);
    return i < kMouseButtonCount && S().mouseEdges[i].Up();
}
Vec2 Input::MousePosition() { return WindowToScreen(S().mouseWindow); }

void Input::FeedMouseButton(MouseButton b, bool down) {
    auto i = static_cast<size_t>(b);
    if (i < kMouseButtonCount) S().mouse[i].Set(down);
}

void Input::FeedMouseMotion(Vec2 windowPoint) { S().mouseWindow = windowPoint; }

// ---- touches -----------------------------------------------------------------------------------

const std::vector<Touch>& Input::ActiveTouches() { return S().touches; }

const Touch* Input::FindTouch(int64_t id) {
    for (const auto& t : S().touches)
        if (t.id == id) return &t;
    return nullptr;
}

namespace {
// Touches arrive as fractions of the window. In an 800 by 600 window (0.5, 0.25) is window point
// (400, 150), which the default mapping turns into (400, 450).
Vec2 TouchScreenPoint(Vec2 fraction) {
    Vec2 size = Input::WindowSize();
    return Input::WindowToScreen({fraction.x * size.x, fraction.y * size.y});
}

int FindTouchIndex(int64_t id) {
    auto& t = S().touches;
    // Touches that have ended are passed over, since such a record may still be listed when its id
    // is used again.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].id == id && t[i].IsActive()) return static_cast<int>(i);
    return -1;
}

// Moves the live touch `id` to a new position, with its delta since the frame began, lets
// `phase` set its phase, and marks it changed this frame.
template <class PhaseRule>
void MoveTouch(int64_t id, Vec2 windowFraction, PhaseRule phase) {
    State& s = S();
    const int i = FindTouchIndex(id);
    // Events for an unknown or already ended touch are ignored.
    if (i < 0) return;
    Touch& t = s.touches[static_cast<size_t>(i)];
    TouchExtra& x = s.touchExtra[static_cast<size_t>(i)];
    t.screenPosition = TouchScreenPoint(windowFraction);
    // Measured from the frame's start, not from the previous event: moves from 100 to 110 and then
    // 130 within a frame give 30.
    t.delta = t.screenPosition - x.framePosition;
    phase(t, x);
    x.dirty = true;
    s.lastTouchPosition = t.screenPosition;
}
} // namespace

void Input::FeedTouchDown(int64_t id, Vec2 windowFraction) {
    State& s = S();
    // A finger id comes back only after its previous touch ended; a stale live record means the
    // end was missed, so it is closed first.
    if (int i = FindTouchIndex(id); i >= 0) {
        s.touches[static_cast<size_t>(i)].phase = TouchPhase::Canceled;
        s.touchExtra[static_cast<size_t>(i)].dirty = true;
    }
    Touch t;
    t.id = id;
    t.phase = TouchPhase::Began;
    t.startScreenPosition = t.screenPosition = TouchScreenPoint(windowFraction);
    t.startTime = Time::unscaledTime();
    s.touches.push_back(t);
    // Starts dirty, so that the next frame keeps the Began phase, and takes the landing point as
    // the base for the first delta.
    s.touchExtra.push_back(TouchExtra{true, t.screenPosition});
    s.lastTouchPosition = t.screenPosition;
}

void Input::FeedTouchMove(int64_t id, Vec2 windowFraction) {
    // A touch that began since the last frame reports Began for that frame even if it moved.
    MoveTouch(id, windowFraction, [](Touch& t, const TouchExtra& x) {
        if (!(t.phase == TouchPhase::Began && x.dirty)) t.phase = TouchPhase::Moved;
    });
}

void Input::FeedTouchUp(int64_t id, Vec2 windowFraction) {
    // The end replaces whatever phase was set before, and the dirty mark keeps the record through
    // the next frame.
    MoveTouch(id, windowFraction, [](Touch& t, const TouchExtra&) { t.phase = TouchPhase::Ended; });
}

// Only phases change here; the records stay until BeginFrame has shown the cancellation for a
// frame.
void Input::CancelTouches() {
    State& s = S();
    for (size_t i = 0; i < s.touches.size(); ++i)
        if (s.touches[i].IsActive()) {
            s.touches[i].phase = TouchPhase::Canceled;
            s.touchExtra[i].dirty = true;
        }
}

// Clears the held state but leaves taps, so a press since the last frame still reads as held once.
// Release edges appear through the next BeginFrame. On-screen keys, axes and touches are not
// affected.
void Input::ReleaseAll() {
    State& s = S();
    for (auto& l : s.keys) l.raw = false;
    for (auto& l : s.mouse) l.raw = false;
    for (auto& p : s.pads)
        for (auto& l : p.buttons) l.raw = false;
}

// ---- window to screen ---------------------------------------------------------------------------

void Input::SetWindowSize(int width, int height) {
    S().windowSize = {static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0))};
}

void Input::SetWindowToScreen(std::function<Vec2(Vec2)> map) { S().windowToScreen = std::move(map); }

Vec2 Input::WindowSize() {
    Vec2 size = S().windowSize;
    // A size not yet set, or a window shrunk to nothing, falls back to the logical screen, which
    // keeps touch fractions meaningful.
    if (size.x <= 0 || size.y <= 0) size = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    return size;
}

Vec2 Input::WindowToScreen(Vec2 windowPoint) {
    const State& s = S();
    if (s.windowToScreen) return s.windowToScreen(windowPoint);
    // Window y grows downwards and screen y upwards, so y is flipped: 150 in a window 600 high
    // becomes 450. An installed mapping replaces this entirely.
    return {windowPoint.x, WindowSize().y - windowPoint.y};
}

// ---- reading controls ---------------------------------------------------------------------------

float Input::ReadControl(const Control& c, bool physical) {
    const State& s = S();
    switch (c.kind) {
        case Control::Kind::Key:
            if (!ValidKey(c.key)) return 0;
            return (physical ? s.keySampled[Idx(c.key)] : s.game[Idx(c.key)].held) ? 1.f : 0.f;
        case Control::Kind::Button:
            return GetGamepadButton(c.button) ? 1.f : 0.f;
        case Control::Kind::Trigger:
            return GetTrigger(c.index == 1);
        case Control::Kind::Stick:
            return (physical ? PhysicalStick(c.index) : c.index == 0 ? GetLeftStick() : GetRightStick()).Magnitude();
        case Control::Kind::StickPart:
            return StickPart(physical ? PhysicalStick(c.index) : c.index == 0 ? GetLeftStick() : GetRightStick(), c.part);
        case Control::Kind::MouseButton:
            return GetMouseButton(c.mouseButton) ? 1.f : 0.f;
        case Control::Kind::TouchPress:
            for (const auto& t : s.touches)
                if (t.IsActive()) return 1.f;
            return 0.f;
        case Control::Kind::MousePosition:
        case Control::Kind::TouchPosition:
            // Cannot loop back: ReadControlVector handles these two kinds itself and calls
            // ReadControl only for single-number kinds.
            return ReadControlVector(c).Magnitude();
    }
    return 0;
}

Vec2 Input::ReadControlVector(const Control& c) {
    switch (c.kind) {
        case Control::Kind::Stick: return c.index == 0 ? GetLeftStick() : GetRightStick();
        case Control::Kind::MousePosition: return MousePosition();
        case Control::Kind::TouchPosition:
            // The first finger down; with none, where the last one was (a lift is no jump to 0).
            for (const auto& t : S().touches)
                if (t.IsActive()) return t.screenPosition;
            return S().lastTouchPosition;
        // A single number goes into x with y left at 0, so callers can read any control as a
        // vector.
        default: return {ReadControl(c), 0.f};
    }
}

} // namespace eng
