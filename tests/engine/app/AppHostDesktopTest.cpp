// The host's desktop habits with a window on SDL's dummy video driver, driven by events pushed into
// SDL's queue and polled by real frames: fullscreen keys and their stored choice, pause requests,
// the screenshot key, and pointers mapped through the letterbox after a resize.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/app/AppDesktop.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

// Queues a press followed at once by a release, so one Frame polls both. After that frame the key
// is up again, while GetKeyDown can still report the press made during it. No event for the
// modifier key itself is sent: mod travels inside the two key events.
void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// Only the type and the event id are filled in. The window id stays 0, so the tests that use this
// depend on the host reacting without matching the event to its own window.
void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

class AppHostDesktop : public ::testing::Test {
protected:
    // A host picks its opening mode from the stored settings, so both keys are removed and the
    // removal saved before a test opens one. Otherwise a choice left by an earlier test would
    // decide how the first window opens.
    void SetUp() override {
        Prefs::DeleteKey(kFullscreenSetting);
        Prefs::DeleteKey(kWindowModeSetting);
        Prefs::Save();
        PauseRequests::Reset();
        Input::Reset();
    }
    // The listener made by ListenForPauses captures this fixture, so the pause requests are reset
    // here, while the fixture still exists.
    void TearDown() override {
        PauseRequests::Reset();
        Input::Reset();
        Prefs::DeleteKey(kFullscreenSetting);
        Prefs::DeleteKey(kWindowModeSetting);
        Application::SetHeadless(true);
    }
    // The screen is 2:1 and the window square, so the letterbox has work to do from the start: 300
    // / 64 is the smaller scale, which gives a picture of 300 x 150 with 75 pixels left above and
    // below.
    static AppConfig Windowed() {
        return {.headless = false, .width = 64, .height = 32, .windowWidth = 300, .windowHeight = 300, .vsync = false};
    }
    // What the pause listener heard.
    void ListenForPauses() {
        // Causes are appended in the order they are heard, so a test can check the sequence as
        // well as the number.
        PauseRequests::Connect([this](PauseCause c) { pauses.push_back(c); });
    }
    std::vector<PauseCause> pauses;
    // A fixture member is built before the test body and destroyed after it, so the engine
    // outlives the hosts that the tests create as locals.
    Engine engine;
};

// The inner block destroys the first host before the second one opens, so the second can learn the
// mode from the stored settings but not from a window that is still there.
TEST_F(AppHostDesktop, FullscreenKeysToggleAndTheChoiceOpensTheNextWindow) {
    {
        AppHost host(Windowed());
        if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
        EXPECT_FALSE(host.Fullscreen());
        PushKey(SDLK_F11);
        host.Frame();
        ASSERT_TRUE(host.Fullscreen());
        // The release was queued together with the press, so the key must not read as held once
        // the window has switched.
        EXPECT_FALSE(Input::GetKey(Key::F11));
        // The letterbox follows the new window at once.
        int ww = 0, wh = 0;
        // The size is asked of SDL because a fullscreen window takes its size from the display,
        // not from the 300 x 300 of the config.
        SDL_GetWindowSize(host.window(), &ww, &wh);
        EXPECT_EQ(host.letterbox().viewport, Letterbox::Fit(ww, wh, 64, 32).viewport);

        PushKey(SDLK_RETURN, KMOD_LALT);
        host.Frame();
        EXPECT_FALSE(host.Fullscreen());
        EXPECT_FALSE(Input::GetKeyDown(Key::Enter)) << "Alt+Enter is no Enter for the game";
        // The fallback of -1 tells a stored 0, meaning windowed, from a key that was not written
        // at all.
        EXPECT_EQ(Prefs::GetInt(kFullscreenSetting, -1), 0);

        // Leaves the host in fullscreen, the opposite of how it first opened, so the reopened
        // window below cannot match by default.
        PushKey(SDLK_F11);
        host.Frame();
        EXPECT_TRUE(host.Fullscreen());
    }
    // A new start reads the stored file.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt(kFullscreenSetting, -1), 1);
    AppHost next(Windowed());
    ASSERT_TRUE(next.Ok());
    EXPECT_TRUE(next.Fullscreen());
    EXPECT_TRUE(next.SetFullscreen(false));
    EXPECT_FALSE(next.Fullscreen());
}

TEST_F(AppHostDesktop, ThreeWindowModesAreTakenStoredAndReopened) {
    {
        AppHost host(Windowed());
        if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
        EXPECT_EQ(host.GetWindowMode(), WindowMode::Windowed);
        // The sequence enters each mode from a different one and visits Fullscreen twice, once
        // from the window at the start and once from the window at the end. It ends in Fullscreen
        // so that the first F11 below has to leave it.
        for (WindowMode m : {WindowMode::Fullscreen, WindowMode::Borderless, WindowMode::Windowed, WindowMode::Fullscreen}) {
            ASSERT_TRUE(host.SetWindowMode(m)) << int(m);
            EXPECT_EQ(host.GetWindowMode(), m);
            EXPECT_EQ(Prefs::GetInt(kWindowModeSetting, -1), int(m));
            // Two settings are kept in step: one holds the exact mode, the other is 1 for both
            // Fullscreen and Borderless and 0 for a window.
            EXPECT_EQ(Prefs::GetInt(kFullscreenSetting, -1), m == WindowMode::Windowed ? 0 : 1);
            EXPECT_EQ(host.Fullscreen(), m != WindowMode::Windowed);
        }
        // F11 goes between a window and the borderless kind.
        PushKey(SDLK_F11);
        host.Frame();
        EXPECT_EQ(host.GetWindowMode(), WindowMode::Windowed);
        // The second press gives Borderless even though the mode before the first press was
        // Fullscreen: the key does not return to the last fullscreen kind.
        PushKey(SDLK_F11);
        host.Frame();
        EXPECT_EQ(host.GetWindowMode(), WindowMode::Borderless);
        // Fullscreen and Borderless both store 1 in the fullscreen flag, so reopening in
        // Fullscreen shows that the mode setting is read and not just the flag.
        ASSERT_TRUE(host.SetWindowMode(WindowMode::Fullscreen));
    }
    Prefs::Reload();
    AppHost next(Windowed());
    ASSERT_TRUE(next.Ok());
    EXPECT_EQ(next.GetWindowMode(), WindowMode::Fullscreen) << "the next start opens the way it was left";
}

// Tries both ways in, the direct call and the key. SetUp removed the setting, so finding the key
// afterwards would mean that the headless host had stored something.
TEST_F(AppHostDesktop, HeadlessHostHasNoFullscreenAndStoresNothing) {
    AppHost host({.headless = true, .width = 64, .height = 32});
    ASSERT_TRUE(host.Ok());
    EXPECT_FALSE(host.SetFullscreen(true));
    PushKey(SDLK_F11);
    host.Frame();
    EXPECT_FALSE(host.Fullscreen());
    EXPECT_FALSE(Prefs::HasKey(kFullscreenSetting));
}

TEST_F(AppHostDesktop, FocusLossAndUnpluggedControllerRequestAPause) {
    AppHost host(Windowed());
    if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
    // Nothing connected yet: losing focus is harmless.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    host.Frame();

    ListenForPauses();
    // Gaining focus first makes the loss a real change again after the one above. The gain must
    // add nothing to the list.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // No controller was opened under this id, so the pause request must not depend on the host
    // knowing the device.
    removed.cdevice.which = 7;
    SDL_PushEvent(&removed);
    host.Frame();
    // Both events are polled in the same frame, and the causes arrive in the order they were
    // queued.
    EXPECT_EQ(pauses, (std::vector<PauseCause>{PauseCause::FocusLost, PauseCause::ControllerRemoved}));
}

// Escape belongs to the game (its menu key) and quits nothing; closing the window still quits.
TEST_F(AppHostDesktop, EscapeReachesTheGameAndQuitsNothing) {
    AppHost host({.headless = true, .width = 64, .height = 32});
    ASSERT_TRUE(host.Ok());
    PushKey(SDLK_ESCAPE);
    host.Frame();
    // The press and the release were polled in the same frame, yet the press must still be visible
    // to game code, so a quick tap is not lost.
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Application::QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    host.Frame();
    EXPECT_TRUE(Application::QuitRequested());
}

// Sends the same two kinds of event that give two pauses in a windowed host, this time with a
// listener connected, and expects silence.
TEST_F(AppHostDesktop, HeadlessRunsNeverPause) {
    AppHost host({.headless = true, .width = 64, .height = 32});
    ASSERT_TRUE(host.Ok());
    ListenForPauses();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    SDL_PushEvent(&removed);
    host.Frame();
    EXPECT_TRUE(pauses.empty());
}

TEST_F(AppHostDesktop, ScreenshotKeyWritesIntoTheUserFolderAndLogsTheFile) {
    AppHost host(Windowed());
    if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so the previous sink has to be put back
    // before the test returns.
    Console::Sink old = Console::SetSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    host.Frame();  // one frame drawn
    PushKey(SDLK_F12);
    host.Frame();
    PushKey(SDLK_F12);  // a second shot in the same second gets a name of its own
    host.Frame();
    Console::SetSink(old);

    namespace fs = std::filesystem;
    fs::path folder = fs::path(Application::PersistentDataPath()) / "screenshots";
    std::vector<fs::path> shots;
    for (const auto& f : fs::directory_iterator(folder)) shots.push_back(f.path());
    // The count is exact, so it holds only when the folder had no screenshots before this test.
    ASSERT_EQ(shots.size(), 2u);
    std::vector<std::string> named;
    for (const auto& l : lines)
        if (l.find("Screenshot saved") != std::string::npos) named.push_back(l);
    // Stops the test here if a line is missing, because named[0] and named[1] are read below.
    ASSERT_EQ(named.size(), 2u);
    for (const auto& shot : shots) {
        // A reverse search that starts at position 0 can match only at the very beginning, which
        // makes this a prefix check.
        EXPECT_EQ(shot.filename().string().rfind("shot-", 0), 0u) << shot;
        EXPECT_EQ(shot.extension(), ".png");
        EXPECT_GT(fs::file_size(shot), 0u);
        // Directory order is unspecified, so each file is looked for in both log lines instead of
        // being paired by index.
        bool logged = named[0].find(shot.string()) != std::string::npos ||
                      named[1].find(shot.string()) != std::string::npos;
        EXPECT_TRUE(logged) << shot;
    }
    EXPECT_FALSE(Input::GetKey(Key::F12));
}

TEST_F(AppHostDesktop, PointersMapIntoTheScreenAfterAResize) {
    AppHost host(Windowed());
    if (!host.Ok()) GTEST_SKIP() << "no window on this machine: " << host.Error();
    SDL_Window* window = host.window();
    ASSERT_NE(window, nullptr);
    // A wide window around the 2:1 screen: bars left and right, the screen 360 x 180 at x 120.
    SDL_SetWindowSize(window, 600, 180);
    host.Frame();
    // The smaller scale wins: 600 / 64 is 9.375 and 180 / 32 is 5.625, so the picture is 360 x
    // 180. The 240 pixels left over are split into 120 on either side.
    EXPECT_EQ(host.letterbox().viewport, (Rect{120, 0, 360, 180}));

    // x and y are window pixels counted from the top, while the expected screen position counts y
    // from the bottom.
    struct Case {
        float x, y;
        Vec2 screen;
    };
    // At a scale of 5.625, pixel (300, 90) becomes x = (300 - 120) / 5.625 = 32 and y = 32 - 90 /
    // 5.625 = 16. Window y 0 is therefore screen y 32. Pixel x 30 lies left of the picture and is
    // clamped to 0.
    for (const Case& c : {Case{120, 0, {0, 32}}, Case{480, 180, {64, 0}}, Case{300, 90, {32, 16}},
                          Case{30, 90, {0, 16}} /* over the left bar: the nearest edge */}) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = int(c.x);
        move.motion.y = int(c.y);
        SDL_PushEvent(&move);
        // The position changes when the event is polled, so each move needs a frame of its own
        // before it is read.
        host.Frame();
        EXPECT_EQ(Input::MousePosition(), c.screen) << c.x << "," << c.y;
    }
}

} // namespace
