// The floating on-screen stick (drag, dead radius, release, fade, the base following the finger)
// and the swipe rule.
#include <cmath>
#include <vector>

#include "InputTestSupport.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/PlayerControls.h"

using namespace eng;
using namespace wgtest::input;

namespace {

using InputOnScreenStick = InputFixture;

// The expected numbers in the tests below rest on these values: a range R of 50, a dead radius of
// 0.2 (a fraction of the range, so 10 units) and an area W x H of 400 x 300.
OnScreenStick MakeStick() {
    OnScreenStick s;
    s.movementRange = 50;
    s.deadRadius = 0.2f;
    s.knobFadeTime = 0.5f;
    s.areaSize = {400, 300};
    return s;
}

} // namespace

TEST_F(InputOnScreenStick, DragsSendTheDirectionAndTheBaseFollows) {
    struct Case {
        const char* name;
        Vec2 press, drag;
        Vec2 sent, anchor;
    };
    // The value is the offset from the anchor divided by the range: 25 / 50 gives 0.5, while 5 /
    // 50 = 0.1 lies under the dead radius and gives zero. Beyond the range the base moves by the
    // excess. Dragging from (380, 100) to x = 900 first limits the knob to 450, an offset of 70,
    // so the base moves 20 to 400.
    const std::vector<Case> cases = {
        {"100 right of the anchor: full right, base dragged 50", {100, 100}, {200, 100}, {1, 0}, {150, 100}},
        {"inside the range", {100, 100}, {100, 125}, {0, 0.5f}, {100, 100}},
        {"inside the dead radius", {100, 100}, {105, 100}, {0, 0}, {100, 100}},
        {"down-left beyond the range: base follows, held R from the edges", {100, 100}, {0, 0}, {-0.70710677f, -0.70710677f}, {50, 50}},
        {"up-right beyond the range", {100, 100}, {200, 200}, {0.70710677f, 0.70710677f}, {164.6447f, 164.6447f}},
        {"base kept inside the area (y at most H - R)", {100, 200}, {100, 400}, {0, 1}, {100, 250}},
        {"knob x limited to W + R", {380, 100}, {900, 100}, {1, 0}, {400, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The virtual left stick lives in Input and not in the stick object, so it has to be
        // cleared for each case as well.
        Fresh();
        OnScreenStick s = MakeStick();
        s.PointerDown(c.press);
        EXPECT_EQ(s.anchor(), c.press);
        s.PointerDrag(c.drag);
        EXPECT_NEAR(s.value().x, c.sent.x, 1e-4);
        EXPECT_NEAR(s.value().y, c.sent.y, 1e-4);
        EXPECT_NEAR(s.anchor().x, c.anchor.x, 1e-3);
        EXPECT_NEAR(s.anchor().y, c.anchor.y, 1e-3);
        EXPECT_EQ(Input::VirtualLeftStick(), s.value()) << "written to the virtual left stick";
    }
}

TEST_F(InputOnScreenStick, MovesTheMovementActionAndStopsOnRelease) {
    PlayerControls controls;
    controls.Enable();
    OnScreenStick s = MakeStick();
    s.PointerDown({100, 100});
    // 80 down with a range of 50 is past the full throw, so the action reads length 1 and not 1.6.
    s.PointerDrag({100, 20});
    Frame();
    EXPECT_EQ(controls.Player().Movement().ReadValue<Vec2>(), Vec2(0, -1));
    s.PointerUp();
    Frame();
    EXPECT_EQ(controls.Player().Movement().ReadValue<Vec2>(), Vec2(0, 0));
}

TEST_F(InputOnScreenStick, AnchorPersistsAndTheStickFades) {
    OnScreenStick s = MakeStick();
    s.PointerDown({120, 80});
    s.PointerUp();
    EXPECT_EQ(s.value(), Vec2());
    EXPECT_FLOAT_EQ(s.alpha(), 1);
    // Half of the 0.5 s fade time leaves half the alpha. The next step of 1 s overshoots the end,
    // and alpha has to stop at 0 instead of going negative.
    s.Update(0.25f);
    EXPECT_FLOAT_EQ(s.alpha(), 0.5f);
    s.Update(1.f);
    EXPECT_FLOAT_EQ(s.alpha(), 0);
    s.PointerDown({0, 0});  // a press at exactly zero keeps the anchor
    EXPECT_EQ(s.anchor(), Vec2(120, 80));
    EXPECT_EQ(s.knob(), Vec2(120, 80));
    EXPECT_FLOAT_EQ(s.alpha(), 1) << "a press stops the fade";
}

TEST_F(InputOnScreenStick, ZeroRangeAndZeroFadeTimeStayFinite) {
    OnScreenStick s = MakeStick();
    s.movementRange = 0;
    s.knobFadeTime = 0;
    s.PointerDown({100, 100});
    // A drag to the anchor itself with no range would be 0 / 0. It has to read as centred, while a
    // real offset such as the 30 below gives full deflection.
    s.PointerDrag({100, 100});
    EXPECT_EQ(s.value(), Vec2());
    s.PointerDrag({130, 100});
    EXPECT_EQ(s.value(), Vec2(1, 0));
    s.PointerUp();
    s.Update(0.1f);
    EXPECT_TRUE(std::isfinite(s.alpha()));
    EXPECT_EQ(s.alpha(), 0);
}

TEST(InputSwipe, AngleAndLengthRules) {
    struct Case {
        const char* name;
        Vec2 s;
        Swipe expected;
    };
    // A swipe must be longer than 15 and lie near the horizontal, measured as an angle from
    // straight up. The cases place the upper edge of the band between 115 and 125 degrees and the
    // lower one between 45 and 90.
    const std::vector<Case> cases = {
        {"20 right", {20, 0}, Swipe::Right},
        {"10 right is too short", {10, 0}, Swipe::None},
        {"exactly 15 is too short", {15, 0}, Swipe::None},
        {"20 left", {-20, 0}, Swipe::Left},
        {"straight up", {0, 30}, Swipe::None},
        {"straight down", {0, -30}, Swipe::None},
        {"45 degrees up-right is no swipe", {20, 20}, Swipe::None},
        {"100 degrees from up, right", {30 * std::sin(100 * Mathf::Deg2Rad), 30 * std::cos(100 * Mathf::Deg2Rad)}, Swipe::Right},
        {"115 degrees from up, left", {-30 * std::sin(115 * Mathf::Deg2Rad), 30 * std::cos(115 * Mathf::Deg2Rad)}, Swipe::Left},
        {"125 degrees is past the band", {30 * std::sin(125 * Mathf::Deg2Rad), 30 * std::cos(125 * Mathf::Deg2Rad)}, Swipe::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SwipeFromVector(c.s), c.expected);
    }
}

TEST_F(InputOnScreenStick, SwipeNeedsOneEndedTouch) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // In the 1000-pixel window 0.03 is 30 pixels, enough for a swipe, so only the finger still
    // being down holds it back.
    Send(Finger(SDL_FINGERMOTION, 1, 0.53f, 0.5f));
    EXPECT_EQ(RecognizeSwipe(Input::ActiveTouches()), Swipe::None) << "still down";
    Send(Finger(SDL_FINGERUP, 1, 0.53f, 0.5f));
    EXPECT_EQ(RecognizeSwipe(Input::ActiveTouches()), Swipe::Right);
    // The first frame still lists the ended touch and the second drops it. Otherwise finger 1
    // would count among the touches checked below.
    Frame();
    Frame();
    Send(Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.5f));
    // 50 pixels to the left would be a swipe if this finger were alone.
    Send(Finger(SDL_FINGERUP, 2, 0.45f, 0.5f));
    EXPECT_EQ(RecognizeSwipe(Input::ActiveTouches()), Swipe::None) << "another finger is down";
}
