// The player's controls end to end: SDL events pushed into the headless app host's queue reach
// the keys, the gamepad, the on-screen controls of a HUD template and the swipe recognizer, and
// every source of one intent gives the same movement or the same skill request.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../engine/render/RenderFixture.h"
#include "SdlEvents.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "input/ManualRequests.h"

using namespace eng;
using wg::SkillRequest;

namespace {

// The screen size doubles as the canvas's reference resolution, so one canvas unit is one pixel
// and the template's coordinates can be used directly as finger points. Mouse() also needs the
// height to flip y.
constexpr int kW = 400, kH = 200;

// The HUD: a stick area over the left half (0..200 x 0..200 from the bottom left), four buttons at
// the bottom right, a swipe area at the top right.
const char* kHud = R"json({
  "name": "Hud",
  "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                  { "type": "SwipeCounter" } ],
  "children": [
    { "name": "Stick",
      "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [0, 0], "sizeDelta": [200, 200] },
        { "type": "Image", "color": [1, 1, 1, 0] },
        { "type": "OnScreenStickArea", "knobArea": "Stick/Base", "knob": "Stick/Knob",
          "movementRange": 50, "deadRadius": 0.1, "knobFadeTime": 0.5 } ],
      "children": [
        { "name": "Base", "components": [ { "type": "RectTransform", "sizeDelta": [100, 100] },
                                          { "type": "Image", "raycastTarget": false } ] },
        { "name": "Knob", "components": [ { "type": "RectTransform", "sizeDelta": [40, 40] },
                                          { "type": "Image", "raycastTarget": false } ] } ] },
    { "name": "Attack", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [300, 0], "sizeDelta": [50, 50] },
        { "type": "Image" }, { "type": "OnScreenButton", "command": "attack" } ] },
    { "name": "Skill1", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [350, 0], "sizeDelta": [50, 50] },
        { "type": "Image" }, { "type": "OnScreenButton", "command": "skill1" } ] },
    { "name": "Skill2", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [300, 50], "sizeDelta": [50, 50] },
        { "type": "Image" }, { "type": "OnScreenButton", "command": "skill2" } ] },
    { "name": "Ult", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [350, 50], "sizeDelta": [50, 50] },
        { "type": "Image" }, { "type": "OnScreenButton", "key": "z" } ] },
    { "name": "Swipe", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [200, 100], "sizeDelta": [200, 100] },
        { "type": "Image", "color": [1, 1, 1, 0] },
        { "type": "TouchGesture", "onSwipeLeft": ["Hud:SwipeCounter.Count(-1)"], "onSwipeRight": ["Hud:SwipeCounter.Count(1)"] } ] }
  ]
})json";

// Receives the swipe calls the template names: +1 per right swipe, -1 per left one.
struct SwipeCounter : Component {
    // Grows over a whole test and is never cleared, so the swipe test can compare the full
    // sequence at its end.
    std::vector<int> calls;
};

// SetUp calls this before each test, but the registry outlives the fixtures, so the static flag
// lets only the first call register.
void RegisterSwipeCounter() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<SwipeCounter>("SwipeCounter");
    ComponentRegistry::Method<SwipeCounter>("SwipeCounter", "Count", [](SwipeCounter& c, const MethodArg& a) {
        // An argument that is no int is stored as 0, which differs from the template's 1 and -1
        // and so makes the final comparison fail.
        c.calls.push_back(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
}

using wgtest::Push;

// Fills in both the keycode and the scancode that SDL's current layout gives for it, so the event
// is complete whichever of the two a reader uses.
void PressKey(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    Push(e);
}

// Buttons and axes carry the same controller id, so all of them count as coming from one gamepad.
void PadButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 4;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
}

// The value is SDL's raw one, from -32768 to 32767, with y growing downward; a trigger at rest is
// 0.
void PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 4;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    Push(e);
}

// A finger at screen point p (pixels from the bottom left).
void Finger(Uint32 type, SDL_FingerID id, Vec2 p) { wgtest::Finger(type, id, p, kW, kH); }

// Takes a point from the bottom left as the fingers do, while SDL counts mouse y from the top:
// {350, 150} is sent as y = 200 - 150 = 50. Motion and button events keep their position in
// different union members, hence the two branches.
void Mouse(Uint32 type, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(p.x);
        e.motion.y = static_cast<Sint32>(kH - p.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(kH - p.y);
    }
    Push(e);
}

// Builds a canvas with the HUD for each test. Tests queue SDL events, call Frame() to have them
// read, and then look at Input, the HUD's images or `requests`; nothing queued has an effect
// before that frame.
class PlayerInput : public wgtest::RenderFixture {
protected:
    PlayerInput() : RenderFixture(kW, kH) {}

    void SetUp() override {
        RenderFixture::SetUp();
        // SDL's event queue belongs to the process, so events left over from an earlier test would
        // otherwise be read by this test's first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Input and EventSystem hold static state that outlives the fixture. Resetting them and
        // setting the default bindings makes each test independent of the order in which the tests
        // run.
        Input::Reset();
        Input::SetBindings(BindingTable::Defaults());
        Input::SetKeyboardEnabled(true);
        EventSystem::Reset();
        GameObject* canvasObj = engine.Create("Canvas");
        canvas = canvasObj->AddComponent<Canvas>();
        canvas->referenceResolution = {float(kW), float(kH)};
        canvasObj->AddComponent<RectTransform>();
        // Has to come before the template is instantiated, because the HUD's root names
        // SwipeCounter as one of its components.
        RegisterSwipeCounter();
        hud = Template::Parse(kHud, "hud")->Instantiate(&canvasObj->transform());
        stick = hud->transform().Find("Stick")->gameObject().GetComponent<OnScreenStickArea>();
        gesture = hud->transform().Find("Swipe")->gameObject().GetComponent<TouchGesture>();
        // These listeners are added to the same events that already hold the template's calls; the
        // swipe test checks that both are run.
        gesture->onSwipeLeft.AddListener([this] { swipes.push_back("left"); });
        gesture->onSwipeRight.AddListener([this] { swipes.push_back("right"); });
        // ReadMovement gives zero for disabled controls, so without this every movement test would
        // see a hero standing still.
        controls.Enable();
        Frame();
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EventSystem::Reset();
        Input::Reset();
    }

    // One frame of the game: the queued events are read, then the frame runs.
    void Frame() { host.Frame(); }

    // Reads the place from the laid-out rectangle, so tests need not repeat the template's
    // numbers: Attack at {300, 0} with size 50 gives (325, 25).
    Vec2 ButtonCentre(const char* name) const {
        return hud->transform().Find(name)->gameObject().GetComponent<RectTransform>()->ScreenRect().Center();
    }
    Vec2 CentreOf(const char* path) const {
        return hud->transform().Find(path)->gameObject().GetComponent<RectTransform>()->ScreenRect().Center();
    }
    // Asks for the base class Graphic, which finds the Image on the object.
    float AlphaOf(const char* path) const {
        return hud->transform().Find(path)->gameObject().GetComponent<Graphic>()->color.a;
    }

    // Kept so that a test can change the reference resolution and with it the canvas's scale.
    Canvas* canvas = nullptr;
    GameObject* hud = nullptr;
    OnScreenStickArea* stick = nullptr;
    TouchGesture* gesture = nullptr;
    PlayerControls controls;
    // Remembers when the attack was pressed and whether it is locked between calls of Read, so
    // loops over several sources reset it before each one.
    wg::ManualRequests requests;
    std::vector<std::string> swipes;
};

void ExpectVec(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-4) << "y";
}

} // namespace

// ---- movement ------------------------------------------------------------------------------------

TEST_F(PlayerInput, ArrowsWasdPadStickAndOnScreenStickGiveTheSameMovement) {
    struct Direction {
        const char* name;
        SDL_Keycode arrow, letter;
        Sint16 padX, padY;  // SDL axes, y down
        Vec2 finger;        // where the finger goes from the stick area's centre
        Vec2 expected;
    };
    // Each row describes one direction for all the sources. The finger goes 90 pixels from its
    // starting point, well past the stick's range of 50, so the stick is at full deflection. Up is
    // negative on the pad's axis but positive in the expected movement.
    const Direction directions[] = {
        {"right", SDLK_RIGHT, SDLK_d, 32767, 0, {90, 0}, {1, 0}},
        {"left", SDLK_LEFT, SDLK_a, -32768, 0, {-90, 0}, {-1, 0}},
        {"up", SDLK_UP, SDLK_w, 0, -32768, {0, 90}, {0, 1}},
        {"down", SDLK_DOWN, SDLK_s, 0, 32767, {0, -90}, {0, -1}},
    };
    const Vec2 centre{100, 100};
    for (const auto& d : directions) {
        SCOPED_TRACE(d.name);
        // Each source is a function that takes true to press and false to let go, so one loop can
        // run the same checks on keys, pad and finger.
        std::vector<std::pair<const char*, std::function<void(bool)>>> sources = {
            {"arrow key", [&](bool on) { PressKey(d.arrow, on); }},
            {"WASD key", [&](bool on) { PressKey(d.letter, on); }},
            {"gamepad stick", [&](bool on) {
                 PadAxis(SDL_CONTROLLER_AXIS_LEFTX, on ? d.padX : 0);
                 PadAxis(SDL_CONTROLLER_AXIS_LEFTY, on ? d.padY : 0);
             }},
            {"gamepad half-way stick", [&](bool on) {  // normalised: half-way moves at full speed too
                 // Half of 32767 is 16383, about 0.5 of the axis, yet the expected movement still
                 // has length 1.
                 PadAxis(SDL_CONTROLLER_AXIS_LEFTX, on ? Sint16(d.padX / 2) : 0);
                 PadAxis(SDL_CONTROLLER_AXIS_LEFTY, on ? Sint16(d.padY / 2) : 0);
             }},
            {"on-screen stick", [&](bool on) {
                 // The press sets the stick's centre and the motion deflects it, both within one
                 // frame. The release must carry the same finger id, or the stick would stay held
                 // into the next source.
                 if (on) {
                     Finger(SDL_FINGERDOWN, 11, centre);
                     Finger(SDL_FINGERMOTION, 11, centre + d.finger);
                 } else {
                     Finger(SDL_FINGERUP, 11, centre + d.finger);
                 }
             }},
        };
        for (auto& [name, apply] : sources) {
            SCOPED_TRACE(name);
            // The source is pressed, held for a second frame and released, and the movement must
            // return to zero. A source that stayed on would be noticed here, before it could
            // affect the next one.
            apply(true);
            Frame();
            ExpectVec(wg::ReadMovement(&controls), d.expected);
            Frame();
            ExpectVec(wg::ReadMovement(&controls), d.expected);  // held: goes on
            apply(false);
            Frame();
            ExpectVec(wg::ReadMovement(&controls), {0, 0});  // let go: the hero stops
        }
    }
    // The right arrow would give {1, 0} with the controls enabled, so the zero below comes from
    // disabling them. A null pointer is accepted too and also gives zero.
    controls.Disable();
    PressKey(SDLK_RIGHT, true);
    Frame();
    ExpectVec(wg::ReadMovement(&controls), {0, 0});  // the battle screen is hidden
    ExpectVec(wg::ReadMovement(nullptr), {0, 0});
}

// The stick works in screen pixels whatever the canvas's scale: its images land under the finger.
TEST_F(PlayerInput, OnScreenStickImagesFollowTheFingerOnAScaledCanvas) {
    // The canvas becomes 200x100 units on a 400x200 screen. The range of 50 still counts screen
    // pixels: the finger goes from x 60 to 160, and the base trails at 160 - 50 = 110. Were it 50
    // units, or 100 pixels, the base would have stayed at 60.
    canvas->referenceResolution = {kW / 2.f, kH / 2.f};  // two pixels per canvas unit
    Frame();
    Finger(SDL_FINGERDOWN, 1, {60, 80});
    Finger(SDL_FINGERMOTION, 1, {160, 80});
    Frame();
    ExpectVec(CentreOf("Stick/Base"), {110, 80});
    ExpectVec(CentreOf("Stick/Knob"), {160, 80});
    ExpectVec(Input::VirtualLeftStick(), {1, 0});
}

TEST_F(PlayerInput, OnScreenStickMovesItsImagesFadesAndIgnoresASecondFinger) {
    // A press brings both images to the finger, wherever in the area it lands, and makes them
    // fully opaque.
    Finger(SDL_FINGERDOWN, 1, {60, 80});
    Frame();
    ExpectVec(CentreOf("Stick/Base"), {60, 80});
    ExpectVec(CentreOf("Stick/Knob"), {60, 80});
    EXPECT_FLOAT_EQ(AlphaOf("Stick/Base"), 1);

    Finger(SDL_FINGERMOTION, 1, {160, 80});  // 100 right with range 50: the base follows by 50
    Finger(SDL_FINGERDOWN, 2, {20, 20});     // a second finger on the area takes nothing over
    // Had this finger taken over the stick, its way of 160 pixels up would have turned the value
    // to {0, 1}.
    Finger(SDL_FINGERMOTION, 2, {20, 180});
    Frame();
    ExpectVec(CentreOf("Stick/Base"), {110, 80});
    ExpectVec(CentreOf("Stick/Knob"), {160, 80});
    ExpectVec(Input::VirtualLeftStick(), {1, 0});
    Finger(SDL_FINGERUP, 2, {20, 180});
    Frame();
    ExpectVec(Input::VirtualLeftStick(), {1, 0});  // the other finger's release is not the stick's

    // The base stays at (110, 80), so the finger is (3, 2) away from it, about 3.6 pixels. The
    // dead radius is 0.1 of the range of 50, that is 5, so the stick reads zero although it is
    // still held.
    Finger(SDL_FINGERMOTION, 1, {113, 82});  // inside the dead radius (5 units)
    Frame();
    ExpectVec(Input::VirtualLeftStick(), {0, 0});

    Finger(SDL_FINGERUP, 1, {113, 82});
    Frame();
    EXPECT_LT(AlphaOf("Stick/Knob"), 1);
    for (int i = 0; i < 40; ++i) Frame();  // more than the fade time
    EXPECT_FLOAT_EQ(AlphaOf("Stick/Knob"), 0);
    EXPECT_FLOAT_EQ(AlphaOf("Stick/Base"), 0);

    Finger(SDL_FINGERDOWN, 3, {30, 150});
    Frame();
    // From a base at y 150 the finger is 7 down, outside the dead radius of 5, so the stick reads
    // -7 / 50 = -0.14. The raw stick keeps this fraction, while ReadMovement turns a deflection
    // into full speed.
    Finger(SDL_FINGERMOTION, 3, {30, 143});  // 7 units, short of a drag: counts at once
    Frame();
    ExpectVec(Input::VirtualLeftStick(), {0, -7.f / 50});
    Finger(SDL_FINGERMOTION, 3, {30, 100});
    Frame();
    ExpectVec(wg::ReadMovement(&controls), {0, -1});
    // Finger 3 is still down at this point and sends no release, so hiding the stick must itself
    // put the value back to zero, or the hero would run on.
    hud->transform().Find("Stick")->gameObject().SetActive(false);  // hidden while steering
    Frame();
    ExpectVec(wg::ReadMovement(&controls), {0, 0});
}

// ---- skill requests ------------------------------------------------------------------------------

TEST_F(PlayerInput, KeysGamepadAndOnScreenButtonsMakeTheSameRequests) {
    struct Intent {
        SkillRequest request;
        SDL_Keycode key;
        std::vector<SDL_GameControllerButton> padButtons;
        std::vector<SDL_GameControllerAxis> padTriggers;
        const char* button;
    };
    // The request must come from each input listed, not just the first. The HUD's Ult button is
    // tied to the key "z" while the other three name a command, so both ways of setting up a
    // button are covered.
    const Intent intents[] = {
        {SkillRequest::Skill1, SDLK_c, {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {}, "Skill1"},
        {SkillRequest::Skill2, SDLK_x, {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {}, "Skill2"},
        {SkillRequest::Ult, SDLK_z, {SDL_CONTROLLER_BUTTON_B}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT}, "Ult"},
        {SkillRequest::Attack, SDLK_v, {SDL_CONTROLLER_BUTTON_A}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT}, "Attack"},
    };
    for (const auto& in : intents) {
        SCOPED_TRACE(std::string(wg::SkillNameOf(in.request)));
        std::vector<std::pair<std::string, std::function<void(bool)>>> sources;
        sources.emplace_back("key", [&](bool on) { PressKey(in.key, on); });
        // The inner lambdas copy the button or axis because the loop variable is gone by the time
        // they are called; the key's lambda may refer to `in`, which lives until the end of the
        // outer loop's body.
        for (auto b : in.padButtons)
            sources.emplace_back(std::string("pad ") + SDL_GameControllerGetStringForButton(b),
                                 [b](bool on) { PadButton(b, on); });
        for (auto a : in.padTriggers)
            sources.emplace_back(std::string("pad ") + SDL_GameControllerGetStringForAxis(a),
                                 [a](bool on) { PadAxis(a, on ? 32767 : 0); });
        Vec2 at = ButtonCentre(in.button);
        sources.emplace_back("on-screen button", [at](bool on) { Finger(on ? SDL_FINGERDOWN : SDL_FINGERUP, 7, at); });
        sources.emplace_back("on-screen button by mouse",
                             [at](bool on) { Mouse(on ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, at); });
        for (auto& [name, apply] : sources) {
            SCOPED_TRACE(name);
            // Drops the press time and any lock left by the previous source, so each one starts
            // from the same state.
            requests.Reset();
            apply(true);
            Frame();
            // The times run from 1 to 1.2 s, far below the 3 s hold that locks the attack. That is
            // why letting go gives None here for the attack as well.
            EXPECT_EQ(requests.Read(1), in.request);
            Frame();
            // Skills start on the press only; the attack goes on while held.
            EXPECT_EQ(requests.Read(1.1f), in.request == SkillRequest::Attack ? in.request : SkillRequest::None);
            apply(false);
            Frame();
            EXPECT_EQ(requests.Read(1.2f), SkillRequest::None);
        }
    }
}

TEST_F(PlayerInput, TheUltimateWinsOverSkillsPressedInTheSameFrame) {
    struct Case {
        std::vector<SDL_Keycode> keys;
        SkillRequest expected;
    };
    // The rows give the order Ult, Skill2, Skill1, Attack. Neither the first nor the last key
    // pressed would explain them all: in {z, c} the first one wins, in {c, x} the last.
    const Case cases[] = {
        {{SDLK_z, SDLK_c}, SkillRequest::Ult},
        {{SDLK_c, SDLK_x}, SkillRequest::Skill2},
        {{SDLK_v, SDLK_c}, SkillRequest::Skill1},
        {{SDLK_v, SDLK_x, SDLK_z}, SkillRequest::Ult},
    };
    for (const auto& c : cases) {
        for (auto k : c.keys) PressKey(k, true);
        Frame();
        EXPECT_EQ(requests.Read(0), c.expected);
        // The keys are released and a frame is run so that the next row's presses count as new
        // ones; a skill answers only to a press, not to a key still held.
        for (auto k : c.keys) PressKey(k, false);
        Frame();
    }
    // A finger on skill 1 and one on the ultimate in the same frame: the ultimate.
    Finger(SDL_FINGERDOWN, 1, ButtonCentre("Skill1"));
    Finger(SDL_FINGERDOWN, 2, ButtonCentre("Ult"));
    Frame();
    EXPECT_EQ(requests.Read(0), SkillRequest::Ult);
}

// Follows one attack through pressing, locking, release and unlocking, with the times handed to
// Read instead of waiting. The same steps run for a key, a pad button and a finger.
TEST_F(PlayerInput, HoldingAttackForThreeSecondsLocksItUntilPressedAgain) {
    std::vector<std::pair<const char*, std::function<void(bool)>>> sources = {
        {"key V", [](bool on) { PressKey(SDLK_v, on); }},
        {"pad south button", [](bool on) { PadButton(SDL_CONTROLLER_BUTTON_A, on); }},
        {"on-screen attack", [this](bool on) { Finger(on ? SDL_FINGERDOWN : SDL_FINGERUP, 5, ButtonCentre("Attack")); }},
    };
    for (auto& [name, apply] : sources) {
        SCOPED_TRACE(name);
        requests.Reset();
        int asked = 0;
        bool canStrike = true;
        // Counts how often Read asks whether a strike is possible, then answers with `canStrike`,
        // which the test changes later through the reference.
        auto strike = [&] { return ++asked, canStrike; };

        apply(true);
        Frame();
        EXPECT_EQ(requests.Read(10, strike), SkillRequest::Attack);
        EXPECT_FLOAT_EQ(requests.startPressAttackButton(), 10);
        Frame();
        // 13 - 10 is exactly 3, and the lock needs more than that; the next read, at 13.05, sets
        // it.
        EXPECT_EQ(requests.Read(13, strike), SkillRequest::Attack);
        EXPECT_FALSE(requests.attackButtonLocked()) << "exactly 3 s is not yet more than 3 s";
        Frame();
        EXPECT_EQ(requests.Read(13.05f, strike), SkillRequest::Attack);
        EXPECT_TRUE(requests.attackButtonLocked());
        EXPECT_EQ(asked, 0) << "while held the attack is requested anyway";

        apply(false);
        Frame();
        EXPECT_EQ(requests.Read(14, strike), SkillRequest::Attack) << "locked: attacks whenever one can strike";
        // With no strike possible a locked attack gives None but stays locked, so it can go on
        // later. The two reads since the release have each asked once, which makes `asked` 2.
        canStrike = false;
        Frame();
        EXPECT_EQ(requests.Read(14.1f, strike), SkillRequest::None);
        EXPECT_TRUE(requests.attackButtonLocked());
        EXPECT_EQ(asked, 2);

        // The strike is still not possible here, so the Attack below comes from the held button
        // alone. The new press also starts a new hold time at 20.
        apply(true);  // pressing again unlocks
        Frame();
        EXPECT_EQ(requests.Read(20, strike), SkillRequest::Attack);
        EXPECT_FALSE(requests.attackButtonLocked());
        apply(false);
        Frame();
        // A strike is possible again before the last read, so its None shows that the lock is
        // really gone, and not just that nothing could be struck. The second press lasted only 0.5
        // s, too short to lock again.
        canStrike = true;
        EXPECT_EQ(requests.Read(20.5f, strike), SkillRequest::None);
    }
}

TEST_F(PlayerInput, NoKeyboardNoPadNoButtonsNoRequest) {
    Input::Reset();  // nothing has used the on-screen buttons yet
    Input::SetKeyboardEnabled(false);
    // C asks for Skill1 under the default bindings, so the None below is due to the disabled
    // keyboard.
    PressKey(SDLK_c, true);
    Frame();
    EXPECT_EQ(requests.Read(0), SkillRequest::None);
    EXPECT_FALSE(Input::HasKeyboard());
    // The setting is static and outlasts this test, so it is turned back on for whatever runs
    // next.
    Input::SetKeyboardEnabled(true);
}

// Needs no window or input, hence a plain TEST. The comparison is case-sensitive: "attack", the
// HUD's command name, does not match the request name "Attack".
TEST(PlayerRequestNames, OnlyTheFourNamesMatch) {
    const std::pair<SkillRequest, const char*> matches[] = {
        {SkillRequest::Attack, "Attack"}, {SkillRequest::Skill1, "Skill1"},
        {SkillRequest::Skill2, "Skill2"}, {SkillRequest::Ult, "Ult"}};
    for (auto [r, name] : matches) {
        EXPECT_TRUE(wg::RequestMatches(r, name));
        EXPECT_FALSE(wg::RequestMatches(r, "attack")) << "exact text";
        EXPECT_FALSE(wg::RequestMatches(r, "Dash"));
    }
    EXPECT_FALSE(wg::RequestMatches(SkillRequest::None, ""));
    EXPECT_FALSE(wg::RequestMatches(SkillRequest::Skill1, "Skill2"));
}

// ---- on-screen buttons ---------------------------------------------------------------------------

TEST_F(PlayerInput, OnScreenButtonHoldsWhileAnyFingerPressesAndLetsGoWhenHidden) {
    Vec2 at = ButtonCentre("Attack");
    // Both fingers are on the same button: its centre is (325, 25), and the second point, (330,
    // 30), is well inside its 50x50 area. The button counts as held until the last of them is
    // gone.
    Finger(SDL_FINGERDOWN, 1, at);
    Finger(SDL_FINGERDOWN, 2, at + Vec2{5, 5});
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(eng::Key::V));
    Finger(SDL_FINGERUP, 1, at);
    Frame();
    EXPECT_TRUE(Input::GetKey(eng::Key::V)) << "the second finger still holds it";
    // This point lies on the stick's area, but a press belongs to the object it began on, so the
    // finger keeps holding V and does not steer.
    Finger(SDL_FINGERMOTION, 2, {10, 190});  // sliding off keeps the press until release
    Frame();
    EXPECT_TRUE(Input::GetKey(eng::Key::V));
    // Finger 2 is still down, so hiding the button is the only thing that can release V here. The
    // finger's own release comes later and must not change anything.
    hud->transform().Find("Attack")->gameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(eng::Key::V)) << "a hidden button lets go";
    Finger(SDL_FINGERUP, 2, {10, 190});
    Frame();
    EXPECT_FALSE(Input::GetKey(eng::Key::V));

    // The keyboard and a button on one key: each holds it on its own.
    hud->transform().Find("Attack")->gameObject().SetActive(true);
    PressKey(SDLK_c, true);
    Finger(SDL_FINGERDOWN, 3, ButtonCentre("Skill1"));
    Frame();
    // Letting go of the keyboard's C must not release the key while the finger is still on Skill1;
    // GetKeyUp is reported only when the finger leaves too.
    PressKey(SDLK_c, false);
    Frame();
    EXPECT_TRUE(Input::GetKey(eng::Key::C));
    Finger(SDL_FINGERUP, 3, ButtonCentre("Skill1"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(eng::Key::C));
}

TEST_F(PlayerInput, OnScreenButtonsFollowTheirCommandThroughARebind) {
    BindingTable t = BindingTable::Defaults();
    // Skill1 now answers to K. A button that had stored the old key C would no longer make a
    // request, so the first check proves that it looks up the current binding of its command.
    ASSERT_TRUE(t.SetInputs("skill1", {"<Keyboard>/k"}));
    Input::SetBindings(t);
    Finger(SDL_FINGERDOWN, 1, ButtonCentre("Skill1"));
    Frame();
    EXPECT_EQ(requests.Read(0), SkillRequest::Skill1) << "the button names the command, not the key";
    Finger(SDL_FINGERUP, 1, ButtonCentre("Skill1"));
    // K goes down in the same frame in which the finger lets go. It is therefore released and
    // pressed again below, which gives Read a press that belongs to the keyboard alone.
    PressKey(SDLK_k, true);
    Frame();
    Frame();
    PressKey(SDLK_k, false);
    Frame();
    PressKey(SDLK_k, true);
    Frame();
    EXPECT_EQ(requests.Read(0), SkillRequest::Skill1);
}

// ---- swipes --------------------------------------------------------------------------------------

TEST_F(PlayerInput, SwipesOnTheGestureArea) {
    struct Case {
        const char* name;
        Vec2 from, to;
        std::vector<std::string> expected;
    };
    // A swipe must be longer than 15 pixels, and its angle, counted from straight up, must be near
    // 90 degrees. {40, 15} is at about 69 degrees and counts, {40, 40} at 45 does not, and {-30,
    // -11} at about 110 counts as left.
    const Case cases[] = {
        {"20 right", {250, 150}, {270, 150}, {"right"}},
        {"20 left", {350, 150}, {330, 150}, {"left"}},
        {"10 right is too short", {250, 150}, {260, 150}, {}},
        {"15 right is too short", {250, 150}, {265, 150}, {}},
        {"straight up", {300, 110}, {300, 180}, {}},
        {"straight down", {300, 180}, {300, 110}, {}},
        {"right and a little up", {250, 150}, {290, 165}, {"right"}},
        {"diagonal up right (45 degrees)", {250, 120}, {290, 160}, {}},
        {"left and down (110 degrees)", {350, 170}, {320, 159}, {"left"}},
    };
    SDL_FingerID id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swipes.clear();
        // Each case uses a finger id of its own, so no touch can be mistaken for a continuation of
        // the one before.
        ++id;
        Finger(SDL_FINGERDOWN, id, c.from);
        Frame();
        // The motion goes only half way and the release gives the end point. In "20 right" the
        // motion covers 10 pixels, too short by itself, so the swipe must be measured up to the
        // release.
        Finger(SDL_FINGERMOTION, id, (c.from + c.to) / 2);
        Finger(SDL_FINGERUP, id, c.to);
        Frame();
        EXPECT_EQ(swipes, c.expected);
        Frame();
    }

    // A swipe in the frame right after another finger's tap still counts: that touch is over.
    swipes.clear();
    Finger(SDL_FINGERDOWN, 1, {380, 120});
    Finger(SDL_FINGERUP, 1, {380, 120});
    Frame();
    // This finger goes down and up between two frames, 40 pixels apart, so the recognizer must
    // handle a whole swipe read in a single frame.
    Finger(SDL_FINGERDOWN, 2, {250, 150});
    Finger(SDL_FINGERUP, 2, {290, 150});
    Frame();
    EXPECT_EQ(swipes, (std::vector<std::string>{"right"}));

    // Two fingers down: no swipe.
    swipes.clear();
    Finger(SDL_FINGERDOWN, 3, {50, 50});  // on the stick
    Finger(SDL_FINGERDOWN, 4, {250, 150});
    Frame();
    // These 40 pixels to the right would be a swipe for a single finger. The finger resting on the
    // stick rules it out, although it is outside the gesture area.
    Finger(SDL_FINGERUP, 4, {290, 150});
    Frame();
    EXPECT_TRUE(swipes.empty());
    // The finger on the stick has to be lifted before the mouse part, or the mouse would be a
    // second pointer and its swipe would not count.
    Finger(SDL_FINGERUP, 3, {50, 50});
    Frame();

    // The mouse swipes as one finger.
    swipes.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, {350, 150});
    Mouse(SDL_MOUSEMOTION, {320, 150});
    Mouse(SDL_MOUSEBUTTONUP, {320, 150});
    Frame();
    EXPECT_EQ(swipes, (std::vector<std::string>{"left"}));

    // The template's calls ran beside the code's listeners, once per swipe.
    std::vector<int> expectedCalls;
    // `swipes` was cleared along the way but the counter was not, so the expected list is rebuilt
    // from the table: 1, -1, 1, -1 for the four rows that swipe. The two-finger part adds nothing.
    for (const auto& c : cases)
        for (const auto& sw : c.expected) expectedCalls.push_back(sw == "left" ? -1 : 1);
    expectedCalls.insert(expectedCalls.end(), {1, -1});  // after the tap, and the mouse
    EXPECT_EQ(hud->GetComponent<SwipeCounter>()->calls, expectedCalls);
}

TEST_F(PlayerInput, TouchAndPointerPositionsAgree) {
    // SDL's finger events carry fractions of the window with y from the top, so this checks the
    // way back to pixels from the bottom left. The x of 300 is exactly the attack button's left
    // edge, which still belongs to the button.
    Finger(SDL_FINGERDOWN, 9, {300, 40});
    Frame();
    const Touch* t = Input::FindTouch(9);
    ASSERT_NE(t, nullptr);
    ExpectVec(t->screenPosition, {300, 40});  // from the bottom left, as the UI's pointers
    EXPECT_TRUE(Input::GetKey(eng::Key::V)) << "the finger at (300, 40) is on the attack button";
}
