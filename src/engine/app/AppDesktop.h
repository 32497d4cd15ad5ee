#pragma once
// What the game window does on a desktop, as plain decisions the host applies: which key presses
// are window commands (F11 or Alt+Enter switch fullscreen, F12 takes a screenshot), which events
// ask the game to pause (the window losing focus, the app going to the background, a game
// controller unplugged), how screenshot files are named, and the window icon's pixels.
//
// Pause requests go out through PauseRequests; the game connects its own pause to it. With no one
// connected a request does nothing.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;

namespace eng {

enum class WindowCommand { None, ToggleFullscreen, Screenshot };

// The command a key press stands for. Key repeats, releases and presses held with Ctrl or the
// system key are none; F11 and F12 with Alt are left to the desktop too.
WindowCommand WindowCommandFor(const SDL_Event& e);

enum class PauseCause { None, FocusLost, Background, ControllerRemoved };

// Why an event should pause the game; None for every other event, and always None headless
// (headless runs never pause).
PauseCause PauseCauseFor(const SDL_Event& e, bool headless);

class PauseRequests {
public:
    using Listener = std::function<void(PauseCause)>;
    // Returns an id for Disconnect.
    static int Connect(Listener fn);
    static void Disconnect(int id);
    // Calls every connected listener once, in connection order. None is not a cause and is dropped.
    static void Raise(PauseCause cause);
    static size_t Count();
    static void Reset();  // forgets every listener (tests)
};

// The stored preference: 1 when the window was last left in fullscreen (of either kind).
inline constexpr const char* kFullscreenSetting = "Display.Fullscreen";

// How the window covers the screen: a window, a borderless window the size of the desktop, or the
// display switched to the window (exclusive fullscreen, at the desktop's resolution).
enum class WindowMode { Windowed = 0, Borderless = 1, Fullscreen = 2 };
inline constexpr int kWindowModeCount = 3;
// The stored mode (0, 1, 2).
inline constexpr const char* kWindowModeSetting = "Display.WindowMode";
// The mode the next window opens in: the stored one; without it, a fullscreen choice kept from
// before there were three modes (kFullscreenSetting 1, the desktop's fullscreen) is Borderless and
// is written under the new key at once. Unknown values read as Windowed.
WindowMode StoredWindowMode();
// Stores a mode under both keys (the old one says whether it is a fullscreen of either kind).
void StoreWindowMode(WindowMode mode);

// "shot-20261223-103249.png" for that local time.
std::string ScreenshotName(const std::tm& when);
// The file in `folder` for a screenshot taken at `when`: ScreenshotName, or with "-2", "-3", ...
// before the extension while `taken` says the name is in use (two shots within one second).
std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken);

// The window icon: `size` x `size` RGBA pixels, rows from the top, transparent around a shield.
std::vector<uint8_t> WindowIconPixels(int size);

} // namespace eng
