// The window's desktop decisions without a window: which key presses are window commands, which
// events pause, pause listeners, screenshot file names and the icon.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/app/AppDesktop.h"

using namespace eng;

namespace {

// The braces zero the whole event, so fields not set here have known values. The defaults describe
// a fresh press without modifiers.
SDL_Event Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Window events share one SDL type and differ in the inner `event` field, which is why they need a
// helper apart from OfType.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// For events that are told apart by their type alone; the rest stays zero.
SDL_Event OfType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// `name` is printed when a case fails, since the event itself would not be readable.
struct CommandCase {
    const char* name;
    SDL_Event event;
    WindowCommand command;
};

TEST(WindowCommandFor, KeysAndModifiers) {
    // Ctrl or the system key turns a shortcut off, while Shift and NumLock leave F11 alone. Alt is
    // required for Enter and rules out F12. Only the first press counts: a held key repeats, and
    // acting on that would flip fullscreen back and forth.
    const std::vector<CommandCase> cases = {
        {"F11", Key(SDLK_F11), WindowCommand::ToggleFullscreen},
        {"Shift+F11", Key(SDLK_F11, KMOD_LSHIFT), WindowCommand::ToggleFullscreen},
        {"NumLock does not matter", Key(SDLK_F11, KMOD_NUM), WindowCommand::ToggleFullscreen},
        {"Alt+Enter", Key(SDLK_RETURN, KMOD_LALT), WindowCommand::ToggleFullscreen},
        {"right Alt+keypad Enter", Key(SDLK_KP_ENTER, KMOD_RALT), WindowCommand::ToggleFullscreen},
        {"F12", Key(SDLK_F12), WindowCommand::Screenshot},
        {"Enter alone is the game's", Key(SDLK_RETURN), WindowCommand::None},
        {"Ctrl+Alt+Enter", Key(SDLK_RETURN, KMOD_LALT | KMOD_LCTRL), WindowCommand::None},
        {"Ctrl+F11", Key(SDLK_F11, KMOD_RCTRL), WindowCommand::None},
        {"system key+F12", Key(SDLK_F12, KMOD_LGUI), WindowCommand::None},
        {"Alt+F12", Key(SDLK_F12, KMOD_LALT), WindowCommand::None},
        {"held F11 repeating", Key(SDLK_F11, KMOD_NONE, true, true), WindowCommand::None},
        {"F11 released", Key(SDLK_F11, KMOD_NONE, false), WindowCommand::None},
        {"Alt+V", Key(SDLK_v, KMOD_LALT), WindowCommand::None},
        {"not a key", Window(SDL_WINDOWEVENT_FOCUS_LOST), WindowCommand::None},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowCommandFor(c.event), c.command) << c.name;
}

struct PauseCase {
    const char* name;
    SDL_Event event;
    PauseCause cause;
};

TEST(PauseCauseFor, WhichEventsPauseAndNeverHeadless) {
    // Only the loss of something pauses: focus, foreground or controller. The events for getting
    // it back give None.
    const std::vector<PauseCase> cases = {
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), PauseCause::FocusLost},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), PauseCause::None},
        {"resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED), PauseCause::None},
        {"to the background", OfType(SDL_APP_WILLENTERBACKGROUND), PauseCause::Background},
        {"controller unplugged", OfType(SDL_CONTROLLERDEVICEREMOVED), PauseCause::ControllerRemoved},
        {"controller plugged in", OfType(SDL_CONTROLLERDEVICEADDED), PauseCause::None},
        {"a key", Key(SDLK_ESCAPE), PauseCause::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PauseCauseFor(c.event, false), c.cause) << c.name;
        // The second argument means headless, where even the events that pause a window give None.
        EXPECT_EQ(PauseCauseFor(c.event, true), PauseCause::None) << c.name << " headless";
    }
}

class PauseRequestsTest : public ::testing::Test {
protected:
    // Listeners are kept in static state, so any left by another test would be called and counted
    // here.
    void SetUp() override { PauseRequests::Reset(); }
    // The listeners capture locals of the test by reference and have to be gone once it returns.
    void TearDown() override { PauseRequests::Reset(); }
};

TEST_F(PauseRequestsTest, ReachListenersInOrderUntilDisconnected) {
    PauseRequests::Raise(PauseCause::FocusLost);  // no one connected: nothing happens
    std::vector<std::string> calls;
    // Records the listener's letter and the number of the cause, so "a3" fixes the listener, the
    // order and the value of ControllerRemoved.
    int a = PauseRequests::Connect([&](PauseCause c) { calls.push_back("a" + std::to_string(int(c))); });
    int b = PauseRequests::Connect([&](PauseCause c) { calls.push_back("b" + std::to_string(int(c))); });
    EXPECT_NE(a, b);
    // An empty listener gets 0 instead of an id and is not counted.
    EXPECT_EQ(PauseRequests::Connect(nullptr), 0);
    EXPECT_EQ(PauseRequests::Count(), 2u);

    PauseRequests::Raise(PauseCause::ControllerRemoved);
    // None is not passed on, so the list below has one entry per listener.
    PauseRequests::Raise(PauseCause::None);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3"}));

    PauseRequests::Disconnect(a);
    PauseRequests::Disconnect(a);  // twice is harmless
    PauseRequests::Raise(PauseCause::FocusLost);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3", "b1"}));
}

TEST_F(PauseRequestsTest, AListenerMayDisconnectWhileTheRequestGoesOut) {
    // `id` is captured by reference because Connect returns it only after the listener exists.
    int seen = 0, id = 0;
    id = PauseRequests::Connect([&](PauseCause) {
        ++seen;
        PauseRequests::Disconnect(id);
    });
    PauseRequests::Connect([&](PauseCause) { ++seen; });
    // The first request reaches both listeners, although the first one removes itself during the
    // call. The second reaches the one that is left: 2 + 1 = 3.
    PauseRequests::Raise(PauseCause::FocusLost);
    PauseRequests::Raise(PauseCause::FocusLost);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(PauseRequests::Count(), 1u);
}

TEST(ScreenshotPath, NamedByLocalTimeAndNeverOverwritten) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0; the name shows the calendar values, padded
    // to two digits.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;  // January
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 3;
    when.tm_sec = 9;
    EXPECT_EQ(ScreenshotName(when), "shot-20260105-070309.png");

    std::set<std::string> onDisk;
    // Stands in for the disk check. It refers to `onDisk` by reference, so the files assigned
    // later are seen.
    auto taken = [&](const std::string& f) { return onDisk.count(f) > 0; };
    EXPECT_EQ(ScreenshotPath("/u/screenshots", when, taken), "/u/screenshots/shot-20260105-070309.png");
    // The first file has no number and the next one gets -2, so with both taken the search has to
    // go on to -3.
    onDisk = {"/u/screenshots/shot-20260105-070309.png", "/u/screenshots/shot-20260105-070309-2.png"};
    EXPECT_EQ(ScreenshotPath("/u/screenshots", when, taken), "/u/screenshots/shot-20260105-070309-3.png");
}

TEST(WindowIconPixels, AShieldOnATransparentSquare) {
    constexpr int n = 64;
    std::vector<uint8_t> px = WindowIconPixels(n);
    // Four bytes per pixel: red at index 0, blue at 2 and alpha at 3, as the checks below read
    // them.
    ASSERT_EQ(px.size(), size_t(n) * n * 4);
    // Pixels are stored row by row, so y is multiplied by the width before x is added.
    auto at = [&](int x, int y) { return &px[(size_t(y) * n + x) * 4]; };
    // The four corners and the middle of the bottom row, which the point of the shield does not
    // touch.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}, {n / 2, n - 1}})
        EXPECT_EQ(at(x, y)[3], 0) << x << "," << y << " is outside the shield";
    EXPECT_EQ(at(n / 2, n / 4)[3], 255);
    EXPECT_EQ(at(n / 2, n * 9 / 10)[3], 255) << "the point reaches down the middle";
    // Less than 255 instead of exactly 0 leaves room for a partly covered edge pixel.
    EXPECT_LT(at(3, n * 9 / 10)[3], 255) << "but not at the sides";
    // The body is sea blue, the wave across the middle nearly white.
    EXPECT_GT(at(n / 2, n / 4)[2], at(n / 2, n / 4)[0] + 80);
    // Counts bright pixels down the middle column, rows 21 to 41. The blue body is low in red, so
    // red above 220 is enough to pick out the wave, which has to be at least three pixels thick.
    int light = 0;
    for (int y = n / 3; y < n * 2 / 3; ++y) light += at(n / 2, y)[0] > 220;
    EXPECT_GT(light, 2);
}

} // namespace
