// Input actions: the embedded descriptions, the Movement value from arrows, WASD, the gamepad stick
// and the on-screen stick, notifications per action type, enable and disable, and malformed
// descriptions.
#include <map>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "engine/input/InputActions.h"
#include "engine/input/PlayerControls.h"

using namespace eng;
using namespace wgtest::input;

namespace {

using InputActions = InputFixture;

// Compares with a small tolerance because clamping a diagonal to length 1 gives rounded
// components.
void ExpectVec(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-4) << "y";
}

} // namespace

TEST_F(InputActions, MovementFromArrowsWasdPadStickAndOnScreenStick) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> keys;
        Sint16 padX = 0, padY = 0;  // SDL axes, y down
        Vec2 onScreen;
        std::vector<SDL_GameControllerButton> buttons;
        Vec2 expected;
    };
    // The component of a unit diagonal: up and left give (-1, 1) of length 1.414, and dividing by
    // that length gives (-0.7071, 0.7071).
    const float d = 0.70710677f;
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0, {}, {}, {0, 0}},
        {"right arrow", {SDLK_RIGHT}, 0, 0, {}, {}, {1, 0}},
        {"D as right", {SDLK_d}, 0, 0, {}, {}, {1, 0}},
        {"up arrow", {SDLK_UP}, 0, 0, {}, {}, {0, 1}},
        {"W as up", {SDLK_w}, 0, 0, {}, {}, {0, 1}},
        {"S as down", {SDLK_s}, 0, 0, {}, {}, {0, -1}},
        {"A as left", {SDLK_a}, 0, 0, {}, {}, {-1, 0}},
        {"diagonal is clamped to length 1", {SDLK_UP, SDLK_LEFT}, 0, 0, {}, {}, {-d, d}},
        {"W and D diagonal", {SDLK_w, SDLK_d}, 0, 0, {}, {}, {d, d}},
        {"opposite keys cancel", {SDLK_LEFT, SDLK_d}, 0, 0, {}, {}, {0, 0}},
        {"arrow and WASD of one direction count once", {SDLK_UP, SDLK_w}, 0, 0, {}, {}, {0, 1}},
        {"pad stick right", {}, 32767, 0, {}, {}, {1, 0}},
        {"pad stick down", {}, 0, 32767, {}, {}, {0, -1}},
        {"pad d-pad as the arrows", {}, 0, 0, {}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {1, 0}},
        {"on-screen stick", {}, 0, 0, {0.6f, -0.3f}, {}, {0.6f, -0.3f}},
        {"keys beat a weaker stick", {SDLK_LEFT}, 0, 0, {0, 0.5f}, {}, {-1, 0}},
        {"a stronger stick beats nothing weaker", {}, 0, 0, {0.8f, 0}, {}, {0.8f, 0}},
    };
    // One enabled set of controls serves all the rows, so input held in one row must be gone
    // before the next; Fresh runs at the head of the loop for that.
    PlayerControls controls;
    controls.Enable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (auto k : c.keys) Send(KeyEvent(k, true));
        for (auto b : c.buttons) Send(PadButton(2, b, true));
        Send(PadAxis(2, SDL_CONTROLLER_AXIS_LEFTX, c.padX));
        // SDL counts y downwards and the action counts it upwards, so a full 32767 here must read
        // as -1.
        Send(PadAxis(2, SDL_CONTROLLER_AXIS_LEFTY, c.padY));
        // Set in each row, also when it is zero. The pad stick rows show that a resting on-screen
        // stick does not override the pad, and the last rows that the stronger source wins: a key
        // of length 1 beats a stick at 0.5.
        Input::SetVirtualLeftStick(c.onScreen);
        Frame();
        ExpectVec(controls.Player().Movement().ReadValue<Vec2>(), c.expected);
    }
}

TEST_F(InputActions, NotificationsPerActionType) {
    // Three actions of different types watch the same stick, so one movement shows how their
    // notifications differ. Value and Pass read the whole stick, while Button reads only its push
    // to the right.
    const char* description = R"({
      "name": "Test",
      "maps": [ { "name": "M",
        "actions": [ { "name": "Value", "type": "Value", "valueType": "Vector2" },
                     { "name": "Button", "type": "Button", "valueType": "Button" },
                     { "name": "Pass", "type": "PassThrough", "valueType": "Vector2" } ],
        "bindings": [ { "action": "Value", "path": "<Gamepad>/leftStick" },
                      { "action": "Button", "path": "<Gamepad>/leftStick/right" },
                      { "action": "Pass", "path": "<Gamepad>/leftStick" } ] } ] })";
    std::string error;
    auto asset = InputActionAsset::FromJson(description, &error);
    ASSERT_TRUE(asset) << error;
    std::map<std::string, std::vector<std::string>> log;
    for (const auto& a : asset->maps()[0]->actions()) {
        // The handlers keep their own copy of the name, since they run long after this loop
        // variable is gone.
        std::string n = a->name();
        a->started.Add([&log, n](const CallbackContext&) { log[n].push_back("started"); });
        a->performed.Add([&log, n](const CallbackContext& ctx) {
            // The number is cut to three characters, so 0.300000 becomes 0.3. That suits the
            // steps' range of 0 to 1; a minus sign would use up one of the three. Button is read
            // as a vector too, and its x holds how far the stick is pushed.
            log[n].push_back("performed " + std::to_string(ctx.ReadValue<Vec2>().x).substr(0, 3));
        });
        a->canceled.Add([&log, n](const CallbackContext&) { log[n].push_back("canceled"); });
    }
    asset->Enable();

    struct Step {
        const char* name;
        float stick;    // virtual stick x this frame
        bool disable;   // disable the whole asset after setting the stick, before the frame
        std::vector<std::string> value, button, pass;
    };
    // Value starts on leaving zero, performs on each change and cancels at zero. Button ignores
    // 0.3, starts and performs at 0.8 and cancels at 0.4, so nothing is left to report at release.
    // Pass has no start and performs on each change, even the one to zero.
    const std::vector<Step> steps = {
        {"rest", 0, false, {}, {}, {}},
        {"small push", 0.3f, false, {"started", "performed 0.3"}, {}, {"performed 0.3"}},
        {"same value", 0.3f, false, {}, {}, {}},
        {"past the press point", 0.8f, false, {"performed 0.8"}, {"started", "performed 0.8"}, {"performed 0.8"}},
        {"back under it", 0.4f, false, {"performed 0.4"}, {"canceled"}, {"performed 0.4"}},
        {"released", 0, false, {"canceled"}, {}, {"performed 0.0"}},
        {"pushed again", 1, false, {"started", "performed 1.0"}, {"started", "performed 1.0"}, {"performed 1.0"}},
        {"disabled while pushed", 1, true, {"canceled"}, {"canceled"}, {"canceled"}},
        {"disabled: silent", 0.5f, false, {}, {}, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The log holds one frame at a time. An action that sent nothing has no entry, and looking
        // it up below creates an empty list that matches the empty expectation.
        log.clear();
        Input::SetVirtualLeftStick({s.stick, 0});
        // The stick stays at 1 in this step, so the canceled notices come from disabling and not
        // from a changed value. Pass sends one as well, which it does not do at release.
        if (s.disable) asset->Disable();
        Frame();
        EXPECT_EQ(log["Value"], s.value);
        EXPECT_EQ(log["Button"], s.button);
        EXPECT_EQ(log["Pass"], s.pass);
    }
    EXPECT_EQ(asset->FindAction("M/Value")->ReadValue<Vec2>(), Vec2()) << "disabled reads zero";
    // An action is found by its bare name as well as by map and name.
    EXPECT_EQ(asset->FindAction("Button")->phase(), ActionPhase::Disabled);

    // Enabled again while the stick is held: the next frame starts it.
    log.clear();
    asset->Enable();
    Frame();
    // Nothing moved the stick after the last step, so it still stands at 0.5, and enabling alone
    // makes the next frame report a start.
    EXPECT_EQ(log["Value"], (std::vector<std::string>{"started", "performed 0.5"}));
    // At 0.5 the button counts as pressed, whereas 0.4 released it in the steps above.
    EXPECT_TRUE(asset->FindAction("Button")->ReadValue<bool>());
}

TEST_F(InputActions, PlayerControlsCallbacksFollowTheReceiver) {
    // Keeps the value of each notification it gets, so the list's length is also the number of
    // calls.
    struct Receiver : IPlayerActions {
        std::vector<Vec2> values;
        void OnMovement(const CallbackContext& ctx) override { values.push_back(ctx.ReadValue<Vec2>()); }
    };
    Receiver a, b;
    PlayerControls controls;
    InputAction& move = controls.Player().Movement();
    controls.Player().SetCallbacks(&a);
    EXPECT_FALSE(controls.Player().enabled());
    // Pressed while the actions are off and held on, so that the frame after Enable finds a key
    // already down.
    Send(KeyEvent(SDLK_RIGHT, true));
    Frame();
    EXPECT_TRUE(a.values.empty()) << "disabled actions send nothing";
    EXPECT_EQ(move.ReadValue<Vec2>(), Vec2());

    controls.Player().Enable();
    EXPECT_TRUE(controls.Player().enabled());
    Frame();
    // A single entry, since Movement is a pass-through action that performs without a start before
    // it.
    EXPECT_EQ(a.values, (std::vector<Vec2>{{1, 0}}));

    controls.Player().SetCallbacks(&b);
    // One receiver takes one handler on each of the three events. A sum of 6 would mean the first
    // receiver was still attached.
    EXPECT_EQ(move.started.Count() + move.performed.Count() + move.canceled.Count(), 3u) << "the old receiver is off";
    Send(KeyEvent(SDLK_RIGHT, false));
    Frame();
    EXPECT_EQ(a.values.size(), 1u);
    // Letting go changes the value to zero, which a pass-through action reports as well, and it
    // goes to the new receiver only.
    EXPECT_EQ(b.values, (std::vector<Vec2>{{0, 0}}));

    controls.Player().SetCallbacks(nullptr);
    EXPECT_EQ(move.started.Count() + move.performed.Count() + move.canceled.Count(), 0u);
    Send(KeyEvent(SDLK_UP, true));
    Frame();
    EXPECT_EQ(b.values.size(), 1u);
    // The action keeps following the keys with no receiver attached; callbacks only report the
    // value.
    EXPECT_EQ(move.ReadValue<Vec2>(), Vec2(0, 1));

    controls.Disable();
    EXPECT_EQ(move.ReadValue<Vec2>(), Vec2());
    EXPECT_EQ(EnabledInputActionCount(), 0u);
}

TEST_F(InputActions, OnScreenButtonsReachActionsThroughTheKeys) {
    PlayerControls controls;
    controls.Enable();
    // Goes in as a key rather than as a stick, so it reaches Movement through the same arrow
    // binding as the keyboard.
    Input::SetVirtualKey(Key::DownArrow, true);
    Frame();
    EXPECT_EQ(controls.Player().Movement().ReadValue<Vec2>(), Vec2(0, -1));
}

TEST_F(InputActions, ACallbackMayDisableOrDestroyActions) {
    auto asset = InputActionAsset::FromJson(ControlsDescription());
    ASSERT_TRUE(asset);
    asset->Enable();
    auto* other = new PlayerControls;
    other->Enable();  // updated after the asset's actions, so it vanishes before its turn
    int calls = 0;
    // The handler works on the test's own variables by reference, so they have to live until the
    // Frame call below has returned.
    asset->FindAction("Player/Cast")->started.Add([&](const CallbackContext&) {
        ++calls;
        delete other;  // its actions vanish in the middle of the update
        other = nullptr;
        // Disables the very action whose handler is running, so the update must cope with its list
        // changing both at this action and further on.
        asset->Disable();
    });
    Send(KeyEvent(SDLK_SPACE, true));
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, nullptr);
    // Zero shows that both ways of leaving work: the deleted controls and the disabled asset are
    // off the list of enabled actions.
    EXPECT_EQ(EnabledInputActionCount(), 0u);
}

TEST_F(InputActions, EmbeddedDescriptionsParse) {
    std::string error;
    auto player = InputActionAsset::FromJson(PlayerControlsDescription(), &error);
    ASSERT_TRUE(player) << error;
    EXPECT_EQ(player->name(), "PlayerControls");
    ASSERT_EQ(player->maps().size(), 1u);
    InputAction* move = player->FindAction("Player/Movement");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->type(), ActionType::PassThrough);
    EXPECT_EQ(move->valueType(), ActionValueType::Vector2);
    // Two bindings, though each covers four directions: a composite counts as one binding and
    // keeps its directions in parts, with up first.
    ASSERT_EQ(move->bindings().size(), 2u);
    EXPECT_EQ(move->bindings()[0].name, "udlr");
    EXPECT_EQ(move->bindings()[0].mode, CompositeMode::Analog);
    EXPECT_EQ(move->bindings()[1].parts[0], *ParseControlPath("<Gamepad>/leftStick/up"));

    auto controls = InputActionAsset::FromJson(ControlsDescription(), &error);
    ASSERT_TRUE(controls) << error;
    ASSERT_TRUE(controls->FindActionMap("UI"));
    EXPECT_EQ(controls->FindAction("Player/Movement")->bindings().size(), 3u);
    EXPECT_EQ(controls->FindAction("UI/Click")->bindings().size(), 2u);
    EXPECT_EQ(controls->FindAction("Cast")->type(), ActionType::Button);
    // A name that is not there gives null and no error, so callers have to check the result.
    EXPECT_EQ(controls->FindAction("UI/Missing"), nullptr);
}

TEST_F(InputActions, PointFollowsWhicheverPointerMovedLast) {
    auto controls = InputActionAsset::FromJson(ControlsDescription());
    ASSERT_TRUE(controls);
    controls->FindActionMap("UI")->Enable();
    InputAction* point = controls->FindAction("UI/Point");
    InputAction* click = controls->FindAction("UI/Click");
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    Send(motion);
    Frame();
    // The mouse event counts y from the top and the action from the bottom: 20 down in a window
    // 500 high reads as 480.
    EXPECT_EQ(point->ReadValue<Vec2>(), Vec2(10, 480));
    Send(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));  // the touch is nearer the origin than the mouse
    Frame();
    // Finger positions are fractions of the window, here 1000 by 500, so (0.25, 0.5) is (250,
    // 250). Its length of about 354 is below the mouse's 480, so choosing the larger value would
    // have kept the mouse.
    EXPECT_EQ(point->ReadValue<Vec2>(), Vec2(250, 250));
    EXPECT_TRUE(click->ReadValue<bool>());
    Send(Finger(SDL_FINGERUP, 1, 0.3f, 0.5f));
    Frame();
    // The lift carries its own position: 0.3 of 1000 is 300, so the point takes that last place
    // while the click ends.
    EXPECT_EQ(point->ReadValue<Vec2>(), Vec2(300, 250)) << "a lift leaves the point where it was";
    EXPECT_FALSE(click->ReadValue<bool>());
    // Only x changes; the event still holds its type and y of 20 from before, hence 480 again.
    motion.motion.x = 700;
    Send(motion);
    Frame();
    EXPECT_EQ(point->ReadValue<Vec2>(), Vec2(700, 480));
}

TEST_F(InputActions, MalformedDescriptionsAreRejectedWithTheirReason) {
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    };
    // Rows that break a binding leave out the action's value type, which is allowed, so the error
    // they get is about the binding. A whole stick as a part fails like an unknown path, since a
    // part needs a single direction.
    const std::vector<Case> cases = {
        {"not JSON", "{", "not a JSON object"},
        {"no maps", R"({"name":"x"})", "no \"maps\""},
        {"map without name", R"({"maps":[{"actions":[]}]})", "without a name"},
        {"unknown action type", R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Hold"}]}]})", "unknown type"},
        {"unknown value type",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Value","valueType":"Quaternion"}]}]})",
         "unknown value type"},
        {"binding to a missing action",
         R"({"maps":[{"name":"M","actions":[],"bindings":[{"action":"Gone","path":"<Keyboard>/a"}]}]})", "no action"},
        {"unknown control path",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Button"}],"bindings":[{"action":"A","path":"<Keyboard>/banana"}]}]})",
         "bad control path"},
        {"unknown composite",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Value"}],"bindings":[{"action":"A","composite":"3DVector","parts":{}}]}]})",
         "unknown composite"},
        {"unknown part",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Value"}],"bindings":[{"action":"A","composite":"2DVector","parts":{"forward":"<Keyboard>/w"}}]}]})",
         "unknown part"},
        {"stick as a part",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Value"}],"bindings":[{"action":"A","composite":"2DVector","parts":{"up":"<Gamepad>/leftStick"}}]}]})",
         "bad control path"},
        {"duplicate action",
         R"({"maps":[{"name":"M","actions":[{"name":"A","type":"Value"},{"name":"A","type":"Button"}]}]})", "twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // One fault anywhere refuses the whole description, so a caller gets null and not an asset
        // with some maps missing.
        EXPECT_EQ(InputActionAsset::FromJson(c.json, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(InputControlPath, ParsesTheDeviceClassesAndRejectsTheRest) {
    struct Case {
        const char* path;
        bool ok;
        // Read only when ok is true; the refused rows fill it with Key just to complete the
        // struct.
        Control::Kind kind;
    };
    const std::vector<Case> cases = {
        {"<Keyboard>/upArrow", true, Control::Kind::Key},
        {"<keyboard>/V", true, Control::Kind::Key},
        {"<Gamepad>/buttonSouth", true, Control::Kind::Button},
        {"<Gamepad>/dpad/left", true, Control::Kind::Button},
        {"<Gamepad>/rightTrigger", true, Control::Kind::Trigger},
        {"<Gamepad>/leftStick", true, Control::Kind::Stick},
        {"<Gamepad>/leftStick/down", true, Control::Kind::StickPart},
        {"<Mouse>/position", true, Control::Kind::MousePosition},
        {"<Mouse>/rightButton", true, Control::Kind::MouseButton},
        {"<Touchscreen>/press", true, Control::Kind::TouchPress},
        {"<Keyboard>/", false, Control::Kind::Key},
        {"Keyboard/v", false, Control::Kind::Key},
        {"<Joystick>/trigger", false, Control::Kind::Key},
        {"<Gamepad>/leftStick/forward", false, Control::Kind::Key},
        {"<Gamepad>/dpad/sideways", false, Control::Kind::Key},
        {"<Keyboard>/v/extra", false, Control::Kind::Key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto parsed = ParseControlPath(c.path);
        // Stops the test at the first mismatch, so the kind is not compared for a path that was
        // wrongly accepted or refused.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (parsed) {
            EXPECT_EQ(parsed->kind, c.kind);
        }
    }
    // Key names ignore case: the capital V here and the lowercase v used in the binding tables
    // name the same key.
    EXPECT_EQ(ParseControlPath("<Keyboard>/V")->key, Key::V);
    // A d-pad direction is a button of its own, while a stick direction is a part of the stick, so
    // the result sits in a different field for each.
    EXPECT_EQ(ParseControlPath("<Gamepad>/dpad/left")->button, GamepadButton::DpadLeft);
    EXPECT_EQ(ParseControlPath("<Gamepad>/leftStick/down")->part, Control::Part::Down);
}
