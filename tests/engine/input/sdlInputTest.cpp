// Key, gamepad and touch states fed by hand-made SDL events: per-frame edges, the virtual keys
// and stick, the command table's mapping of gamepad buttons onto keys, hot-plug and touches.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "TestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"

using namespace eng;
using namespace wgtest::input;

namespace {

// One frame of a key script: what arrives before the frame, and what the key reads after it.
struct Step {
    std::vector<bool> events;  // true: press, false: release, in arrival order
    // Expected results of GetKeyDown, GetKey and GetKeyUp, in that order.
    bool down, held, up;
};

struct KeyScript {
    const char* name;
    std::vector<Step> steps;
};

// A tap that starts and ends between two frames is stretched: held in the first frame, released in
// the second, so that code polling once a frame can't miss it. The opposite pair, release then
// press on a held key, leaves no edge at all. A script ends with the key up, and its last step
// checks either the release edge or the quiet after it.
const std::vector<KeyScript> kKeyScripts = {
    {"PressHoldRelease",
     {{{true}, true, true, false}, {{}, false, true, false}, {{}, false, true, false},
      {{false}, false, false, true}, {{}, false, false, false}}},
    {"TapBetweenFramesIsSeenForOneFrame",
     {{{true, false}, true, true, false}, {{}, false, false, true}, {{}, false, false, false}}},
    {"RepeatedPressWhileHeldIsNoNewPress",
     {{{true}, true, true, false}, {{true}, false, true, false}, {{false}, false, false, true}}},
    {"ReleaseAndPressBetweenFramesStaysHeld",
     {{{true}, true, true, false}, {{false, true}, false, true, false}, {{false}, false, false, true}}},
    {"ReleaseWithoutPressDoesNothing", {{{false}, false, false, false}}},
};

enum class Source { Keyboard, Virtual, Gamepad };

// GoogleTest finds this by argument-dependent lookup when it prints the parameter, so it has to
// stay in the same namespace as Source.
void PrintTo(Source s, std::ostream* os) {
    *os << (s == Source::Keyboard ? "keyboard" : s == Source::Virtual ? "on-screen button" : "gamepad button");
}

// The three routes meet at Key::V: the keyboard and the gamepad through the attack command of the
// default table, the on-screen button by setting the key directly. The pad needs no added event
// first, because its first button event makes it known.
void Apply(Source src, bool down) {
    switch (src) {
        case Source::Keyboard: Send(KeyEvent(SDLK_v, down)); break;
        case Source::Virtual: Input::SetVirtualKey(Key::V, down); break;
        case Source::Gamepad: Send(PadButton(3, SDL_CONTROLLER_BUTTON_A, down)); break;
    }
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one InputFixture already has.
class InputKeyEdges : public InputFixture, public ::testing::WithParamInterface<Source> {};

} // namespace

// The same scripts give the same edges whether V comes from the keyboard, an on-screen button or
// the gamepad button bound to attack.
TEST_P(InputKeyEdges, ScriptsGiveTheSameEdgesFromEverySource) {
    for (const auto& script : kKeyScripts) {
        Fresh();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& s = script.steps[i];
            // All events of a step go in before the single Frame call, so their order within one
            // frame is part of what is tested.
            for (bool ev : s.events) Apply(GetParam(), ev);
            Frame();
            SCOPED_TRACE(std::string(script.name) + " frame " + std::to_string(i));
            EXPECT_EQ(Input::GetKeyDown(Key::V), s.down);
            EXPECT_EQ(Input::GetKey(Key::V), s.held);
            EXPECT_EQ(Input::GetKeyUp(Key::V), s.up);
            EXPECT_FALSE(Input::GetKey(Key::C)) << "only V was touched";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, InputKeyEdges, ::testing::Values(Source::Keyboard, Source::Virtual, Source::Gamepad),
                         [](const ::testing::TestParamInfo<Source>& p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // suffixes, so the texts from PrintTo, which contain spaces and a
                             // hyphen, can't be reused here.
                             switch (p.param) {
                                 case Source::Keyboard: return std::string("Keyboard");
                                 case Source::Virtual: return std::string("Virtual");
                                 default: return std::string("Gamepad");
                             }
                         });

using InputKeys = InputFixture;

// A key counts as held while at least one source holds it. The down edge belongs to the first
// source that presses and the up edge to the last one that lets go. Edges worked out per source
// would report a second press here, and a release while the on-screen button is still held.
TEST_F(InputKeys, EdgesAreComputedOnTheUnionOfSources) {
    Send(KeyEvent(SDLK_v, true));
    Frame();
    ASSERT_TRUE(Input::GetKeyDown(Key::V));
    Input::SetVirtualKey(Key::V, true);  // a second source joins: no second press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::V));
    Send(KeyEvent(SDLK_v, false));  // the keyboard lets go, the button still holds
    Frame();
    EXPECT_TRUE(Input::GetKey(Key::V));
    EXPECT_FALSE(Input::GetKeyUp(Key::V));
    Input::SetVirtualKey(Key::V, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::V));
    EXPECT_FALSE(Input::GetKey(Key::V));
}

// Events only update the device state, and BeginFrame turns it into the state that game code
// reads. All readers within a frame therefore see the same answer, however many events arrive
// meanwhile. GetPhysicalKey goes round that step.
TEST_F(InputKeys, StatesChangeOnlyAtTheFrameStart) {
    Send(KeyEvent(SDLK_z, true));
    EXPECT_FALSE(Input::GetKey(Key::Z)) << "not before the frame";
    EXPECT_TRUE(Input::GetPhysicalKey(Key::Z)) << "the device itself knows at once";
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Z));
}

TEST_F(InputKeys, WasdHoldTheArrowKeysAndKeepTheirOwnStates) {
    const std::vector<std::pair<SDL_Keycode, Key>> cases = {
        {SDLK_w, Key::UpArrow}, {SDLK_s, Key::DownArrow}, {SDLK_a, Key::LeftArrow}, {SDLK_d, Key::RightArrow},
        {SDLK_UP, Key::UpArrow}, {SDLK_DOWN, Key::DownArrow}, {SDLK_LEFT, Key::LeftArrow}, {SDLK_RIGHT, Key::RightArrow},
    };
    for (auto [sym, arrow] : cases) {
        // Two rows share each arrow key, so a state left over from an earlier row could hide a
        // broken mapping.
        Fresh();
        SCOPED_TRACE(SDL_GetKeyName(sym));
        Send(KeyEvent(sym, true));
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(arrow));
        Send(KeyEvent(sym, false));
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(arrow));
    }
    // W serves as an input of the up command, but no command has Key::W as its output, so asking
    // for W itself still has to give the plain keyboard state.
    Send(KeyEvent(SDLK_w, true));
    Frame();
    EXPECT_TRUE(Input::GetKey(Key::W)) << "a key no command targets reads the keyboard";
}

TEST_F(InputKeys, RebindingMovesACommandToAnotherKey) {
    BindingTable t = BindingTable::Defaults();
    // SetInputs replaces the whole input list of the command. The key that attack produces stays
    // Key::V, so code asking for V keeps working and now reacts to B.
    ASSERT_TRUE(t.SetInputs("attack", {"<Keyboard>/b"}));
    Input::SetBindings(t);
    Send(KeyEvent(SDLK_v, true));
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::V)) << "V is no longer listed for attack";
    Send(KeyEvent(SDLK_b, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::V));
    EXPECT_TRUE(Input::GetCommand("attack"));
}

TEST_F(InputKeys, KeyboardSwitchedOffIgnoresKeysButNotOnScreenButtons) {
    EXPECT_TRUE(Input::HasKeyboard());
    // C is pressed before the switch and gets no release event, so the check after the frame shows
    // that switching off clears held keys and doesn't just ignore later ones.
    Send(KeyEvent(SDLK_c, true));
    Input::SetKeyboardEnabled(false);
    EXPECT_FALSE(Input::HasKeyboard()) << "no keyboard, no pad, no on-screen button yet";
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::C)) << "switching off lets go of held keys";
    Send(KeyEvent(SDLK_x, true));
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::X));
    // HasKeyboard means that something can feed the key states. The first use of an on-screen
    // button is enough to make it true again, even with the real keyboard off.
    Input::SetVirtualKey(Key::X, true);
    EXPECT_TRUE(Input::HasKeyboard());
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::X));
}

TEST_F(InputKeys, FocusLossReleasesHeldKeys) {
    Send(KeyEvent(SDLK_v, true));
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No SDL_KEYUP is sent, so the release edge can come only from the handling of the focus
    // event. Without it a key let go while another window has the focus would stay held.
    Send(e);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::V));
}

TEST_F(InputKeys, EngineComputesEdgesOncePerFrame) {
    Engine engine;
    Input::Reset();
    // Attaching lets the engine start the input frame itself, which is why this test calls
    // engine.Frame and not the fixture's Frame.
    Input::Attach(engine);
    struct Reader : Component {
        std::vector<int> seen;
        void Update() override {
            seen.push_back(Input::GetKeyDown(Key::V));
            // Without a guard this call would compare V with its own current state, find no change
            // and wipe out the down edge for components updated later.
            Input::BeginFrame();  // a stray second call inside the frame changes nothing
            seen.push_back(Input::GetKeyDown(Key::V));
        }
    };
    auto* r = engine.Create("reader")->AddComponent<Reader>();
    Send(KeyEvent(SDLK_v, true));
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    // Two reads in each of two frames: the press shows in both reads of the first frame, and V,
    // now merely held, shows in neither read of the second.
    EXPECT_EQ(r->seen, (std::vector<int>{1, 1, 0, 0}));
}

// ---- gamepads ------------------------------------------------------------------------------------

using InputGamepad = InputFixture;

TEST_F(InputGamepad, BoundButtonsAndTriggersShowUpAsTheCommandKeys) {
    struct Case {
        SDL_GameControllerButton button;  // SDL_CONTROLLER_BUTTON_INVALID: use the trigger below
        SDL_GameControllerAxis trigger;
        Key key;
    };
    // Several inputs may feed one key: A and the right trigger both give V, X and the left
    // shoulder both give C. Each row starts from Fresh, so the other input of the pair can't
    // answer for it.
    const std::vector<Case> cases = {
        {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID, Key::V},
        {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_AXIS_INVALID, Key::C},
        {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_AXIS_INVALID, Key::X},
        {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_INVALID, Key::Z},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_AXIS_INVALID, Key::C},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_AXIS_INVALID, Key::X},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_INVALID, Key::UpArrow},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_INVALID, Key::LeftArrow},
        {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Key::V},
        {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Key::Z},
    };
    for (const auto& c : cases) {
        Fresh();
        SCOPED_TRACE(std::string(KeyName(c.key)) + " from button " + std::to_string(c.button) + " / axis " +
                     std::to_string(c.trigger));
        auto press = [&](bool down) {
            // A trigger is an axis and has no button event. 30000 of 32767 is about 0.92, well
            // past the half-way point that counts as a press, and 0 is fully released.
            if (c.button != SDL_CONTROLLER_BUTTON_INVALID) Send(PadButton(5, c.button, down));
            else Send(PadAxis(5, c.trigger, down ? 30000 : 0));
        };
        press(true);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        EXPECT_TRUE(Input::GetKey(c.key));
        press(false);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(c.key));
    }
}

TEST_F(InputGamepad, ATriggerBelowHalfWayIsNoPress) {
    Send(PadAxis(5, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000));
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::V));
    // 12000 / 32767 is about 0.37. The analogue reading passes through unscaled even though it is
    // too small to count as a press of the bound key.
    EXPECT_NEAR(Input::GetTrigger(true), 12000 / 32767.f, 1e-5);
}

TEST_F(InputGamepad, HotPlugOpensClosesAndReleases) {
    // With the keyboard off, HasKeyboard depends on pads and on-screen buttons alone, so the
    // checks below follow the pad coming and going.
    Input::SetKeyboardEnabled(false);
    EXPECT_FALSE(Input::HasKeyboard());
    // A device index with no device behind it: logged, nothing opened, nothing breaks.
    Send(PadDevice(SDL_CONTROLLERDEVICEADDED, 77));
    EXPECT_EQ(Input::GamepadCount(), 0);
    // Events of a pad still count (the pad is known from its first event).
    Send(PadButton(9, SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_EQ(Input::GamepadCount(), 1);
    EXPECT_TRUE(Input::HasKeyboard()) << "a pad feeds the key states";
    Frame();
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_TRUE(Input::GetKey(Key::V));
    // Here the number is the instance id that the button event carried, not a device index as in
    // the added event above.
    Send(PadDevice(SDL_CONTROLLERDEVICEREMOVED, 9));
    EXPECT_EQ(Input::GamepadCount(), 0);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::V)) << "unplugging lets go of what the pad held";
    // The pad's own button state gets its release edge as well, not just the key mapped from it.
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
}

// Button states are kept per pad and joined when read. With one shared flag, the release on pad 1
// would drop C while pad 2 still holds it.
TEST_F(InputGamepad, TwoPadsHoldAButtonUntilBothLetGo) {
    Send(PadButton(1, SDL_CONTROLLER_BUTTON_X, true));
    Send(PadButton(2, SDL_CONTROLLER_BUTTON_X, true));
    Frame();
    Send(PadButton(1, SDL_CONTROLLER_BUTTON_X, false));
    Frame();
    EXPECT_TRUE(Input::GetKey(Key::C));
    Send(PadButton(2, SDL_CONTROLLER_BUTTON_X, false));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::C));
}

TEST_F(InputGamepad, LeftStickDeadZoneAndVirtualStick) {
    struct Case {
        const char* name;
        Sint16 x, y;   // SDL raw axes (y down)
        Vec2 virt;     // what the on-screen stick writes
        Vec2 expected; // GetLeftStick (y up)
    };
    // The fixture's dead zone runs from 0.125 to 0.925, so 0.8 is its width. A raw 16384 is about
    // 0.5 and becomes (0.5 - 0.125) / 0.8 = 0.46875.
    const float half = (0.5f - 0.125f) / 0.8f;
    // The dead zone applies to the length of the stick vector: 3000 and -2000 give about 0.11,
    // just under 0.125. The virtual stick skips this rescaling and is only clamped to length 1.
    // The two sticks are not added: the longer one is taken whole, so 0.9 beats the rescaled 0.47.
    const std::vector<Case> cases = {
        {"inside the dead zone", 3000, -2000, {}, {0, 0}},
        {"full right", 32767, 0, {}, {1, 0}},
        {"full up (SDL y is down)", 0, -32767, {}, {0, 1}},
        {"half way rescaled past the dead zone", 16384, 0, {}, {half, 0}},
        {"corner clamps to length 1", 32767, 32767, {}, {0.70710677f, -0.70710677f}},
        {"virtual only", 0, 0, {-0.5f, 0.25f}, {-0.5f, 0.25f}},
        {"virtual too long is clamped", 0, 0, {0, -3}, {0, -1}},
        {"the longer of virtual and physical wins", 32767, 0, {0, 0.4f}, {1, 0}},
        {"virtual wins when longer", 16384, 0, {0, -0.9f}, {0, -0.9f}},
    };
    for (const auto& c : cases) {
        Fresh();
        SCOPED_TRACE(c.name);
        // SDL reports the axes one at a time, so a stick position takes two events, and both have
        // to arrive before the frame.
        Send(PadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, c.x));
        Send(PadAxis(4, SDL_CONTROLLER_AXIS_LEFTY, c.y));
        Input::SetVirtualLeftStick(c.virt);
        Frame();
        Vec2 v = Input::GetLeftStick();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4);
    }
}

TEST_F(InputGamepad, MappingDatabaseLoadsWhereOneExistsAndIsOptional) {
    std::string dir = wgtest::TempDir("mappings");
    // A missing file gives -1, which keeps it apart from a file that was read but added nothing,
    // which would give 0.
    EXPECT_EQ(Input::LoadControllerMappingsFrom(dir + "/none.txt"), -1);
    std::string file = dir + "/gamecontrollerdb.txt";
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(file);
        out << "# test pad\n"
               "03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
    }
    // The comment line is not counted. SDL's loader takes only entries whose platform field
    // matches the running system, so the count of 1 holds on Linux.
    EXPECT_EQ(Input::LoadControllerMappingsFrom(file), 1);
    EXPECT_GE(Input::LoadControllerMappings(), 0);  // whatever the machine has installed; never fails

    // A database named by the environment is one of the places, after the system's. (A pad
    // mapped again counts as no new mapping, hence a second pad.)
    std::string named = dir + "/named.txt";
    {
        std::ofstream out(named);
        out << "03000000cccc0000dddd000000000000,Named Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n";
    }
    const char* before = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE");
    // Copied into a string because the pointer returned by getenv may no longer be valid once
    // setenv has changed the variable.
    std::string saved = before ? before : "";
    ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", named.c_str(), 1);
    auto places = Input::ControllerMappingPlaces();
    auto it = std::find(places.begin(), places.end(), named);
    // These checks are EXPECT and not ASSERT: a fatal failure would return from the test before
    // the variable is restored, and later tests in the process would see the temporary path.
    EXPECT_NE(it, places.end());
    EXPECT_NE(it, places.begin());
    EXPECT_GE(Input::LoadControllerMappings(), 1);
    if (before) ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", saved.c_str(), 1);
    else ::unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
}

// ---- touches -------------------------------------------------------------------------------------

using InputTouch = InputFixture;

TEST_F(InputTouch, BeginMoveStayEndAndLeave) {
    // In the 1000 x 500 window this is x = 0.1 * 1000 = 100 and y = (1 - 0.2) * 500 = 400. The
    // touch is listed at once, before any frame begins.
    Send(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.2f));
    ASSERT_EQ(Input::ActiveTouches().size(), 1u);
    const Touch* t = Input::FindTouch(3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    EXPECT_EQ(t->startScreenPosition, Vec2(100, 400)) << "window y down becomes screen y up";

    // Hides the key script's Step inside this test. x and y are read only when event is 1 or 2.
    struct Step {
        const char* name;
        int event;  // 0 none, 1 move, 2 up
        float x, y;
        bool listed;
        TouchPhase phase;
        Vec2 position;
    };
    // Began has to survive the first frame start, or code that polls once a frame would never see
    // it. Ended likewise lasts for one frame, and the touch leaves the list at the next. Without
    // news a touch turns Stationary but keeps its last position.
    const std::vector<Step> steps = {
        {"frame of the touch-down", 0, 0, 0, true, TouchPhase::Began, {100, 400}},
        {"no news", 0, 0, 0, true, TouchPhase::Stationary, {100, 400}},
        {"moved", 1, 0.3f, 0.2f, true, TouchPhase::Moved, {300, 400}},
        {"still after moving", 0, 0, 0, true, TouchPhase::Stationary, {300, 400}},
        {"lifted", 2, 0.35f, 0.1f, true, TouchPhase::Ended, {350, 450}},
        {"gone after its ended frame", 0, 0, 0, false, TouchPhase::Ended, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.event == 1) Send(Finger(SDL_FINGERMOTION, 3, s.x, s.y));
        if (s.event == 2) Send(Finger(SDL_FINGERUP, 3, s.x, s.y));
        Frame();
        // Looked up again after each frame, because starting a frame can remove touches from the
        // list and an old pointer can't be relied on.
        t = Input::FindTouch(3);
        ASSERT_EQ(t != nullptr, s.listed);
        if (!t) continue;
        EXPECT_EQ(t->phase, s.phase);
        EXPECT_EQ(t->screenPosition, s.position);
        EXPECT_EQ(t->startScreenPosition, Vec2(100, 400));
    }
    EXPECT_TRUE(Input::ActiveTouches().empty());
}

TEST_F(InputTouch, EndIsVisibleAtOnceForTheReleaseHandler) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Frame();
    Send(Finger(SDL_FINGERUP, 1, 0.52f, 0.5f));
    // A pointer-up handler running right after the event (before the next frame) sees the end.
    ASSERT_EQ(Input::ActiveTouches().size(), 1u);
    EXPECT_EQ(Input::ActiveTouches()[0].phase, TouchPhase::Ended);
    // 0.02 of the 1000-pixel width is 20 pixels. The start position is kept next to the current
    // one, so a release handler can measure the whole movement.
    EXPECT_NEAR(Input::ActiveTouches()[0].screenPosition.x - Input::ActiveTouches()[0].startScreenPosition.x, 20, 1e-3);
}

TEST_F(InputTouch, SeveralFingersAndCancelOnBackground) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    Send(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    Frame();
    Send(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.9f));
    Frame();
    EXPECT_EQ(Input::FindTouch(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::FindTouch(2)->phase, TouchPhase::Moved);
    // Delta is the movement in pixels since the last frame: (0.8 - 0.9) * 1000 = -100. Finger 1
    // had no event and is Stationary, so one finger's news does not touch the other.
    EXPECT_EQ(Input::FindTouch(2)->delta, Vec2(-100, 0));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    // Cancelling takes effect within the event, without waiting for a frame. The touches then stay
    // listed as Canceled for a while and are gone after the second frame start.
    Send(bg);
    EXPECT_EQ(Input::FindTouch(1)->phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::FindTouch(2)->phase, TouchPhase::Canceled);
    Frame();
    Frame();
    EXPECT_TRUE(Input::ActiveTouches().empty());
    Send(Finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f));  // news of a finger no longer tracked
    EXPECT_TRUE(Input::ActiveTouches().empty());
}

// Unlike a key tap, which is stretched over two frames, a touch tap shows up in the frame as Ended
// straight away. Code that polls once a frame and waits for Began will not notice such a tap.
TEST_F(InputTouch, TapBetweenFramesIsReportedOnce) {
    Send(Finger(SDL_FINGERDOWN, 4, 0.2f, 0.2f));
    Send(Finger(SDL_FINGERUP, 4, 0.2f, 0.2f));
    Frame();
    ASSERT_NE(Input::FindTouch(4), nullptr);
    EXPECT_EQ(Input::FindTouch(4)->phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::FindTouch(4), nullptr);
}

TEST_F(InputTouch, CustomWindowToScreenMapping) {
    // A letterboxed window: the screen is drawn at half size with a 40-pixel bar on the left.
    Input::SetWindowToScreen([](Vec2 w) { return Vec2{(w.x - 40) * 2, (500 - w.y) * 2}; });
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    EXPECT_EQ(Input::FindTouch(1)->screenPosition, Vec2(920, 500));
}

TEST_F(InputKeys, StartingDevicesAppliesTheStoredSettingAndTable) {
    BindingTable saved = BindingTable::Defaults();
    ASSERT_TRUE(saved.SetInputs("skill1", {"<Keyboard>/k"}));
    // Only stored here, not applied: the fixture has put the default table in force, so the
    // comparison below can succeed only if StartDevices loads the saved one.
    ASSERT_TRUE(saved.SaveForGame());
    Prefs::SetInt(Input::kKeyboardSetting, 0);
    Input::StartDevices();
    EXPECT_FALSE(Input::KeyboardEnabled());
    EXPECT_TRUE(Input::Bindings() == saved);
    Input::StopDevices();

    // The second start turns the keyboard on again, so that the saved binding can be tried with a
    // real key event: K now stands for skill1, whose key is C.
    Prefs::SetInt(Input::kKeyboardSetting, 1);
    Input::StartDevices();
    Send(KeyEvent(SDLK_k, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::C)) << "the saved table is in force";
    Input::StopDevices();
    // Stored preferences outlive Input::Reset, so both entries are deleted to keep them away from
    // later tests.
    Prefs::DeleteKey(Input::kKeyboardSetting);
    Prefs::DeleteKey(BindingTable::kPrefsKey);
}

// A controls screen waits for "press the new input" and binds what was pressed.
TEST_F(InputKeys, PressedControlPathNamesTheNewInputForRebinding) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::optional<std::string> expected;
    };
    // A trigger counts only once it is past half way: 20000 / 32767 is about 0.61 and is reported,
    // 8000 is about 0.24 and is not. The tap is still reported although the key is already up
    // again when the frame begins.
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"a key", {KeyEvent(SDLK_b, true)}, "<Keyboard>/b"},
        {"a tap between frames", {KeyEvent(SDLK_k, true), KeyEvent(SDLK_k, false)}, "<Keyboard>/k"},
        {"a face button", {PadButton(1, SDL_CONTROLLER_BUTTON_Y, true)}, "<Gamepad>/buttonNorth"},
        {"a d-pad direction", {PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)}, "<Gamepad>/dpad/left"},
        {"a trigger half way", {PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)}, "<Gamepad>/rightTrigger"},
        {"a trigger touched lightly", {PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 8000)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Starts one frame with nothing pressed, so the events that follow are new presses against
        // a settled state.
        Frame();
        for (const auto& e : c.events) Send(e);
        Frame();
        EXPECT_EQ(Input::PressedControlPath(), c.expected);
        Frame();
        EXPECT_EQ(Input::PressedControlPath(), std::nullopt) << "only in the frame of the press";
        if (c.expected) {
            // What is reported must also be accepted as a binding, since a controls screen hands
            // the path straight on, as the rebinding below does.
            EXPECT_TRUE(BindingTable::IsBindableInput(*c.expected));
        }
    }

    Fresh();
    Send(PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    Frame();
    // The path has to be read in this frame, because it is empty again in the next. The 0 picks
    // which of the command's inputs is replaced.
    ASSERT_TRUE(Input::RebindCommand("skill2", 0, *Input::PressedControlPath()));
    // The direction is still held from the capture. It has to be let go first, or the next press
    // would make no new down edge for X.
    Send(PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false));
    Frame();
    Send(PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::X));
    EXPECT_FALSE(Input::GetKey(Key::LeftArrow)) << "the d-pad left no longer moves";
    Input::ResetBindings();
}
